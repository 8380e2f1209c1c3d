#include "app/autoplay.h"

#include <cstdio>
#include <cstdlib>

#include "app/frame_step.h"
#include "game/planner.h"
#include "game/scene.h"
#include "media/media.h"
#include "records/input.h"
#include "records/replay.h"

namespace app {

namespace {

struct Autoplayer {
    game::Planner planner;
    bool in_game = false;
    uint8_t mask = 0;
    int64_t crowded = 0;  // frames with at least 100 live objects
};
Autoplayer* g_auto = nullptr;

void BeforeFrame(const game::GameState& g) {
    g_auto->in_game = true;
    if (g.objects.size() >= 100) g_auto->crowded++;
    g_auto->mask = g_auto->planner.NextMask(g);
}

// The buttons the planner holds; outside the game loop (the story) Z is
// pressed every other frame to read on.
bool Key(int code) {
    const int keys[4] = {media::kKeyDown, media::kKeyLeft, media::kKeyRight, media::kKeyUp};
    if (code == media::kKeyZ) return !g_auto->in_game && g_frame.steps % 2 == 0;
    for (int i = 0; i < 4; ++i)
        if (keys[i] == code) return g_auto->in_game && ((g_auto->mask >> i) & 1);
    return false;
}

uint32_t Pad() { return 0; }

}  // namespace

void RunAutoplay(const std::string& out, int32_t start_stage) {
    Autoplayer a;
    if (const char* e = getenv("LT_PLAN")) {
        game::PlannerSettings s;
        sscanf(e, "%d %d %d", &s.chunk, &s.levels, &s.beam);
        a.planner = game::Planner(s);
    }
    g_auto = &a;
    records::SetInputSource({Key, Pad});
    records::g_autoplay_path = out;
    game::g_start_stage = start_stage;
    game::g_before_frame = BeforeFrame;
    game::GameScene();
    game::g_before_frame = nullptr;
    records::g_autoplay_path.clear();
    records::SetInputSource({media::KeyHeld, media::JoypadState});
    fprintf(stderr, "autoplay: %lld frames simulated, %lld frames with 100 or more objects\n",
            (long long)a.planner.simulated_frames(), (long long)a.crowded);
    g_auto = nullptr;
}

}  // namespace app
