// The shipped stages against the autoplayer and against a player who never
// moves. These run the real program on the built archive; the autoplayer's
// searches take a while, so they carry the "long" label.
#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "fixtures.h"
#include "game_folder.h"
#include "records/records.h"

namespace {

using fixtures::Run;

const std::string kGame = LT_GAME_EXE;

struct Summary {
    int frames = -1, score = -1, lives = -1, stage = -1, cleared = -1;
    std::string line;
};

Summary Parse(const std::string& out) {
    Summary s;
    std::smatch m;
    std::regex re("frames=(\\d+) score=(\\d+) lives=(\\d+) stage=(\\d+) cleared=(\\d)");
    if (std::regex_search(out, m, re)) {
        s.frames = std::stoi(m[1]);
        s.score = std::stoi(m[2]);
        s.lives = std::stoi(m[3]);
        s.stage = std::stoi(m[4]);
        s.cleared = std::stoi(m[5]);
        s.line = m[0];
    }
    return s;
}

Summary Play(const std::vector<std::string>& args) {
    std::string out;
    EXPECT_EQ(Run(fixtures::Join({kGame, "--headless"}, args), &out), 0) << args.back();
    return Parse(out);
}

// A replay in which no button ever changes: the player stands at the start.
std::string StandStillReplay(const std::string& dir) {
    const uint8_t stamp[4] = {0, 0, 0, 0};
    auto bytes = records::SealPayload(stamp, 4, 1);
    std::string path = dir + "/still.qv";
    fixtures::WriteFile(path, std::string(bytes.begin(), bytes.end()));
    return path;
}

// Frames of each stage when the autoplayer plays it (measured; the checks
// below only need the halfway points to be about right).
const int kStageFrames[3] = {3684, 4954, 2432 + 1564};

TEST(Balance, StandingStillLosesALifeBeforeHalfway) {
    std::string dir = fixtures::TempDir("still");
    std::string replay = StandStillReplay(dir);
    for (int k = 0; k < 3; ++k) {
        int half = kStageFrames[k] / 2;
        // Stages 1 and 2 end at the lost life (one stage at a time); on the
        // last stage the life is simply gone.
        Summary s = Play({"--nodraw", "--replay", replay, "--stage", std::to_string(k), "--frames",
                          std::to_string(half), "--state", dir + "/state.json"});
        std::string state = fixtures::ReadFile(dir + "/state.json");
        if (k < 2) {
            ASSERT_GE(s.frames, 0) << "stage " << k << " survived past halfway standing still";
            EXPECT_LT(s.frames, half + 64) << k;
            EXPECT_EQ(s.lives, 1) << k;
        } else {
            ASSERT_NE(fixtures::StateField(state, "lives"), "<none>") << state;
            EXPECT_LT(std::stoi(fixtures::StateField(state, "lives")), 2) << state;
        }
    }
}

// The autoplayer clears a stage without losing a life, and its replay plays
// back to the same end.
void ClearsStage(int k) {
    std::string dir = fixtures::TempDir("auto");
    std::string out = dir + "/auto.qv", stage = std::to_string(k);
    Summary played = Play({"--autoplay", out, "--stage", stage});
    EXPECT_EQ(played.lives, 2) << played.line;
    if (k < 2) {
        EXPECT_EQ(played.stage, k + 1) << played.line;
    } else {
        EXPECT_EQ(played.cleared, 1) << played.line;
    }
    EXPECT_GT(played.score, 500) << "the autoplayer grazes when it is safe";
    Summary back = Play({"--nodraw", "--replay", out, "--stage", stage});
    EXPECT_EQ(back.line, played.line);
}

TEST(Autoplay, ClearsStage1) { ClearsStage(0); }
TEST(Autoplay, ClearsStage2) { ClearsStage(1); }
TEST(Autoplay, ClearsStage3AndTheBoss) { ClearsStage(2); }

TEST(Autoplay, ClearsTheWholeGameAndItsReplayReplaysIt) {
    std::string dir = fixtures::TempDir("full");
    std::string out = dir + "/full.qv";
    Summary played = Play({"--autoplay", out});
    EXPECT_EQ(played.cleared, 1) << played.line;
    EXPECT_EQ(played.lives, 2) << played.line;
    Summary drawn = Play({"--timedemo", "--replay", out});
    EXPECT_EQ(drawn.line, played.line);
    Summary fast = Play({"--nodraw", "--timedemo", "--replay", out});
    EXPECT_EQ(fast.line, played.line);
    // Z during the ending leaves the replay at once: the ending is the last
    // 1,828 frames of a cleared game (fade in, hold, roll, fade out).
    int z = played.frames - 1000;
    fixtures::WriteFile(dir + "/z.txt", std::to_string(z) + " z\n" + std::to_string(z + 2) + " -\n");
    Summary left = Play({"--nodraw", "--replay", out, "--input", dir + "/z.txt"});
    EXPECT_EQ(left.frames, z + 1);
    EXPECT_EQ(left.cleared, 1);
}

}  // namespace
