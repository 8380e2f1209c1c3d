// Practice through the real program, headless: a stage played alone from the
// title's practice item, started again on Backspace or by itself, kept as a
// replay that plays back to the same end, and never a mark on the score table
// or its replays.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>

#include "game_folder.h"
#include "media/codec.h"

namespace {

using namespace fixtures;

const std::string kExe = LT_GAME_EXE;

// A game folder whose first stage sends two shots at the player's start: a
// player who holds nothing loses a light there and the stage is over.
std::string PracticeFolder(const std::string& tag) {
    const std::string dir = MakeGameFolder(tag);
    WriteFile(dir + "/data/res/game/nv0.txt", "3 3\nm 0\nm 1\nm 2\n");
    WriteFile(dir + "/data/res/game/stg0.txt", "2 30\n0 s 500 -125 0 100 e\n1 s 400 -125 0 100 e\n");
    WriteFile(dir + "/data/res/game/stg1.txt", "1 30\n5 s 400 -125 0 100 e\n");
    return dir;
}

// Title (its menu opens at 141), Up twice to practice (above the way out),
// Z; the practice screen is up by 190, where Z plays stage 1.
const std::string kToPractice = "130 z\n131 -\n145 up\n146 -\n148 up\n149 -\n151 z\n152 -\n";
const std::string kPlayStage1 = "190 z\n191 -\n";

// Every file under `dir`, by its path there, with its bytes.
void Files(const std::string& dir, const std::string& rel, std::map<std::string, std::string>* out) {
    DIR* d = opendir((dir + rel).c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        const std::string path = dir + rel + "/" + name;
        if (stat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode))
            Files(dir, rel + "/" + name, out);
        else
            (*out)[rel + "/" + name] = ReadFile(path);
    }
    closedir(d);
}
std::map<std::string, std::string> Files(const std::string& dir) {
    std::map<std::string, std::string> out;
    Files(dir, "", &out);
    return out;
}

// The one kept run's replay in `sd`, or "".
std::string KeptReplay(const std::string& sd) {
    for (const auto& [path, bytes] : Files(sd + "/practice"))
        if (path.size() > 3 && path.substr(path.size() - 3) == ".qv") return sd + "/practice" + path;
    return "";
}

std::string Replay(const std::string& dir, const std::string& replay) {
    std::string out, err;
    EXPECT_EQ(Run({kExe, "--headless", "--nodraw", "--data", dir, "--replay", replay}, &out, &err), 0) << err;
    return out;
}

TEST(Practice, StagePracticeFromTheMenuEndsWithTheQuestionAndReportsWhereItBegan) {
    const std::string dir = PracticeFolder("practice_report");
    GameRun r = RunGame(dir, kToPractice, "--frames 185");
    EXPECT_EQ(StateField(r.state, "scene"), "practice");
    EXPECT_EQ(StateField(r.state, "practice"), "false");
    r = RunGame(dir, kToPractice + kPlayStage1, "--frames 230");
    EXPECT_EQ(StateField(r.state, "scene"), "game");
    EXPECT_EQ(StateField(r.state, "practice"), R"({"stage":0})");
    EXPECT_EQ(StateField(r.state, "recording"), "true");
    r = RunGame(dir, kToPractice + kPlayStage1, "--frames 900");
    EXPECT_EQ(StateField(r.state, "scene"), "practice_over") << r.err;
}

// The end of the run (lost in stage 1) is on screen by 400: Z keeps it,
// X lets it go; either way the practice screen is back by 550.
const std::string kKeep = "450 z\n451 -\n", kLetGo = "450 x\n451 -\n";

// A game of the table first (lost on stage 2: it enters the empty table),
// then a practice run kept and one let go: the table and the table's replays
// stay byte for byte; the kept run is the one new file beside its record, in
// practice/, and plays back to the line its run ended on.
TEST(Practice, APracticeRunLeavesTheTableAndItsReplaysAloneKeptOrNot) {
    const std::string dir = PracticeFolder("practice_records"), sd = dir + "/data/sd";
    GameRun r = RunGame(dir,
                        "130 z\n131 -\n145 z\n146 -\n185 z\n186 -\n200 z\n201 -\n300 z\n301 -\n330 z\n331 -\n"
                        "360 z\n361 -\n",
                        "--frames 2500");
    ASSERT_EQ(StateField(r.state, "scene"), "results") << r.err;
    ASSERT_NE(StateField(r.state, "/table/0/name"), "");
    const std::map<std::string, std::string> before = Files(sd);
    // The table, its one replay, and the game among the recent ones.
    ASSERT_EQ(before.count("/sd.qv"), 1u);
    ASSERT_TRUE(
        std::any_of(before.begin(), before.end(), [](const auto& f) { return f.first.rfind("/recent/", 0) == 0; }));

    r = RunGame(dir, kToPractice + kPlayStage1 + kLetGo, "--frames 600");
    EXPECT_EQ(StateField(r.state, "scene"), "practice") << r.err;
    EXPECT_EQ(Files(sd), before);

    r = RunGame(dir, kToPractice + kPlayStage1 + kKeep, "--frames 600");
    EXPECT_EQ(StateField(r.state, "scene"), "practice") << r.err;
    std::map<std::string, std::string> after = Files(sd);
    const std::string kept = KeptReplay(sd);
    ASSERT_NE(kept, "");
    const std::string line = StateField(r.state, "last_game");
    EXPECT_EQ(Replay(dir, kept), line + "\n");
    const std::string record = ReadFile(kept.substr(0, kept.size() - 3) + ".json");
    EXPECT_NE(record.find("\"stage\": 0"), std::string::npos) << record;
    EXPECT_NE(record.find(line), std::string::npos) << record;
    for (const auto& [path, bytes] : before) EXPECT_EQ(after[path], bytes) << path;
    EXPECT_EQ(after.size(), before.size() + 2);
}

// However a run ends, and whatever it was played at, its kept replay plays
// back to the line it ended on; Backspace starts the stage again exactly as
// a fresh start, so the run after it ends on the line of a run never
// restarted.
TEST(Practice, AKeptRunPlaysBackToTheLineItEndedOn) {
    const std::string dir = PracticeFolder("practice_kept");
    const std::string settings = dir + "/settings", slow = dir + "/slow";
    WriteFile(slow, R"({"version": 1, "practice_speed": 2})");
    // The stage starts at 191; its light is lost at about 255, the run over by 320.
    GameRun plain = RunGame(dir, kToPractice + kPlayStage1 + kKeep, "--frames 600");
    const std::string plain_line = StateField(plain.state, "last_game");
    ASSERT_NE(plain_line, "") << plain.err;
    struct Case {
        const char* what;
        std::string input;
        std::vector<std::string> options;
        const char* line;    // the line it ends on: nullptr, the plain run's
        const char* record;  // in the kept run's record
    };
    const Case cases[] = {
        {"left through the pause menu", "230 esc\n231 -\n240 down\n241 -\n245 z\n246 -\n", {}, "", "\"left_at\""},
        {"started again on Backspace", "240 k:Backspace\n241 -\n", {}, nullptr, "\"stage\": 0"},
        {"at half speed", "", {"--settings", slow}, nullptr, "\"quarters\": 2"},
    };
    for (const Case& c : cases) {
        const std::string sd = TempDir("practice_kept_sd");
        GameRun r = RunGame(dir, kToPractice + kPlayStage1 + c.input + kKeep,
                            Join({"--save-dir", sd, "--frames", "600"}, c.options));
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
        const std::string kept = KeptReplay(sd);
        ASSERT_NE(kept, "") << c.what;
        const std::string record = ReadFile(kept.substr(0, kept.size() - 3) + ".json");
        EXPECT_NE(record.find(c.record), std::string::npos) << c.what << ": " << record;
        const std::string line = c.line ? StateField(record, "summary") : plain_line;
        EXPECT_NE(line, "") << c.what << ": " << record;
        EXPECT_EQ(Replay(dir, kept), line + "\n") << c.what;
    }
}

// Backspace (or the pad's Back) starts the stage again at once: the light
// lost 64 frames into the stage is still there 64 frames after the restart.
TEST(Practice, BackspaceOrThePadsBackStartsTheStageAgainAtOnce) {
    const std::string dir = PracticeFolder("practice_backspace");
    GameRun r = RunGame(dir, kToPractice + kPlayStage1, "--frames 290");
    ASSERT_EQ(StateField(r.state, "lives"), "1") << r.err;
    // Held for a while, it starts the stage again once.
    for (const char* key : {"k:Backspace", "pad10"}) {
        r = RunGame(dir, kToPractice + kPlayStage1 + "240 " + key + "\n250 -\n", "--frames 290");
        EXPECT_EQ(StateField(r.state, "lives"), "2") << key;
        EXPECT_EQ(StateField(r.state, "scene"), "game") << key;
        EXPECT_EQ(StateField(r.state, "/practice/again"), "1") << key;
    }
}

// The pad's Start opens the pause menu as Escape does, and leaves it as X
// does; the game's frames stand still meanwhile.
TEST(Practice, ThePadsStartPausesAndResumes) {
    const std::string dir = PracticeFolder("practice_start");
    const std::string play = kToPractice + kPlayStage1 + "220 pad11\n221 -\n";
    GameRun r = RunGame(dir, play, "--frames 240");
    EXPECT_EQ(StateField(r.state, "scene"), "pause");
    const int paused_at = std::stoi(StateField(r.state, "frame"));
    r = RunGame(dir, play + "240 pad11\n241 -\n", "--frames 250");
    EXPECT_EQ(StateField(r.state, "scene"), "game");
    EXPECT_EQ(std::stoi(StateField(r.state, "frame")), paused_at + 250 - 241);
}

// Slowed to half speed, stage practice shows the very same frames, only each
// twice as long: the picture is the full-speed one but for the rate display,
// which says so (the shipped game's pictures, 150 frames into the stage).
TEST(Practice, AtHalfSpeedTheFramesAreTheSameAndTheRateDisplaySaysHalf) {
    const std::string dir = TempDir("practice_slow"), slow = dir + "/slow";
    WriteFile(slow, R"({"version": 1, "practice_speed": 2})");
    const std::string input = "300 z\n302 -\n340 up\n342 -\n344 up\n346 -\n360 z\n362 -\n440 z\n442 -\n";
    media::Pixels shot[2];
    for (int half = 0; half < 2; ++half) {
        const std::string png = dir + "/" + std::to_string(half) + ".png";
        std::vector<std::string> options = {"--save-dir", dir + "/sd", "--frames", "600", "--shot", "590:" + png};
        if (half) options.insert(options.end(), {"--settings", slow});
        GameRun r = RunGame(LT_BUILD_DIR, input, options);
        ASSERT_EQ(StateField(r.state, "scene"), "game") << r.err;
        ASSERT_TRUE(media::DecodeImage(ReadFile(png), &shot[half]));
    }
    auto region = [&](const media::Pixels& p, int x0, int y0, int x1, int y1) {
        std::string bytes;
        for (int y = y0; y < y1; ++y)
            bytes.append(reinterpret_cast<const char*>(p.rgba.data()) + (size_t(y) * 640 + size_t(x0)) * 4,
                         size_t(x1 - x0) * 4);
        return bytes;
    };
    EXPECT_EQ(region(shot[0], 0, 40, 640, 480), region(shot[1], 0, 40, 640, 480));
    EXPECT_NE(region(shot[0], 520, 0, 640, 40), region(shot[1], 520, 0, 640, 40));
}

// With the retry setting on, a lost light starts the stage again by itself:
// the run never comes to its end, and nothing is recorded but the stage in play.
TEST(Practice, WithTheRetrySettingALostLightStartsTheStageAgain) {
    const std::string dir = PracticeFolder("practice_retry"), settings = dir + "/retry";
    WriteFile(settings, R"({"version": 1, "practice_retry": true})");
    GameRun r = RunGame(dir, kToPractice + kPlayStage1, Join({"--settings", settings}, {"--frames", "900"}));
    EXPECT_EQ(StateField(r.state, "scene"), "game") << r.err;
    EXPECT_EQ(StateField(r.state, "/practice/stage"), "0");
    // A light is lost about 64 frames into each run, counted out by 125:
    // five times over in the 700 frames since the stage began.
    EXPECT_EQ(StateField(r.state, "/practice/again"), "5");
    EXPECT_EQ(StateField(r.state, "stage"), "0");
    EXPECT_TRUE(Files(dir + "/data/sd").empty());
}

}  // namespace
