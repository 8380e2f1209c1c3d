/*
 * Loads the shared backdrop and menu sounds, and ends the process in a fixed order: report, exit
 * hooks, platform, exit. ExitHook and AtExit put their functions into one numbered map, which
 * Shutdown empties from the highest number down. An ExitHook leaves the map with its scope, while
 * an AtExit entry stays until the end. Once InstallFatalHandler has run, a fatal condition takes
 * the same way out.
 */
#include "engine/system.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include "core/core.h"
#include "core/pictures.h"
#include "core/sounds.h"
#include "engine/report.h"
#include "media/media.h"

namespace engine {

System g_system;

namespace {

int g_exit_status = 0;

// Hooks by registration number: running them newest first releases what a
// scene loaded before what the scenes around it hold.
std::map<int, std::function<void()>>& Hooks() {
    static std::map<int, std::function<void()>> hooks;
    return hooks;
}
int g_next_hook = 0;

}  // namespace

ExitHook::ExitHook(std::function<void()> release) : id_(g_next_hook++) { Hooks()[id_] = std::move(release); }
ExitHook::~ExitHook() { Hooks().erase(id_); }

void AtExit(std::function<void()> release) { Hooks()[g_next_hook++] = std::move(release); }

void LoadSystemAssets() {
    media::SetColorKey(255, 0, 255);
    g_system.backdrop = core::LoadSheet(core::sheets::kBackdrop);
    using namespace core::sounds;
    g_system.se_select = Load(kMenuSounds[kSelect]);
    g_system.se_ok = Load(kMenuSounds[kOk]);
    g_system.se_cancel = Load(kMenuSounds[kCancel]);
    AtExit([] {
        media::DeleteImage(g_system.backdrop);
        media::DeleteSound(g_system.se_select);
        media::DeleteSound(g_system.se_ok);
        media::DeleteSound(g_system.se_cancel);
        g_system = System{};
    });
}

void PlaySelect() { media::PlaySound(g_system.se_select, false); }
void PlayOk() { media::PlaySound(g_system.se_ok, false); }
void PlayCancel() { media::PlaySound(g_system.se_cancel, false); }

void Shutdown(ExitReason reason) {
    static bool shutting_down = false;
    // A hook that meets a fatal condition comes back here; this second call leaves at once, with
    // the status 1 the handler has just set.
    if (shutting_down) exit(g_exit_status);
    shutting_down = true;
    // Written before the hooks run, since StopMusic, for one, empties the track path that the
    // report reads.
    WriteStateReport(reason == ExitReason::kQuit ? "quit" : reason == ExitReason::kWindow ? "window" : "fatal");
    auto& hooks = Hooks();
    while (!hooks.empty()) {
        auto newest = std::prev(hooks.end());
        std::function<void()> release = std::move(newest->second);
        // Taken out before it runs, so a hook may register another: the new one gets the highest
        // number and runs next.
        hooks.erase(newest);
        release();
    }
    // Every owner has released what it holds by now; anything left is a leak.
    if (media::LiveImageCount() || media::LiveSoundCount())
        fprintf(stderr, "lun-tavo: %d pictures and %d sounds still held at exit\n", media::LiveImageCount(),
                media::LiveSoundCount());
    media::End();
    fflush(stdout);
    exit(g_exit_status);
}

void InstallFatalHandler() {
    core::SetFatalHandler([] {
        g_exit_status = 1;
        Shutdown(ExitReason::kFatal);
    });
}

}  // namespace engine
