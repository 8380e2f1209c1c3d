// What every screen shares: the system sounds and the menu backdrop, the
// return-to-title request, and the one way out of the process.
#pragma once

#include <cstdint>
#include <functional>

namespace engine {

// Process-wide, owned here. The return-to-title request is set only by the
// pause menu's second item and cleared by the dispatcher before each title.
struct System {
    bool return_to_title = false;
    int se_select = -1, se_ok = -1, se_cancel = -1;  // the system sounds
    int backdrop = -1;                               // core::sheets::kBackdrop
};
extern System g_system;

// Loads the system sounds and the backdrop; they are released at exit.
void LoadSystemAssets();
// Plays a system sound (seselect, seok, secancel).
void PlaySelect();
void PlayOk();
void PlayCancel();

// How the process ends; written to the --state report.
enum class ExitReason { kQuit, kWindow, kFatal };

// Every way out of the program: writes the --state report, runs the exit
// hooks (newest first), ends the platform and exits, with status 0 (1 after a
// fatal condition).
[[noreturn]] void Shutdown(ExitReason reason = ExitReason::kQuit);
// Makes core::Fatal end through Shutdown.
void InstallFatalHandler();

// A clean-up that must run if the process ends while the hook is alive: a
// scene keeps one for what it has loaded. The destructor only unregisters;
// the scene still releases its own things on its ordinary way out.
class ExitHook {
public:
    explicit ExitHook(std::function<void()> release);
    ~ExitHook();
    ExitHook(const ExitHook&) = delete;
    ExitHook& operator=(const ExitHook&) = delete;

private:
    int id_;
};
// A hook for the rest of the process (what start-up loads).
void AtExit(std::function<void()> release);

}  // namespace engine
