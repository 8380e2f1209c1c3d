#include <sys/stat.h>

#include <cstdio>

#include "app/app.h"
#include "core/core.h"
#include "engine/engine.h"
#include "game/game.h"
#include "media/media.h"
#include "records/records.h"

namespace app {

namespace {

struct Autoplayer {
    game::Planner planner;
    bool in_game = false;
    uint8_t mask = 0;
    int64_t crowded = 0;  // frames with at least 100 live objects
};
// The input source is a plain function: it finds the autoplayer here while
// one plays.
Autoplayer* g_auto = nullptr;

// The buttons the planner holds; outside the game loop (the story) Z is
// pressed every other frame to read on.
bool Key(int code) {
    const int keys[4] = {media::kKeyDown, media::kKeyLeft, media::kKeyRight, media::kKeyUp};
    if (code == media::kKeyZ) return !g_auto->in_game && engine::g_frame.steps % 2 == 0;
    for (int i = 0; i < 4; ++i)
        if (keys[i] == code) return g_auto->in_game && ((g_auto->mask >> i) & 1);
    return false;
}

uint32_t Pad() { return 0; }

}  // namespace

game::GameOutcome RunAutoplay(const std::string& out, int32_t start_stage, bool single_stage) {
    // Said before a game is played for nothing: OUT's folder is the player's
    // to make.
    struct stat st;
    if (stat(records::FolderOf(out).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        core::Fatal(out, "its folder does not exist (--autoplay makes none)");
    Autoplayer a;
    g_auto = &a;
    records::SetInputSource({Key, Pad});
    game::GameParams params;
    params.start_stage = start_stage;
    params.single_stage = single_stage;
    params.before_frame = [&a](const stage::GameState& g) {
        a.in_game = true;
        if (g.objects.size() >= 100) a.crowded++;
        a.mask = a.planner.NextMask(g);
    };
    // A planned game: its replay is the result; the table is left alone. OUT
    // is the player's path: no folder is made for it, and nothing beside it
    // is touched (the writer's temporary is its own, made and renamed).
    params.on_end = [&out](const stage::GameState&) {
        if (!records::g_input.recording) return;
        records::BeginRecordingPath(out);
        if (!records::WriteReplay({.make_folders = false, .replace = true}))
            core::Fatal(out, "the planned game's replay was not written");
    };
    const game::GameOutcome outcome = game::GameScene(params);
    records::SetInputSource({media::KeyHeld, media::JoypadState});
    fprintf(stderr, "autoplay: %lld frames simulated, %lld frames with 100 or more objects\n",
            (long long)a.planner.simulated_frames(), (long long)a.crowded);
    g_auto = nullptr;
    return outcome;
}

}  // namespace app
