// Random games with random pauses, recorded by the real program and played
// back from their files: the replay must end as its game did. Shared by the
// test (a few hundred games) and the tool that runs thousands.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace property {

// Mask bits of the input script's keys: the six buttons as the game numbers
// them, and Escape.
enum Key : int { kDown = 1, kLeft = 2, kRight = 4, kUp = 8, kZ = 16, kX = 32, kEsc = 64 };

struct Change {
    uint32_t frame;
    int mask;
};

// A pause opened before game frame `at`: Escape on the first step, the arrows
// in `junk` held in the middle (they do nothing in the menu but move its
// cursor, so only Left and Right), then closed by a fresh press of `close` (Z
// on "continue", or X) while `leftover` is held too; `leftover` stays held for
// `leftover_frames` game frames after the menu.
struct Pause {
    uint32_t at = 0;
    int length = 3;  // frame steps of the menu, at least 3
    int close = kX;
    int junk = 0;
    int leftover = 0;
    int leftover_frames = 0;
};

struct Trial {
    std::vector<Pause> pauses;
    // From this game frame on the game's own input is replaced by random arrow
    // presses (a game that then plays itself to its end); never when 0.
    uint32_t random_from = 0;
    uint64_t seed = 0;
    // True when nothing the pauses leave reaches the game: it must then end
    // exactly as the recorded full game.
    bool clean = true;
};

// A trial drawn from `rng`: 1 to 4 pauses anywhere in `game_frames`, in the
// story, the stages, at the boss or in the ending; random play, when drawn,
// starts after the story's `story_frames`.
Trial RandomTrial(std::mt19937_64& rng, uint32_t story_frames, uint32_t game_frames);
// The trial in words, for a failure message.
std::string Describe(const Trial& trial);

// The input script of a trial: the title, the menu and the help pages (the
// game's first frame step is `first_game_step`), then the full game's input
// (`base`, its button changes by game frame; Z and X only in its first
// `story_frames`) with the trial's pauses woven in. `steps` gets the number of
// frame steps the script covers.
std::string MakeScript(const std::vector<Change>& base, uint32_t story_frames, uint32_t first_game_step,
                       uint32_t game_frames, const Trial& trial, uint32_t* steps);

// The recorded full game (tests/data/full-game.qv): its summary line, its
// length in frames, and how long its story lasts (it presses Z and X only
// there).
extern const char* const kFullGameLine;
constexpr uint32_t kFullGameFrames = 14565;
constexpr uint32_t kStoryFrames = 3000;

// The keys that open a game from the title ("130 z ..."), as script lines.
extern const char* const kToGame;

// The button changes of a replay file; empty when it cannot be read.
std::vector<Change> ReadReplay(const std::string& path);

// One game: recorded from the script with the real program in `dir` (fresh
// save folder), then its replay played back undrawn and, when `drawn`, drawn.
struct Outcome {
    bool ok = false;
    // The recorded game never ended: a key held on out of a pause in the
    // story swallowed presses the story needed, and it waits for ever. Such
    // a game has no replay to check.
    bool unfinished = false;
    std::string why;       // when not ok: what differed
    std::string recorded;  // the recorded game's summary line (the --state report's last_game)
    std::string replayed;  // the replay's summary line
};
Outcome RunTrial(const std::string& exe, const std::string& game_dir, const std::string& dir, const std::string& script,
                 uint32_t steps, bool drawn);

// The first frame step of a game opened by kToGame, found by asking the
// program when its recording starts.
uint32_t FindFirstGameStep(const std::string& exe, const std::string& game_dir, const std::string& dir);

}  // namespace property
