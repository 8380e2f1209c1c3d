// Replays that always replay their game, and a start-up that trusts nothing it
// reads: the real program, headless.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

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
        std::string input = std::string(property::kToGame) + "240 esc\n241 -\n245 z\n" +
                            std::to_string(245 + held) + " -\n300 z\n301 -\n330 z\n331 -\n360 z\n361 -\n" +
                            "400 right\n402 -\n";
        GameRun r = RunGame(dir, input, "--frames 2500");
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(StateField(r.state, "scene"), "results") << held;
        const std::string replay = dir + "/data/sd/r" + StateField(r.state, "/table/0/name") + ".qv";
        std::string out;
        ASSERT_EQ(fixtures::Run(kExe + " --headless --nodraw --data " + dir + " --replay " + replay, &out), 0);
        EXPECT_NE(out.find("score=" + StateField(r.state, "score") + " lives=" + StateField(r.state, "lives") +
                           " stage=" + StateField(r.state, "stage") + " "),
                  std::string::npos)
            << "Z held " << held << " steps: " << out;
    }
}

// A replay whose game cannot end (here: no events, so the story waits for a
// Z that never comes) stops with one line and status 1 instead of running
// for ever.
TEST(Replays, AReplayThatNeverEndsIsRefused) {
    const std::string dir = TempDir("noend");
    const uint8_t stamp[4] = {1, 2, 3, 4};
    const std::vector<uint8_t> sealed = records::SealPayload(stamp, 4, 1230768000);
    WriteFile(dir + "/r.qv", std::string(sealed.begin(), sealed.end()));
    std::string out, err;
    EXPECT_EQ(fixtures::Run(kExe + " --headless --nodraw --data " + kGameDir + " --save-dir " + dir + "/sd --replay " +
                                dir + "/r.qv",
                            &out, &err),
              1);
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find("r.qv: the replay does not end"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST(CommandLine, AClockWithNoDateIsRefused) {
    const std::string dir = MakeGameFolder("clock");
    for (const char* bad : {"253402300800", "100000000000000000", "9223372036854775807", "99999999999999999999"}) {
        std::string err;
        EXPECT_EQ(fixtures::Run(kExe + " --headless --data " + dir + " --frames 1 --clock " + bad, nullptr, &err), 2)
            << bad;
        EXPECT_NE(err.find("--clock"), std::string::npos) << err;
    }
    // The last second of year 9999 still names a game.
    GameRun r = RunGame(dir, property::kToGame, "--frames 215 --clock 253402300799");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(StateField(r.state, "recording"), "true");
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
        EXPECT_EQ(fixtures::Run("timeout 20 " + kExe + " --headless --data " + dir + " --frames 5", nullptr, &err), 1)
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
    EXPECT_EQ(fixtures::Run(kExe + " --headless --data " + dir + " --frames 5", nullptr, &err), 1);
    EXPECT_EQ(err.rfind("lun-tavo: data/res.qv: damaged (", 0), 0u) << err;
    EXPECT_EQ(err.find("mirel"), std::string::npos) << err;
}

// Leftovers of a save that failed or was killed: temporaries of the game's
// own names, and replays of its name form that the table does not name. Only
// those go; every other file in the folder stays.
TEST(StartUp, LeftoversOfOurOwnNamesAreRemovedAndNothingElse) {
    const std::string dir = MakeGameFolder("leftovers");
    GameRun r = RunGame(dir, "", "--frames 1");  // an empty table, nothing named
    const std::string sd = dir + "/data/sd/";
    const char* gone[] = {"sd.qv.tmp", "cfg.qv.tmp", "r2009_01_01_00_00_00.qv.tmp", "r2009_01_01_00_00_07.qv"};
    const char* kept[] = {"readme.qv.tmp", "rx.qv.tmp", "notes.qv", "r2009_01_01_00_00_07.qv.old",
                          "rabcd_01_01_00_00_07.qv", "x.qv.tmp"};
    for (const char* f : gone) WriteFile(sd + f, "left");
    for (const char* f : kept) WriteFile(sd + f, "mine");
    r = RunGame(dir, "", "--frames 1");
    EXPECT_EQ(r.status, 0) << r.err;
    struct stat st;
    for (const char* f : gone) EXPECT_NE(stat((sd + f).c_str(), &st), 0) << f;
    for (const char* f : kept) EXPECT_EQ(ReadFile(sd + f), "mine") << f;
}

}  // namespace
