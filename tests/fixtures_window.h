// What every test that starts the game in a real window stands on: an X
// server (Xvfb) that is provably the test's own, with or without a window
// manager, and the player's folders of the test's own. The game is started
// only through Desk, so no test can run it on the developer's display,
// settings, records or lock. Every wait ends as soon as what it waits for is
// seen and fails saying what it saw last.
#pragma once

#include <gtest/gtest.h>
// After the test framework: X11's macros would clash with its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef None
#undef Bool
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "fixtures.h"

namespace fixtures {

// Whether a program of that name is on the PATH.
bool Have(const char* tool);

inline void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// How long a wait may take before it fails, for each kind of thing waited
// for. Every wait ends as soon as what it waits for is seen; the deadline only
// ends a failing one, with what it saw, so that one slow moment costs seconds
// and a clear message. The game's start in a software-drawn window (the logo,
// then the title) is the slowest thing waited for, on a loaded machine and
// under the sanitizers too.
constexpr int kServerSeconds = 30;  // an X server or a window manager ready
constexpr int kStartSeconds = 45;   // the game's window shown, its title reached
constexpr int kSeenSeconds = 15;    // a key's, a resize's or a scene's effect

// Polls `want` until it holds, for at most `seconds`.
template <typename F>
bool WaitFor(F want, int seconds = kSeenSeconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        if (want()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        Sleep(20);
    }
}

// WaitFor with a failure that says what was waited for and what was last
// seen (`seen` describes it).
template <typename F, typename S>
::testing::AssertionResult Await(const std::string& what, F want, S seen, int seconds = kSeenSeconds) {
    if (WaitFor(want, seconds)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << ": not seen in " << seconds << " s; last seen: " << seen();
}

struct Rect {
    int x, y, w, h;
};

// The game's windows on the display: the shown ones only, so a window still
// hidden while the game starts is never taken for the one that shows.
constexpr const char* kFindGames = "search --onlyvisible --name '^Lun Tavo$'";

// An X server of the given size, with or without a window manager, that is
// provably this test's own: Xvfb picks a display no other server holds and
// tells its number through a pipe only this test reads (-displayfd), once it
// is ready for clients.
class XServer {
public:
    XServer(int w, int h, bool window_manager);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    // Empty when the server (and its manager) are up, else what went wrong.
    const std::string& problem() const { return problem_; }
    bool ok() const { return x_ != nullptr && problem_.empty(); }
    // Whether the root window carries the property.
    bool RootProperty(Atom property);
    const std::string& name() const { return display_; }
    ::Display* display() { return x_; }

    // Starts a program with `env` added to the test's environment (the game
    // only through Desk::Start, which gives it its folders).
    static pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env);

    // A pixel of the whole display, as 0xRRGGBB.
    uint32_t Pixel(int x, int y);
    // A row of pixels of the display, as 0xRRGGBB.
    std::vector<uint32_t> Row(int x, int y, int w);
    // A rectangle of the display, row after row, as 0xRRGGBB (empty when it
    // cannot be read).
    std::vector<uint32_t> Area(Rect r);
    // Where a window's inside is on the display.
    Rect Inside(Window w);
    // The first game window shown, 0 while there is none.
    Window FindGame();
    // Runs xdotool on this display; `args` are split at spaces, a '...'
    // group being one word. Its output.
    std::string Tool(const std::string& args);
    // Holds a key (or a chord, "alt+Return") until `seen` shows that the game
    // took it, then lets go; fails naming the key when it never does. A press
    // the game let pass (held while a screen was still changing, it never saw
    // it go down) is let go and pressed again, after a frame's worth of polls
    // has seen it up: a test waits for the screen that takes a key before it
    // presses, so that this is the exception.
    template <typename F>
    ::testing::AssertionResult Press(const std::string& key, F seen, int seconds = kSeenSeconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        int presses = 0;
        while (std::chrono::steady_clock::now() < end) {
            Tool("keydown " + key);
            ++presses;
            const bool took = WaitFor(seen, 5);
            Tool("keyup " + key);
            if (took || WaitFor(seen, 1)) return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << key << ": its effect not seen in " << seconds << " s (" << presses << " presses)";
    }

private:
    // The server's and the manager's own folders (the manager keeps a log there).
    const OwnFolders folders_{TempDir("xserver")};
    std::string display_, problem_;
    pid_t xvfb_ = -1, wm_ = -1;
    ::Display* x_ = nullptr;
};

// An X server of the test's own and the player's folders of its own (HOME,
// XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_RUNTIME_DIR in the test's temporary
// folder).
class Desk {
public:
    Desk(int w, int h, bool window_manager, const std::string& tag);
    XServer x;
    const OwnFolders folders;
    // The save folder the game uses with these folders.
    std::string Saves() const { return folders.data + "/lun-tavo"; }
    // The environment of a game started here: this display, no sound device,
    // `own` folders (these, unless a second game needs others of its own).
    std::vector<std::string> Env(const OwnFolders* own = nullptr) const;
    // Starts the game in a process of its own.
    pid_t Start(const std::vector<std::string>& options, const OwnFolders* own = nullptr);
    // Puts the desk's environment into this process, for a test that runs the
    // platform (or the game) itself, or in a child it forks.
    void Enter() const;
    // Runs the game to its end (a --frames run) with `env` over the desk's
    // (NAME=VALUE replaces, a bare NAME unsets); its status, stderr in `err`.
    int Run(const std::vector<std::string>& options, std::string* err, const std::vector<std::string>& env = {});
};

// Ends a process a test started (the game, mostly) and waits for it.
void End(pid_t pid);

// Colours equal but for the rounding of a filter (`by` in each channel).
bool Near(uint32_t a, uint32_t b, int by = 3);

// The pixel at (px, py) of the 640 x 480 picture the display shows at `r`.
inline uint32_t PictureAt(XServer& x, Rect r, int px, int py) {
    return x.Pixel(r.x + px * r.w / 640, r.y + py * r.h / 480);
}

}  // namespace fixtures
