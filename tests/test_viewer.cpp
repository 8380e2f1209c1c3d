// The replay viewer on the recorded full game, headless through the real
// program: whatever the moves, pauses and speeds that reached a game frame,
// its picture is the one plain playback shows at that frame.
#include <gtest/gtest.h>

#include <map>

#include "engine/viewer.h"
#include "fixtures.h"
#include "game_folder.h"

namespace {

using namespace fixtures;

const std::string kExe = LT_GAME_EXE;
const std::string kGameDir = LT_BUILD_DIR;
const std::string kFullGame = std::string(LT_SOURCE_DIR) + "/tests/data/full-game.qv";

// A viewer script: each key pressed for one frame step at its step.
std::string Presses(const std::vector<std::pair<int, const char*>>& keys) {
    std::string s = "0 -\n";
    for (const auto& [step, key] : keys)
        s += std::to_string(step) + " k:" + key + "\n" + std::to_string(step + 1) + " -\n";
    return s;
}

struct Viewed {
    int status = -1;
    std::string png, state, out;
};

// The viewer driven by `script`, its screen at frame step `shot`, the run
// ended on the step after it.
Viewed View(const std::string& dir, const std::string& script, int shot, const std::string& replay = kFullGame) {
    WriteFile(dir + "/in.txt", script);
    Viewed v;
    v.status = fixtures::Run({kExe, "--headless", "--data", kGameDir, "--save-dir", dir + "/sd", "--replay", replay,
                              "--input", dir + "/in.txt", "--frames", std::to_string(shot + 1), "--shot",
                              std::to_string(shot) + ":" + dir + "/v.png", "--state", dir + "/state.json"},
                             &v.out);
    v.png = ReadFile(dir + "/v.png");
    v.state = ReadFile(dir + "/state.json");
    return v;
}

// Each case: the keys, and the step its screen is taken on (the timeline gone
// by then, and the replay running).
struct Case {
    const char* what;
    std::vector<std::pair<int, const char*>> keys;
    int shot;
};

TEST(Viewer, APictureReachedByMovesIsThePlainPlaybacksAtThatFrame) {
    // clang-format off
    const Case cases[] = {
        {"into the game and back into the story", {{40, "PageDown"}, {42, "PageDown"}, {60, "PageUp"}, {62, "Left"}}, 180},
        {"stage 2's start, back across it, stepped while paused",
         {{30, "2"}, {40, "Left"}, {50, "Space"}, {52, "Right"}, {54, "Right"}, {56, "Left"}, {60, "Space"}}, 190},
        {"stage 3's start and on into the boss", {{20, "3"}, {30, "PageDown"}, {32, "PageDown"}, {34, "Right"}}, 160},
        {"into the ending and back out of it", {{10, "3"}, {12, "PageDown"}, {14, "PageDown"}, {16, "PageDown"},
                                                 {18, "PageDown"}, {20, "PageDown"}, {22, "PageUp"}}, 150},
        {"at 16 times, then a quarter", {{10, "Up"}, {11, "Up"}, {12, "Up"}, {13, "Up"}, {80, "Down"},
                                        {81, "Down"}, {82, "Down"}, {83, "Down"}, {84, "Down"}, {85, "Down"}}, 300},
    };
    // clang-format on
    std::map<int, std::string> wanted;  // game frame: the viewer's picture
    for (const Case& c : cases) {
        const std::string dir = TempDir("viewer");
        Viewed v = View(dir, Presses(c.keys), c.shot);
        ASSERT_EQ(v.status, 0) << c.what;
        EXPECT_EQ(v.out, "") << c.what;  // left unfinished: no summary line
        EXPECT_EQ(StateField(v.state, "/viewer/paused"), "false") << c.what;
        const int frame = std::stoi(StateField(v.state, "frame"));
        ASSERT_FALSE(v.png.empty()) << c.what;
        ASSERT_EQ(wanted.count(frame), 0u) << c.what << " lands where another case did: move it";
        wanted[frame] = v.png;
    }
    // Plain playback: its frame steps are the game frames, and the report's
    // frame is the one after the frame on screen.
    const std::string dir = TempDir("plain");
    std::vector<std::string> argv = {kExe,         "--headless", "--data",   kGameDir,
                                     "--save-dir", dir + "/sd",  "--replay", kFullGame};
    for (const auto& [frame, png] : wanted) {
        argv.push_back("--shot");
        argv.push_back(std::to_string(frame - 1) + ":" + dir + "/" + std::to_string(frame) + ".png");
    }
    ASSERT_EQ(fixtures::Run(argv), 0);
    for (const auto& [frame, png] : wanted)
        EXPECT_TRUE(ReadFile(dir + "/" + std::to_string(frame) + ".png") == png) << "frame " << frame;
}

TEST(Viewer, SpaceHoldsThePictureAndTheFrameAndSaysPaused) {
    const std::string script = Presses({{30, "2"}, {40, "Space"}});
    const std::string a = TempDir("paused"), b = TempDir("paused");
    Viewed early = View(a, script, 60), late = View(b, script, 90);
    ASSERT_EQ(early.status, 0);
    ASSERT_EQ(late.status, 0);
    EXPECT_EQ(StateField(late.state, "/viewer/paused"), "true");
    EXPECT_EQ(StateField(early.state, "frame"), StateField(late.state, "frame"));
    // The timeline is shown while paused: the same picture, mark and all.
    EXPECT_TRUE(early.png == late.png);
}

TEST(Viewer, TheReportSaysTheSpeed) {
    const struct {
        std::vector<std::pair<int, const char*>> keys;
        const char* speed;
    } cases[] = {
        {{}, "1.0"},
        {{{10, "Up"}}, "2.0"},
        {{{10, "Up"}, {12, "Up"}, {14, "Up"}, {16, "Up"}, {18, "Up"}}, "16.0"},
        {{{10, "Down"}, {12, "Down"}, {14, "Down"}}, "0.25"},
    };
    for (const auto& c : cases) {
        Viewed v = View(TempDir("speed"), Presses(c.keys), 40);
        ASSERT_EQ(v.status, 0);
        EXPECT_EQ(StateField(v.state, "/viewer/speed"), c.speed);
    }
}

TEST(Viewer, SpeedsStopAtBothEnds) {
    EXPECT_EQ(engine::NextSpeed(0, -1), 0);
    EXPECT_EQ(engine::NextSpeed(engine::kSpeedCount - 1, +1), engine::kSpeedCount - 1);
    EXPECT_EQ(engine::kSpeeds[engine::NextSpeed(engine::kNormalSpeed, +1)], 2);
    EXPECT_EQ(engine::kSpeeds[engine::NextSpeed(engine::kNormalSpeed, -1)], -2);
}

}  // namespace
