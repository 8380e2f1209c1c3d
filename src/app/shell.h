// The program's spine: start-up, the scene dispatcher, shutdown, and the
// process-wide state they own.
#pragma once

#include <cstdint>
#include <string>

namespace app {

// Shell state (process-wide). The return-to-title request is set only by the
// pause menu's second item and cleared by the dispatcher before each title.
struct Shell {
    bool return_to_title = false;
    int se_select = -1, se_ok = -1, se_cancel = -1;  // the system sounds
    int backdrop = -1;                                // data/res/system/back.jpg
};
extern Shell g_shell;

// How the process ends; written to the --state report.
enum class ExitReason { kQuit, kWindow, kFatal };

// Runs start-up, the logo and the title loop; never returns.
[[noreturn]] void RunDispatcher();
// Releases what is held, ends the platform and exits with status 0.
[[noreturn]] void Shutdown(ExitReason reason = ExitReason::kQuit);
// A fatal condition: one line on stderr naming the file and the cause, then the
// ordinary shutdown with status 1.
[[noreturn]] void Fatal(const std::string& file, const std::string& cause);

// Plays a system sound (seselect, seok, secancel).
void PlaySelect();
void PlayOk();
void PlayCancel();

// The value the start-up marker file must hold.
constexpr uint32_t kMarkerValue = 0x4C54564Du;

}  // namespace app
