/*
 * Runs programs on a private virtual display and reads back what they draw. XServer starts Xvfb,
 * learns its display number over a pipe, then opens its own connection, on which the pixel, window
 * and property queries run; keys and window searches go through xdotool instead. Desk pairs such a
 * server with the player's folders and merges both into the environment a game starts with. A
 * failed start is kept in problem_ and not thrown, so ok() has to be checked before the first
 * query, which may otherwise use a null connection.
 */
#include "fixtures_window.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace fixtures {

// Tries the PATH entries in turn; empty ones are skipped, and an unset PATH finds nothing.
bool Have(const char* tool) {
    const char* path = getenv("PATH");
    std::istringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && access((dir + "/" + tool).c_str(), X_OK) == 0) return true;
    return false;
}

namespace {

// Words split at spaces, a '...' group being one word: the tool's arguments
// as the tests write them, without a shell.
std::vector<std::string> ToolWords(const std::string& args) {
    std::vector<std::string> words;
    std::string word;
    // `any` records that a word has begun, even an empty one: '' gives an empty word, while a run
    // of spaces gives none. kFindGames splits into four words, the last being ^Lun Tavo$ with its
    // space kept and its quotes gone.
    bool quoted = false, any = false;
    for (char c : args) {
        if (c == '\'') {
            quoted = !quoted;
            any = true;
        } else if (c == ' ' && !quoted) {
            if (any) words.push_back(word);
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any) words.push_back(word);
    return words;
}

// The number Xvfb writes (digits, then a newline) once it listens.
std::string ReadDisplayNumber(int fd) {
    std::string got;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kServerSeconds);
    while (got.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
        // Polls in slices of 100 ms so that the deadline is looked at even while the server is
        // silent. The number may come in several reads, hence the loop up to the newline.
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char buf[16];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;  // the server ended without a word
        got.append(buf, size_t(n));
    }
    got = got.substr(0, got.find('\n'));
    return !got.empty() && got.find_first_not_of("0123456789") == std::string::npos ? got : "";
}

}  // namespace

XServer::XServer(int w, int h, bool window_manager) {
    const std::string screen = std::to_string(w) + "x" + std::to_string(h) + "x24";
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) {
        problem_ = "no pipe for -displayfd";
        return;
    }
    // Xvfb must inherit the write end, whose number it gets as an argument, but not the read end,
    // which is ours alone.
    fcntl(pipe_fds[0], F_SETFD, FD_CLOEXEC);
    xvfb_ = Spawn({"Xvfb", "-displayfd", std::to_string(pipe_fds[1]), "-screen", "0", screen, "-nolisten", "tcp"},
                  folders_.Env());
    // With our copy of the write end closed, the pipe can end when Xvfb dies, so the read returns
    // 0 and the full wait is not spent.
    close(pipe_fds[1]);
    const std::string number = ReadDisplayNumber(pipe_fds[0]);
    close(pipe_fds[0]);
    if (number.empty()) {
        problem_ = "Xvfb told no display number in " + std::to_string(kServerSeconds) + " s";
        return;
    }
    display_ = std::string(1, ':').append(number);
    x_ = XOpenDisplay(display_.c_str());
    if (!x_) {
        problem_ = "the display Xvfb told, " + display_ + ", does not open";
        return;
    }
    // A window that went away under a query is a failed check, not the
    // end of the test process (Xlib's own handler exits on it).
    XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
    // A key is held until the game shows it took it, on a slow machine for
    // seconds: the server must not make a held key into a row of presses.
    XAutoRepeatOff(x_);
    if (window_manager) {
        wm_ = Spawn({"openbox"}, Join({"DISPLAY=" + display_}, folders_.Env()));
        // A running manager names itself on the root window.
        const Atom check = XInternAtom(x_, "_NET_SUPPORTING_WM_CHECK", False);
        if (!WaitFor([&] { return RootProperty(check); }, kServerSeconds))
            problem_ = "openbox did not start on " + display_;
    }
}

XServer::~XServer() {
    // The connection closes while its server still runs, since Xlib ends the process when a
    // connection breaks. The manager goes before Xvfb for a like reason. The p > 0 test matters:
    // -1 marks a program never started, and kill would take it as every process we may signal.
    if (x_) XCloseDisplay(x_);
    for (pid_t p : {wm_, xvfb_})
        if (p > 0) {
            kill(p, SIGTERM);
            waitpid(p, nullptr, 0);
        }
}

bool XServer::RootProperty(Atom property) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // Asks for one 32-bit unit only, as the value itself is not needed. A property that is
    // missing, or present but empty, gives no items and so false.
    XGetWindowProperty(x_, DefaultRootWindow(x_), property, 0, 1, False, AnyPropertyType, &type, &format, &items,
                       &after, &data);
    if (data) XFree(data);
    return items > 0;
}

pid_t XServer::Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    // When fork fails, -1 goes back to the caller; End and the destructor pass over it.
    pid_t pid = fork();
    if (pid == 0) {
        // Nothing a test starts outlives it (a server or a game left
        // behind would hold the test's output open, and CTest with it).
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // putenv keeps the pointer it is given, so each entry needs a copy that stays; exec
        // replaces the process image, so nothing has to free it.
        for (const std::string& e : env) putenv(strdup(e.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(strdup(a.c_str()));
        args.push_back(nullptr);
        int null = open("/dev/null", O_WRONLY);
        // Only the game keeps the test's stdout and stderr; what the helpers print is dropped.
        if (argv[0] != LT_GAME_EXE) dup2(null, 1), dup2(null, 2);
        execvp(args[0], args.data());
        // Reached only when exec failed. _exit skips the exit handlers this child copied from the
        // test process, which are the parent's to run.
        _exit(127);
    }
    return pid;
}

uint32_t XServer::Pixel(int x, int y) {
    XImage* im = XGetImage(x_, DefaultRootWindow(x_), x, y, 1, 1, AllPlanes, ZPixmap);
    // The mask below clears a colour's top byte, so this value cannot equal a real pixel.
    if (!im) return 0xDEADBEEF;
    uint32_t p = uint32_t(XGetPixel(im, 0, 0)) & 0xFFFFFF;
    XDestroyImage(im);
    return p;
}

std::vector<uint32_t> XServer::Row(int x, int y, int w) { return Area({x, y, w, 1}); }

std::vector<uint32_t> XServer::Area(Rect r) {
    std::vector<uint32_t> pixels;
    // The sizes become unsigned below, where a negative one would turn huge.
    if (r.w <= 0 || r.h <= 0) return pixels;
    XImage* im = XGetImage(x_, DefaultRootWindow(x_), r.x, r.y, unsigned(r.w), unsigned(r.h), AllPlanes, ZPixmap);
    if (!im) return pixels;
    pixels.reserve(size_t(r.w) * size_t(r.h));
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x) pixels.push_back(uint32_t(XGetPixel(im, x, y)) & 0xFFFFFF);
    XDestroyImage(im);
    return pixels;
}

Rect XServer::Inside(Window w) {
    XWindowAttributes a{};
    XGetWindowAttributes(x_, w, &a);
    // a.x and a.y are relative to the parent, which may be a manager's frame, so the window's own
    // origin is translated to the root instead.
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(x_, w, DefaultRootWindow(x_), 0, 0, &x, &y, &child);
    return {x, y, a.width, a.height};
}

// xdotool prints one window id per line; strtoul stops at the first line's end, and empty output
// gives 0.
Window XServer::FindGame() { return Window(strtoul(Tool(kFindGames).c_str(), nullptr, 10)); }

std::string XServer::Tool(const std::string& args) {
    std::string out;
    fixtures::Run(Join({"xdotool"}, ToolWords(args)), &out, nullptr, {"", {"DISPLAY=" + display_}});
    return out;
}

Desk::Desk(int w, int h, bool window_manager, const std::string& tag)
    : x(w, h, window_manager), folders(TempDir(tag)) {}

std::vector<std::string> Desk::Env(const OwnFolders* own) const {
    return Join({"DISPLAY=" + x.name(), "SDL_AUDIODRIVER=dummy"}, (own ? own : &folders)->Env());
}

pid_t Desk::Start(const std::vector<std::string>& options, const OwnFolders* own) {
    return XServer::Spawn(Join({LT_GAME_EXE}, options), Env(own));
}

void Desk::Enter() const {
    for (const std::string& e : Env()) {
        const size_t eq = e.find('=');
        setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    }
}

int Desk::Run(const std::vector<std::string>& options, std::string* err, const std::vector<std::string>& env) {
    std::vector<std::string> all;
    // Drops each desk entry that `env` sets or unsets itself. Comparing one character past the
    // name takes in the '=': HOME=/a in `env` replaces HOME, while HOMEPAGE=/a leaves it alone.
    for (const std::string& e : Env()) {
        const std::string name = e.substr(0, e.find('='));
        if (std::none_of(env.begin(), env.end(), [&](const std::string& o) {
                return o == name || o.compare(0, name.size() + 1, name + "=") == 0;
            }))
            all.push_back(e);
    }
    return fixtures::Run(Join({LT_GAME_EXE}, options), nullptr, err, {"", Join(all, env)});
}

void End(pid_t pid) {
    // To kill, 0 or a negative number means a group of processes, not one.
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

bool Near(uint32_t a, uint32_t b, int by) {
    // Each channel is compared on its own, as ints so that a negative difference does not wrap:
    // 0x102030 and 0x132030 are near at 3, 0x102030 and 0x142030 are not.
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > by) return false;
    return true;
}

}  // namespace fixtures
