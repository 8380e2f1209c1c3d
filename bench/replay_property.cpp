// The replay property at scale: thousands of random games with random pauses,
// each recorded by the real program and played back from its file. A tool,
// not a test (the test runs a hundred or so): `replay_property [GAMES [DRAWN_EVERY [SEED]]]`.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "fixtures.h"
#include "replay_property.h"

// Plays random variations of one recorded game through the real program and checks that each
// replays as it was recorded. The base recording and the first game step are found once; then each
// trial becomes an input script, is run, and is tallied as failed, stuck in the story or
// reproduced. A failure is printed with its trial and the loop goes on, so one run shows every
// failing game.
int main(int argc, char** argv) {
    const int games = argc > 1 ? atoi(argv[1]) : 2000;
    const int drawn_every = argc > 2 ? atoi(argv[2]) : 100;
    const uint64_t seed = argc > 3 ? strtoull(argv[3], nullptr, 10) : 1;
    const std::string exe = LT_GAME_EXE, game_dir = LT_BUILD_DIR;
    const auto base = property::ReadReplay(std::string(LT_SOURCE_DIR) + "/tests/data/full-game.qv");
    if (base.empty()) {
        fprintf(stderr, "replay_property: cannot read the recorded full game\n");
        return 1;
    }
    // The 300 extra frames go to the script alone: RandomTrial below is given the length without
    // them.
    const uint32_t story_frames = property::kStoryFrames, game_frames = property::kFullGameFrames + 300;
    const std::string dir = fixtures::TempDir("replay-property");
    const uint32_t first = property::FindFirstGameStep(exe, game_dir, dir);
    std::mt19937_64 rng(seed);
    int failed = 0, unfinished = 0, clean = 0, clean_exact = 0, pauses = 0, drawn = 0, held = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < games; ++i) {
        const property::Trial trial = property::RandomTrial(rng, story_frames, game_frames - 300);
        uint32_t steps = 0;
        const std::string script = property::MakeScript(base, story_frames, first, game_frames, trial, &steps);
        // With the default 100, games 0, 100, 200 and so on are drawn. Zero turns drawing off, and
        // testing it first keeps the modulo from dividing by zero.
        const bool draw = drawn_every > 0 && i % drawn_every == 0;
        const property::Outcome o = property::RunTrial(exe, game_dir, dir, script, steps, draw);
        pauses += int(trial.pauses.size());
        for (const property::Pause& p : trial.pauses) held += p.leftover != 0;
        drawn += draw;
        if (!o.ok) {
            failed++;
            fprintf(stderr, "game %d: %s\n%s\n", i, o.why.c_str(), property::Describe(trial).c_str());
            continue;
        }
        if (o.unfinished) {
            unfinished++;
            continue;
        }
        // Only trials that passed and finished get here, and a clean one must also match the full
        // game's known result line.
        if (trial.clean) {
            clean++;
            clean_exact += o.replayed == property::kFullGameLine;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printf(
        "games=%d pauses=%d left_with_keys_held=%d drawn=%d stuck_in_story=%d reproduced=%d clean=%d "
        "clean_as_full_game=%d seconds=%.0f\n",
        games, pauses, held, drawn, unfinished, games - failed - unfinished, clean, clean_exact, seconds);
    fixtures::RemoveAll(dir);
    // Games stuck in the story don't fail the run, but a clean game with a different result does,
    // even if its own replay agreed.
    return failed == 0 && clean_exact == clean ? 0 : 1;
}
