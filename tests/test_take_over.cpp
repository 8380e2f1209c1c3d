// Taking over the recorded full game at a frame, through the real program
// headless: the player gets the game exactly as the replay had it there,
// Backspace puts it back there as often as asked, and the run kept is the
// original's events up to the take-over, then the player's, and plays back
// to the line the run ended on.
#include <gtest/gtest.h>
#include <dirent.h>

#include "game_folder.h"
#include "replay_property.h"

namespace {

using namespace fixtures;

const std::string kExe = LT_GAME_EXE;
const std::string kFullGame = std::string(LT_SOURCE_DIR) + "/tests/data/full-game.qv";

// The fields that say where a game stands.
std::string Where(const std::string& state) {
    std::string s;
    for (const char* key : {"frame", "score", "lives", "stage", "player", "objects"})
        s += std::string(key) + "=" + StateField(state, key) + " ";
    return s;
}

// The full game played to frame step `steps` with the viewer's keys in
// `input`; the --state report and what was printed.
std::string Play(const std::string& sd, const std::string& input, uint32_t steps, std::string* out = nullptr) {
    const std::string dir = TempDir("take_over_run");
    WriteFile(dir + "/input.txt", input);
    std::vector<std::string> cmd = {
        kExe,      "--headless",       "--nodraw", "--save-dir",       sd, "--replay", kFullGame,
        "--input", dir + "/input.txt", "--state",  dir + "/state.json"};
    if (steps) cmd.insert(cmd.end(), {"--frames", std::to_string(steps)});
    std::string err;
    EXPECT_EQ(Run(cmd, out, &err), 0) << err;
    return ReadFile(dir + "/state.json");
}

std::string KeptReplay(const std::string& sd) {
    DIR* d = opendir((sd + "/practice").c_str());
    std::string found;
    while (dirent* e = d ? readdir(d) : nullptr) {
        const std::string name = e->d_name;
        if (name.size() > 3 && name.substr(name.size() - 3) == ".qv") found = sd + "/practice/" + name;
    }
    if (d) closedir(d);
    return found;
}

// In the first stage, across the first stage change, in the boss: taken
// over at step T (seen on the step after it) the game stands where the
// replay stands; Backspace 150 steps on puts it back there exactly, twice.
TEST(TakeOver, TheGameTakenOverStandsWhereTheReplayStoodAndBackspaceReturnsThere) {
    for (uint32_t t : {3000u, 5400u, 11900u}) {
        const std::string sd = TempDir("take_over_sd"), at = std::to_string(t);
        const std::string straight = Play(sd, "", t + 2);
        ASSERT_EQ(StateField(straight, "scene"), "game") << t;
        const std::string take = at + " k:Return\n" + std::to_string(t + 1) + " -\n";
        const std::string taken = Play(sd, take, t + 2);
        EXPECT_EQ(Where(taken), Where(straight)) << t;
        EXPECT_EQ(StateField(taken, "playing_back"), "false") << t;
        EXPECT_EQ(StateField(straight, "practice"), "false") << t;
        EXPECT_NE(StateField(taken, "/practice/frame"), "<none>") << t;
        std::string back = take;
        for (uint32_t b : {t + 150, t + 300})
            back += std::to_string(b) + " k:Backspace\n" + std::to_string(b + 1) + " -\n";
        EXPECT_EQ(Where(Play(sd, back, t + 152)), Where(straight)) << t;
        EXPECT_EQ(Where(Play(sd, back, t + 302)), Where(straight)) << t;
        // And from there the game goes on as it went on from the take-over.
        EXPECT_EQ(Where(Play(sd, back, t + 302 + 40)), Where(Play(sd, take, t + 2 + 40))) << t;
        // Paused (Space) on that frame, Return there takes over at the same frame.
        const std::string paused = Play(sd,
                                        at + " k:Space\n" + std::to_string(t + 1) + " -\n" + std::to_string(t + 10) +
                                            " k:Return\n" + std::to_string(t + 11) + " -\n",
                                        t + 11);
        EXPECT_EQ(Where(paused), Where(straight)) << t;
        EXPECT_EQ(StateField(paused, "practice"), StateField(taken, "practice")) << t;
        // A pad alone: its west button pauses as Space does, its north
        // button takes over as Return does.
        EXPECT_EQ(StateField(Play(sd, at + " pad6\n" + std::to_string(t + 1) + " -\n", t + 2), "/viewer/paused"),
                  "true");
        EXPECT_EQ(Where(Play(sd, at + " pad7\n" + std::to_string(t + 1) + " -\n", t + 2)), Where(straight)) << t;
    }
}

// Taken over in the first stage with nothing held afterwards, the game is
// soon lost; Z keeps the run. Its events up to the take-over are the
// original's, its record says where it was taken over, and it plays back to
// the line the run ended on, as a replay of a whole game from frame 0.
TEST(TakeOver, TheKeptRunIsTheOriginalUpToTheTakeOverAndPlaysToTheSameEnd) {
    const std::string sd = TempDir("take_over_kept");
    // Z from 3700 on, once the game is lost (150 steps later than it would
    // be without the Backspace): the question's answer.
    std::string input = "3000 k:Return\n3001 -\n3150 k:Backspace\n3151 -\n";
    for (int n = 3700; n < 6000; n += 40) input += std::to_string(n) + " z\n" + std::to_string(n + 1) + " -\n";
    std::string line;
    const std::string state = Play(sd, input, 0, &line);
    const std::string kept = KeptReplay(sd);
    ASSERT_NE(kept, "") << state;
    // Nothing but the kept run is written: no table, no replay of a game.
    DIR* d = opendir(sd.c_str());
    while (dirent* e = d ? readdir(d) : nullptr)
        EXPECT_TRUE(std::string(e->d_name) == "." || std::string(e->d_name) == ".." ||
                    std::string(e->d_name) == "practice")
            << e->d_name;
    if (d) closedir(d);
    EXPECT_NE(line.find("lives=0"), std::string::npos) << line;
    const std::string record = ReadFile(kept.substr(0, kept.size() - 3) + ".json");
    const int64_t f = std::stoll(StateField(record, "taken_over_at"));
    EXPECT_NE(record.find("\"summary\": \"" + line.substr(0, line.size() - 1) + "\""), std::string::npos) << record;

    const std::vector<property::Change> original = property::ReadReplay(kFullGame), run = property::ReadReplay(kept);
    size_t before = 0;
    while (before < original.size() && int64_t(original[before].frame) < f) ++before;
    ASSERT_GE(run.size(), before);
    for (size_t i = 0; i < before; ++i) {
        EXPECT_EQ(run[i].frame, original[i].frame) << i;
        EXPECT_EQ(run[i].mask, original[i].mask) << i;
    }
    // The player held nothing after the take-over, and the question's Z is
    // not part of the run: at most the one change to nothing.
    EXPECT_LE(run.size(), before + 1);
    for (size_t i = before; i < run.size(); ++i) EXPECT_GE(int64_t(run[i].frame), f) << i;

    std::string out, err;
    ASSERT_EQ(fixtures::Run({kExe, "--headless", "--nodraw", "--replay", kept}, &out, &err), 0) << err;
    EXPECT_EQ(out, line);

    // That run taken over in turn, well past its last event (the player
    // held nothing after the take-over), moving for a while: the player's
    // events are counted from where the game is, so this run too plays back
    // to its end.
    const std::string sd2 = TempDir("take_over_kept_again"), dir = TempDir("take_over_again");
    std::string again = "3300 k:Return\n3301 -\n3310 right\n3330 -\n";
    for (int n = 3400; n < 6000; n += 40) again += std::to_string(n) + " z\n" + std::to_string(n + 1) + " -\n";
    WriteFile(dir + "/input.txt", again);
    std::string line2;
    ASSERT_EQ(fixtures::Run(
                  {kExe, "--headless", "--nodraw", "--save-dir", sd2, "--replay", kept, "--input", dir + "/input.txt"},
                  &line2, &err),
              0)
        << err;
    const std::string kept2 = KeptReplay(sd2);
    ASSERT_NE(kept2, "");
    ASSERT_EQ(fixtures::Run({kExe, "--headless", "--nodraw", "--replay", kept2}, &out, &err), 0) << err;
    EXPECT_EQ(out, line2);
}

}  // namespace
