// Random games with random pauses, recorded by the real program and replayed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "fixtures.h"
#include "replay_property.h"

namespace {

const std::string kExe = LT_GAME_EXE;
const std::string kGameDir = LT_BUILD_DIR;  // the built game: data/res.qv
const std::string kFullGame = std::string(LT_SOURCE_DIR) + "/tests/data/full-game.qv";
using property::kFullGameLine;
using property::kStoryFrames;
constexpr uint32_t kGameFrames = property::kFullGameFrames + 300;

// Random games with random pauses (opened and left with any key held, in the
// story, the stages, at the boss and in the ending), each recorded by the real
// program and played back from its file, undrawn and now and then drawn: every
// replay ends as its game did. A pause that leaves nothing behind must not
// change the game at all: those games end exactly as the recorded full game.
TEST(ReplayProperty, EveryRecordedGameWithPausesReplaysAsPlayed) {
    const std::vector<property::Change> base = property::ReadReplay(kFullGame);
    ASSERT_GT(base.size(), 100u);
    for (const property::Change& c : base) {
        if (c.frame >= kStoryFrames) { ASSERT_EQ(c.mask & (property::kZ | property::kX), 0) << c.frame; }
    }
    const std::string dir = fixtures::TempDir("property");
    const uint32_t first = property::FindFirstGameStep(kExe, kGameDir, dir);
    const char* env = getenv("LT_PROPERTY_GAMES");
    const int games = env ? atoi(env) : 200;
    std::mt19937_64 rng(20261215);
    int clean = 0, pauses = 0, unfinished = 0;
    for (int i = 0; i < games; ++i) {
        const property::Trial trial = property::RandomTrial(rng, kStoryFrames, kGameFrames - 300);
        uint32_t steps = 0;
        const std::string script = property::MakeScript(base, kStoryFrames, first, kGameFrames, trial, &steps);
        const property::Outcome o = property::RunTrial(kExe, kGameDir, dir, script, steps, i % 30 == 0);
        ASSERT_TRUE(o.ok) << "game " << i << ": " << o.why << "\n" << property::Describe(trial);
        if (o.unfinished) {
            unfinished++;
            continue;
        }
        if (trial.clean) {
            EXPECT_EQ(o.replayed, kFullGameLine) << "game " << i << ": " << property::Describe(trial);
            clean++;
        }
        pauses += int(trial.pauses.size());
    }
    EXPECT_GT(clean, games / 20);
    EXPECT_LT(unfinished, games / 10 + 1);
    printf("%d games, %d pauses, %d clean, %d stuck in their story; every replay reproduced its game\n", games, pauses,
           clean, unfinished);
}

}  // namespace
