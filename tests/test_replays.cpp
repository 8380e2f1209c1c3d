// Replays that always replay their game, and a start-up that trusts nothing it
// reads: the real program, headless.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "game_folder.h"
#include "records/records.h"
#include "replay_property.h"

namespace {

using namespace fixtures;

const std::string kExe = LT_GAME_EXE;
const std::string kGameDir = LT_BUILD_DIR;  // the built game: data/res.qv

// The case that broke replays: a game paused in the story and left with Z
// still held on the next frame. The recording must see Z as the replay will.
TEST(Replays, APauseLeftWithZHeldInTheStoryReplaysItsGame) {
    for (int held : {1, 3}) {
        const std::string dir = MakeGameFolder("pausedstory");
        WriteFile(dir + "/data/res/game/nv0.txt", "3 3\nm 0\nm 1\nm 2\n");
        WriteFile(dir + "/data/res/game/stg0.txt", "2 30\n0 s 500 -125 0 100 e\n1 s 400 -125 0 100 e\n");
        WriteFile(dir + "/data/res/game/stg1.txt", "1 30\n5 s 400 -125 0 100 e\n");
        // The game's first frame step is 211; the menu opens at 240 and closes
        // on Z at 245, with Z held on for `held` steps.
        std::string input = std::string(property::kToGame) + "240 esc\n241 -\n245 z\n" + std::to_string(245 + held) +
                            " -\n300 z\n301 -\n330 z\n331 -\n360 z\n361 -\n" + "400 right\n402 -\n";
        GameRun r = RunGame(dir, input, "--frames 2500");
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(StateField(r.state, "scene"), "results") << held;
        const std::string replay = dir + "/data/sd/r" + StateField(r.state, "/table/0/name") + ".qv";
        std::string out;
        ASSERT_EQ(fixtures::Run({kExe, "--headless", "--nodraw", "--data", dir, "--replay", replay}, &out), 0);
        EXPECT_NE(out.find("score=" + StateField(r.state, "score") + " lives=" + StateField(r.state, "lives") +
                           " stage=" + StateField(r.state, "stage") + " "),
                  std::string::npos)
            << "Z held " << held << " steps: " << out;
    }
}

// A replay whose game cannot end stops with one line and status 1 instead of
// running for ever: 20,000 frames after its last event, and never past an
// absolute cap whatever frame the file claims for its events (an hour of game
// time, or what --replay-limit says).
TEST(Replays, AReplayThatNeverEndsIsRefusedWithinItsBound) {
    struct Case {
        std::vector<int32_t> frames;  // of the events, each pressing nothing
        std::vector<std::string> options;
        const char* said;
    };
    const Case cases[] = {
        {{}, {}, "still on after 20000 frames, 20000 after its last event"},
        {{2147483647}, {"--replay-limit", "3000"}, "still on after 3000 frames, the most a replay runs"},
        {{100000000}, {"--replay-limit", "500"}, "still on after 500 frames, the most a replay runs"},
        {{10}, {"--replay-limit", "0"}, nullptr},
        {{10}, {"--replay-limit", "116130"}, nullptr},
    };
    for (const Case& c : cases) {
        const std::string dir = TempDir("noend");
        std::vector<uint8_t> payload(4 + 8 * c.frames.size());
        for (size_t k = 0; k < c.frames.size(); ++k) core::Put32(payload.data() + 4 + 8 * k, uint32_t(c.frames[k]));
        const std::vector<uint8_t> sealed = records::SealPayload(payload.data(), payload.size(), 1230768000);
        WriteFile(dir + "/r.qv", std::string(sealed.begin(), sealed.end()));
        std::string out, err;
        const int status = fixtures::Run(Join({kExe, "--headless", "--nodraw", "--data", kGameDir, "--save-dir",
                                               dir + "/sd", "--replay", dir + "/r.qv"},
                                              c.options),
                                         &out, &err);
        EXPECT_EQ(out, "");
        if (!c.said) {
            EXPECT_EQ(status, 2) << err;  // a bound outside 1 ... the cap
            EXPECT_NE(err.find("--replay-limit needs frames from 1 to 116129"), std::string::npos) << err;
            continue;
        }
        EXPECT_EQ(status, 1);
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find("r.qv: the replay does not end (" + std::string(c.said)), std::string::npos) << err;
    }
}

// A game folder whose first stage is cleared after 30 frames.
std::string ShortGameFolder(const std::string& tag) {
    const std::string dir = MakeGameFolder(tag);
    WriteFile(dir + "/data/res/game/stg0.txt", "1 30\n1 C e\n");
    return dir;
}

// A file named on the command line, and what lies beside it, is the player's:
// --replay reads only a regular file of a replay's size, --mix writes only a
// new file or its own earlier output and never through a link, --autoplay
// makes no folder and leaves the neighbours of its output alone. Each is
// refused in one line naming the file, before anything is written.
TEST(CommandLine, FilesNamedOnTheCommandLineAndTheirNeighboursArePlayers) {
    const std::string dir = ShortGameFolder("named-files"), f = dir + "/files/";
    MakeDirs(f + "folder");
    const uint8_t stamp[4] = {};
    const std::vector<uint8_t> sealed = records::SealPayload(stamp, 4, 1230768000);
    const std::string replay(sealed.begin(), sealed.end());
    WriteFile(f + "r.qv", replay);
    WriteFile(f + "outside", "the player's own file");
    ASSERT_EQ(symlink((f + "outside").c_str(), (f + "link.wav").c_str()), 0);
    ASSERT_EQ(symlink((f + "nowhere").c_str(), (f + "dangling.wav").c_str()), 0);
    ASSERT_EQ(mkfifo((f + "fifo").c_str(), 0644), 0);
    ASSERT_EQ(truncate((WriteFile(f + "huge.qv", ""), f + "huge.qv").c_str(), int64_t(1) << 30), 0);  // sparse
    struct Case {
        std::vector<std::string> options;
        const char* said;  // nullptr: runs through
    };
    const std::vector<std::string> replay_r = {"--nodraw", "--replay-limit", "50", "--replay", f + "r.qv"};
    const std::vector<std::string> frames = {"--frames", "5"};
    const Case cases[] = {
        {Join(replay_r, {"--mix", f + "r.qv"}), "r.qv: exists and is not a sound file --mix wrote; left as it is"},
        {Join(replay_r, {"--mix", f + "link.wav"}), "link.wav: is a link; --mix writes only to a file itself"},
        {Join(replay_r, {"--mix", f + "dangling.wav"}), "dangling.wav: is a link"},
        {Join(replay_r, {"--mix", f + "fifo"}), "fifo: not a regular file"},
        {Join(replay_r, {"--mix", f + "folder"}), "folder: cannot be written (Is a directory)"},
        {Join(frames, {"--mix", f + "mix.wav"}), nullptr},
        {Join(frames, {"--mix", f + "mix.wav"}), nullptr},  // its own output again
        {{"--nodraw", "--replay", f + "fifo"}, "fifo: not a regular file"},
        {{"--nodraw", "--replay", f + "folder"}, "folder: not a regular file"},
        {{"--nodraw", "--replay", "/dev/zero"}, "/dev/zero: not a regular file"},
        {{"--nodraw", "--replay", f + "huge.qv"}, "huge.qv: not a replay file (larger than any replay: 929120 bytes)"},
        {{"--nodraw", "--autoplay", f + "missing/deeper/out.qv"}, "out.qv: its folder does not exist"},
    };
    for (const Case& c : cases) {
        std::string out, err;
        const int status = fixtures::Run(
            Join({"timeout", "20", kExe, "--headless", "--data", dir, "--save-dir", dir + "/sd"}, c.options), &out,
            &err);
        const std::string how = c.options[c.options.size() - 2] + " " + c.options.back();
        if (!c.said) {
            EXPECT_EQ(status, 0) << how << ": " << err;
            continue;
        }
        EXPECT_EQ(status, 1) << how << ": " << err;
        EXPECT_NE(err.find(c.said), std::string::npos) << how << ": " << err;
    }
    EXPECT_EQ(ReadFile(f + "r.qv"), replay);
    EXPECT_EQ(ReadFile(f + "outside"), "the player's own file");
    EXPECT_FALSE(records::FileExists(f + "nowhere"));
    EXPECT_FALSE(records::FileExists(f + "missing"));
    EXPECT_GT(records::FileSize(f + "mix.wav"), 58);
    // --autoplay OUT: the neighbours stay, whatever their names.
    const std::string neighbours[] = {f + "out.qv.tmp", f + ".out.qv.2147483646-0.tmp", f + ".out.qv.tmp"};
    for (const std::string& n : neighbours) WriteFile(n, "mine");
    std::string err;
    EXPECT_EQ(fixtures::Run({"timeout", "60", kExe, "--headless", "--nodraw", "--data", dir, "--save-dir", dir + "/sd",
                             "--stage", "0", "--autoplay", f + "out.qv"},
                            nullptr, &err),
              0)
        << err;
    EXPECT_GE(records::FileSize(f + "out.qv"), 80);
    for (const std::string& n : neighbours) EXPECT_EQ(ReadFile(n), "mine") << n;
    RemoveAll(dir);
}

TEST(CommandLine, AClockWithNoFourDigitYearIsRefused) {
    const std::string dir = MakeGameFolder("clock");
    for (const char* bad :
         {"253370764800", "253402300799", "100000000000000000", "9223372036854775807", "99999999999999999999", "-1"}) {
        std::string err;
        EXPECT_EQ(fixtures::Run({kExe, "--headless", "--data", dir, "--frames", "1", "--clock", bad}, nullptr, &err), 2)
            << bad;
        EXPECT_NE(err.find("--clock"), std::string::npos) << err;
    }
    // The last second of year 9998 still names a game with a four-digit year.
    GameRun r = RunGame(dir, property::kToGame, "--frames 215 --clock 253370764799");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(StateField(r.state, "recording"), "true");
    EXPECT_EQ(StateField(r.state, "version"), "2");
}

TEST(StartUp, TheSceneReportedAfterQuittingFromTheTitleIsTheTitle) {
    const std::string dir = MakeGameFolder("quit");
    // Title, then Up from the first item wraps to the last: exit.
    GameRun r = RunGame(dir, "130 z\n131 -\n145 up\n146 -\n150 z\n151 -\n", "--frames 400");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(StateField(r.state, "scene"), "title");
    EXPECT_EQ(StateField(r.state, "exit"), "quit");
}

// What the start-up reads must be a regular file: a FIFO would hold it for
// ever, a folder would read as a short file. Each is refused in one line
// naming it.
TEST(StartUp, OnlyRegularFilesAreOpened) {
    struct Case {
        const char* path;
        bool fifo;
        const char* said;
    };
    const Case cases[] = {
        {"data/sd/sd.qv", true, "data/sd/sd.qv: not a regular file"},
        {"data/sd/cfg.qv", true, "data/sd/cfg.qv: not a regular file"},
        {"data/sd/sd.qv", false, "data/sd/sd.qv: not a regular file"},
        {"data/res.qv", true, "data/res.qv: not a regular file"},
    };
    for (const Case& c : cases) {
        // No plain data/res beside the archive: refused, it leaves nothing to play.
        const std::string dir =
            std::string(c.path) == "data/res.qv" ? TempDir("irregular") : MakeGameFolder("irregular");
        MakeDirs(dir + "/data/sd");
        const std::string path = dir + "/" + c.path;
        ASSERT_EQ(c.fifo ? mkfifo(path.c_str(), 0644) : mkdir(path.c_str(), 0755), 0) << path;
        // `timeout`: a start that blocks on the FIFO fails here instead of hanging.
        std::string err;
        EXPECT_EQ(fixtures::Run({"timeout", "20", kExe, "--headless", "--data", dir, "--frames", "5"}, nullptr, &err),
                  1)
            << c.path;
        EXPECT_NE(err.find(c.said), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

TEST(StartUp, ADamagedArchiveIsNamedAsItself) {
    const std::string dir = TempDir("shortarchive");
    const std::string archive = ReadFile(kGameDir + "/data/res.qv");
    ASSERT_GT(archive.size(), 1000u);
    WriteFile(dir + "/data/res.qv", archive.substr(0, archive.size() - 1));
    std::string err;
    EXPECT_EQ(fixtures::Run({kExe, "--headless", "--data", dir, "--frames", "5"}, nullptr, &err), 1);
    EXPECT_EQ(err.rfind("lun-tavo: data/res.qv: damaged (", 0), 0u) << err;
    EXPECT_EQ(err.find("mirel"), std::string::npos) << err;
}

// What start-up may delete: only the temporaries of our own names that a
// killed save or video export left, once their process has ended, and only
// once the table is read, which decides what a killed table save left: a
// replay it names that waits under its temporary name takes its name. A
// replay no entry names is the player's (copied in from a backup or a
// friend), a file named on the command line is the player's, and nothing at
// all goes when the table is not a regular file that was read.
TEST(StartUp, WhatStartUpMayDelete) {
    const std::string replay = "r2009_01_01_00_00_07.qv", dead = ".2147483646-0.tmp";  // no process has that number
    const std::string live = "." + std::to_string(getpid()) + "-0.tmp";                // this test's: a save under way
    const std::string pending = ".r2009_01_01_00_00_09.qv" + dead;
    struct Case {
        const char* name;
        enum {
            kNone,
            kDangling,
            kNamesPending
        } table;             // sd.qv: none, a link to nothing, one naming the pending replay
        bool replay_option;  // --replay names the stray replay
        std::vector<std::string> gone, kept;
    };
    const Case cases[] = {
        {"an empty folder's leftovers",
         Case::kNone,
         false,
         {"sd.qv.tmp", "cfg.qv.tmp", "r2009_01_01_00_00_00.qv.tmp", ".sd.qv" + dead, ".cfg.qv" + dead, pending,
          "videos/.best.webm" + dead},
         {replay, "readme.qv.tmp", "rx.qv.tmp", "notes.qv", "r2009_01_01_00_00_07.qv.old", "rabcd_01_01_00_00_07.qv",
          "x.qv.tmp", "settings.tmp", ".settings" + dead, ".notes.qv" + dead, ".sd.qv" + live, "sd.qv" + dead,
          ".sd.qv.2147483646-0.tmp.old", "videos/best.webm", "videos/.notes.txt" + dead, "videos/.best.webm.12x-0.tmp",
          "videos/.best.webm" + live}},
        {"a replay played from the save folder", Case::kNone, true, {}, {replay, "r2009_01_01_00_00_08.qv"}},
        {"a table at a dangling link", Case::kDangling, false, {}, {replay, "sd.qv.tmp", ".sd.qv" + dead, pending}},
        {"a table naming a replay still under its temporary name",
         Case::kNamesPending,
         false,
         {".sd.qv" + dead},
         {replay}},
    };
    for (const Case& c : cases) {
        const std::string dir = MakeGameFolder("startup-deletes");
        const std::string sd = dir + "/data/sd/";
        MakeDirs(sd + "videos");
        for (const std::string& f : c.gone) WriteFile(sd + f, "left");
        // Real replays for the one the command line names and the pending one;
        // bytes of the player's for the rest.
        const uint8_t stamp[4] = {};
        const std::vector<uint8_t> sealed = records::SealPayload(stamp, 4, 1230768000);
        const std::string real(sealed.begin(), sealed.end());
        for (const std::string& f : c.kept) WriteFile(sd + f, f == replay || f == pending ? real : "mine");
        if (c.table == Case::kDangling) {
            ASSERT_EQ(symlink((dir + "/mount/sd.qv").c_str(), (sd + "sd.qv").c_str()), 0);
        }
        if (c.table == Case::kNamesPending) {
            uint8_t table[140] = {};
            memcpy(table + 4, "2009_01_01_00_00_09", 19);
            const std::vector<uint8_t> t = records::SealPayload(table, sizeof table, 1230768000);
            WriteFile(sd + "sd.qv", std::string(t.begin(), t.end()));
            WriteFile(sd + pending, real);
        }
        std::vector<std::string> options = {"--frames", "1"};
        if (c.replay_option) options = {"--nodraw", "--replay-limit", "50", "--replay", sd + replay};
        GameRun r = RunGame(dir, "", options);
        if (c.table == Case::kDangling) {
            EXPECT_EQ(r.status, 1) << c.name;
            EXPECT_NE(r.err.find("data/sd/sd.qv: cannot be read"), std::string::npos) << r.err;
        }
        for (const std::string& f : c.gone) EXPECT_FALSE(records::FileExists(sd + f)) << c.name << ": " << f;
        for (const std::string& f : c.kept) {
            EXPECT_TRUE(records::FileExists(sd + f)) << c.name << ": " << f;
            if (records::FileExists(sd + f) && f != replay && f != pending) {
                EXPECT_EQ(ReadFile(sd + f), "mine") << c.name << ": " << f;
            }
        }
        if (c.table == Case::kNamesPending) {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_FALSE(records::FileExists(sd + pending));
            EXPECT_EQ(ReadFile(sd + "r2009_01_01_00_00_09.qv"), real);
        }
        RemoveAll(dir);
    }
}

}  // namespace
