// The frame step: the one call at the top of every iteration of every scene
// loop. It leaves the scene on a pending leave request, opens the pause menu on
// Escape, draws the overlays (screen wipe, playback banner, frame-rate display),
// paces the frame to its period, presents, pumps messages, runs the music and the
// input step, and counts the frame.
#pragma once

#include <cstdint>
#include <functional>

#include "media/media.h"

namespace engine {

constexpr uint32_t kFramePeriodMs = media::kFramePeriodMs;

// The screen wipe's kinds, numbered as the rules number them.
enum class WipeKind { kNone = 0, kClose = 3, kOpen = 4 };

struct Wipe {
    WipeKind kind = WipeKind::kNone;
    int duration = 0;
    int step = 0;
    int r = 0, g = 0, b = 0;
};

// Frame pacer and frame-rate measurement.
struct Pacer {
    // The frame's length: kFramePeriodMs, longer while practice is slowed
    // (the game's course does not depend on it).
    uint32_t period = kFramePeriodMs;
    bool started = false;
    uint32_t reference = 0;
    uint32_t count = 0;
    uint32_t window_start = 0;
    int32_t measured = 33;
};

// Frame state (process-wide, owned here).
struct Frame {
    // Plus one per frame step outside the pause menu; never reset. Game logic
    // uses only differences of it. The pause menu's own frame steps leave it
    // alone, so a pause never shifts an object's age or a replay.
    uint32_t counter = 0;
    // Every frame step, pause frames included: the frame numbers of the
    // automation options count these.
    uint32_t steps = 0;
    Pacer pacer;
    Wipe wipe;
    int fps_sheet = -1, fps_label = -1, fps_suffix = -1;
    int fps_digits[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int banner = -1, banner_sheet = -1;  // the playback banner, while a replay plays
    // Set by the game while the opening cut-in shows its captions: the
    // playback banner waits, so that the captions can be read.
    bool banner_held = false;
    // Set by a scene whose question Escape answers: Escape is then the
    // scene's to read, and does not open the pause menu.
    bool escape_to_scene = false;
};
extern Frame g_frame;

bool FrameStep();
void StartWipe(WipeKind kind, int duration, int r, int g, int b);
bool WipeRunning();

// The rate display's digits, for the life of the process (released at exit).
void LoadFpsImages();
// The banner drawn over a replay ("demo" for the demonstration), loaded with
// the replay and released when the playback ends (or at exit).
void LoadPlaybackBanner(bool demo);
void ReleasePlaybackBanner();

// The pure rules, for tests.
// One pacer step: sleeps through `sleep` and reads the clock through `now`.
void PaceFrame(Pacer& p, const std::function<uint32_t()>& now, const std::function<void(uint32_t)>& sleep);
int FpsDisplayValue(int32_t measured);
int WipeStripStart(int duration, int strip);
// Draws the wipe's boxes for its current step (through `box`), then advances it.
void DrawWipe(Wipe& w, const std::function<void(int, int, int, int)>& box);

}  // namespace engine
