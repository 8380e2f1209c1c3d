// Replays in a real window, as a player meets them: a replay copied into the
// save folder's replays/ is on the replays screen's list with its figures and
// plays; Space holds its picture; Tab shows the buttons as lamps. In a real X
// server (Xvfb), keys through xdotool, the screen read back from the display.
#include <gtest/gtest.h>
// After the test framework: X11's macros would clash with its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef None
#undef Bool
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>
#include <vector>

#include "game_folder.h"

namespace {

using namespace fixtures;

bool Have(const char* tool) {
    const char* path = getenv("PATH");
    std::istringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && access((dir + "/" + tool).c_str(), X_OK) == 0) return true;
    return false;
}

// Polls `want` until it holds: every wait is for something seen; the
// deadline only ends a failing one, generously for a loaded machine.
template <typename F>
bool WaitFor(F want, int seconds = 90) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!want()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // nothing outlives the test
        for (const std::string& e : env) putenv(strdup(e.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(strdup(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    return pid;
}

void End(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// A bare X server (or one with a window manager), its display read back.
class Display {
public:
    explicit Display(bool window_manager) : name_(std::string(1, ':').append(std::to_string(100 + getpid() % 700))) {
        server_ = Spawn({"Xvfb", name_, "-screen", "0", "800x600x24", "-nolisten", "tcp"}, {});
        WaitFor([&] { return (x_ = XOpenDisplay(name_.c_str())) != nullptr; }, 30);
        XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
        if (x_) XAutoRepeatOff(x_);
        if (window_manager && x_) {
            manager_ = Spawn({"openbox"}, {"DISPLAY=" + name_});
            const Atom check = XInternAtom(x_, "_NET_SUPPORTING_WM_CHECK", False);
            WaitFor([&] {
                Atom type = 0;
                int format = 0;
                unsigned long items = 0, after = 0;
                unsigned char* data = nullptr;
                XGetWindowProperty(x_, DefaultRootWindow(x_), check, 0, 1, False, AnyPropertyType, &type, &format,
                                   &items, &after, &data);
                if (data) XFree(data);
                return items > 0;
            });
        }
    }
    ~Display() {
        if (x_) XCloseDisplay(x_);
        End(manager_);
        End(server_);
    }
    bool ok() const { return x_ != nullptr; }
    const std::string& name() const { return name_; }
    std::string Tool(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {"xdotool"};
        argv.insert(argv.end(), args.begin(), args.end());
        std::string out;
        fixtures::Run(argv, &out, nullptr, {"", {"DISPLAY=" + name_}});
        return out;
    }
    // Holds a key until `seen` shows the game took it, then lets go; again
    // when a press went by unseen.
    template <typename F>
    bool Press(const std::string& key, F seen) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (std::chrono::steady_clock::now() < end) {
            Tool({"keydown", key});
            const bool took = WaitFor(seen, 10);
            Tool({"keyup", key});
            if (took || WaitFor(seen, 1)) return true;
        }
        return false;
    }
    // The window's inside as the display shows it, as 0xRRGGBB.
    std::vector<uint32_t> Picture() {
        std::vector<uint32_t> p;
        XImage* im = XGetImage(x_, DefaultRootWindow(x_), at_x, at_y, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
        if (!im) return p;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) p.push_back(uint32_t(XGetPixel(im, x, y)) & 0xFFFFFF);
        XDestroyImage(im);
        return p;
    }
    // A pixel of the game's 640 x 480 picture, which fills the window.
    uint32_t At(int x, int y) {
        XImage* im =
            XGetImage(x_, DefaultRootWindow(x_), at_x + x * w / 640, at_y + y * h / 480, 1, 1, AllPlanes, ZPixmap);
        if (!im) return 0xDEADBEEF;
        const uint32_t p = uint32_t(XGetPixel(im, 0, 0)) & 0xFFFFFF;
        XDestroyImage(im);
        return p;
    }
    // Where the game's window shows on the display, and its size.
    void Find(Window window) {
        Window child;
        XTranslateCoordinates(x_, window, DefaultRootWindow(x_), 0, 0, &at_x, &at_y, &child);
        XWindowAttributes a{};
        XGetWindowAttributes(x_, window, &a);
        w = a.width, h = a.height;
    }
    int at_x = 0, at_y = 0, w = 640, h = 480;

private:
    std::string name_;
    pid_t server_ = -1, manager_ = -1;
    ::Display* x_ = nullptr;
};

bool Near(uint32_t a, uint32_t b, int by = 6) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > by) return false;
    return true;
}

// The fixture game lost on its second stage, recorded headless from the
// title in `dir`: its replay's bytes and its result line.
void RecordGame(const std::string& dir, std::string* replay, std::string* line) {
    WriteFile(dir + "/data/res/game/stg0.txt", "2 30\n0 s 500 -125 0 100 e\n1 s 400 -125 0 100 e\n");
    WriteFile(dir + "/data/res/game/stg1.txt", "1 30\n5 s 400 -125 0 100 e\n");
    const GameRun run =
        RunGame(dir, "130 z\n131 -\n145 z\n146 -\n185 z\n186 -\n200 z\n201 -\n215 right\n217 -\n900 z\n901 -\n",
                "--frames 1000");
    *replay = ReadFile(dir + "/data/sd/r" + StateField(run.state, "/table/0/name") + ".qv");
    *line = StateField(run.state, "last_game");
    RemoveAll(dir + "/data/sd");
}

class WindowReplays : public ::testing::TestWithParam<bool> {};

TEST_P(WindowReplays, ACopiedReplayIsListedWithItsFiguresPlaysAndHoldsItsPictureWithTheLampsOnTab) {
    if (!Have("Xvfb") || !Have("xdotool") || (GetParam() && !Have("openbox")))
        GTEST_SKIP() << "Xvfb, xdotool or openbox missing";
    Display x(GetParam());
    ASSERT_TRUE(x.ok());
    const std::string dir = MakeGameFolder("window-replays");
    std::string replay, line;
    RecordGame(dir, &replay, &line);
    ASSERT_FALSE(replay.empty());
    const std::string saves = dir + "/xdg/lun-tavo";
    WriteFile(saves + "/replays/from a friend.qv", replay);

    const pid_t game = Spawn({LT_GAME_EXE, "--window", "--data", dir, "--state", dir + "/state.json"},
                             {"DISPLAY=" + x.name(), "SDL_AUDIODRIVER=dummy", "XDG_DATA_HOME=" + dir + "/xdg",
                              "XDG_CONFIG_HOME=" + dir + "/config", "XDG_RUNTIME_DIR=" + dir + "/run", "HOME=" + dir});
    Window window = 0;
    ASSERT_TRUE(WaitFor([&] {
        window = Window(strtoul(x.Tool({"search", "--onlyvisible", "--name", "^Lun Tavo$"}).c_str(), nullptr, 10));
        return window != 0;
    }));
    x.Tool({"windowfocus", "--sync", std::to_string(window)});
    x.Find(window);
    auto scene = [&] { return StateField(ReadFile(dir + "/state.json"), "scene"); };

    // Title, its menu, Replays (the second item), then the list page: its
    // chosen row is a band over the backdrop.
    ASSERT_TRUE(WaitFor([&] { return x.At(300, 420) == kPrompt; })) << "no title";
    ASSERT_TRUE(x.Press("z", [&] { return x.At(300, 200) == kPanel; })) << "no menu";
    ASSERT_TRUE(x.Press("Down", [&] { return x.At(226, 197) == kMenuCursor; })) << "no cursor on Replays";
    ASSERT_TRUE(x.Press("z", [&] { return scene() == "replays"; })) << scene();
    ASSERT_TRUE(x.Press("Right", [&] { return !Near(x.At(300, 131), x.At(300, 300), 12); })) << "no list";
    // Its figures, from one unseen run, kept in the index.
    ASSERT_TRUE(WaitFor([&] { return ReadFile(saves + "/replays.idx").find(line) != std::string::npos; })) << line;

    // Z plays it; Space holds the picture under a pause mark.
    ASSERT_TRUE(x.Press("z", [&] {
        const std::string state = ReadFile(dir + "/state.json");
        return StateField(state, "scene") != "replays" && StateField(state, "playing_back") == "true";
    })) << scene();
    // The picture stands still under the timeline.
    auto still = [&] {
        const std::vector<uint32_t> a = x.Picture();
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        return !a.empty() && a == x.Picture() && !Near(x.At(320, 468), x.At(320, 440), 2);
    };
    ASSERT_TRUE(x.Press("space", still)) << "the picture does not stand";
    const std::vector<uint32_t> held = x.Picture();
    // Tab lights the input display in the top left corner, over the same
    // picture: every pixel away from the lamps is as it was.
    const int lamp_x = 34 * x.w / 640, lamp_y = 50 * x.h / 480;
    auto lamps = [&] { return x.Picture().at(size_t(lamp_y * x.w + lamp_x)) != held[size_t(lamp_y * x.w + lamp_x)]; };
    ASSERT_TRUE(x.Press("Tab", lamps)) << "no lamps";
    const std::vector<uint32_t> lit = x.Picture();
    ASSERT_EQ(lit.size(), held.size());
    int changed_away = 0;
    for (int y = 0; y < x.h; ++y)
        for (int px = 0; px < x.w; ++px)
            if ((px * 640 > 110 * x.w || y * 480 > 72 * x.h) && lit[size_t(y * x.w + px)] != held[size_t(y * x.w + px)])
                ++changed_away;
    EXPECT_EQ(changed_away, 0) << "the held picture changed";
    End(game);
    RemoveAll(dir);
}

// `lun-tavo FILE.qv`, as a file manager runs it: the replay plays in a
// window at once (no logo, no menus); a file that is no replay says so in
// one line and ends with status 1.
TEST(WindowReplayFile, AReplayFileGivenOnItsOwnPlaysInAWindowAndANonReplayIsRefused) {
    if (!Have("Xvfb") || !Have("xdotool")) GTEST_SKIP() << "Xvfb or xdotool missing";
    Display x(false);
    ASSERT_TRUE(x.ok());
    const std::string dir = TempDir("window-open");
    const std::vector<std::string> env = {"DISPLAY=" + x.name(),
                                          "SDL_AUDIODRIVER=dummy",
                                          "XDG_DATA_HOME=" + dir + "/xdg",
                                          "XDG_CONFIG_HOME=" + dir + "/config",
                                          "XDG_RUNTIME_DIR=" + dir + "/run",
                                          "HOME=" + dir};
    WriteFile(dir + "/a friend's game.qv", ReadFile(std::string(LT_SOURCE_DIR) + "/tests/data/full-game.qv"));
    const pid_t game =
        Spawn({LT_GAME_EXE, "--data", LT_BUILD_DIR, "--state", dir + "/state.json", dir + "/a friend's game.qv"}, env);
    const auto state = [&] { return ReadFile(dir + "/state.json"); };
    EXPECT_TRUE(WaitFor([&] { return StateField(state(), "playing_back") == "true"; })) << state();
    EXPECT_NE(StateField(state(), "scene"), "logo");
    const std::string windows = x.Tool({"search", "--onlyvisible", "--name", "^Lun Tavo$"});
    EXPECT_FALSE(windows.empty());
    End(game);

    WriteFile(dir + "/notes.qv", "not a replay");
    std::string err;
    EXPECT_EQ(fixtures::Run({LT_GAME_EXE, "--data", LT_BUILD_DIR, dir + "/notes.qv"}, nullptr, &err, {"", env}), 1);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("notes.qv"), std::string::npos) << err;
    EXPECT_EQ(ReadFile(dir + "/notes.qv"), "not a replay");
    RemoveAll(dir);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutAWindowManager, WindowReplays, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "WindowManager" : "BareServer"; });

}  // namespace
