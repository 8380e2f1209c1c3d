// Practice in a real window (Xvfb) with a pad alone: SDL's virtual joystick,
// so the game runs in a child of this test, whose second thread plays the
// pad and follows the --state report.
#include <gtest/gtest.h>
#include <SDL.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/app.h"
#include "game_folder.h"

namespace {

using namespace fixtures;
using Clock = std::chrono::steady_clock;

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool HaveXvfb() {
    std::istringstream dirs(getenv("PATH") ? getenv("PATH") : "");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && access((dir + "/Xvfb").c_str(), X_OK) == 0) return true;
    return false;
}

// An X server of its own for the test, gone with it.
class XServer {
public:
    XServer() : number_(400 + getpid() % 500) {
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            const std::string display = ":" + std::to_string(number_);
            freopen("/dev/null", "w", stderr);
            execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp", nullptr);
            _exit(127);
        }
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number_);
        const auto end = Clock::now() + std::chrono::seconds(30);
        struct stat st {};
        while (stat(socket.c_str(), &st) != 0 && Clock::now() < end) Sleep(20);
        ok_ = stat(socket.c_str(), &st) == 0;
    }
    ~XServer() {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    bool ok() const { return ok_; }
    std::string name() const { return ":" + std::to_string(number_); }

private:
    int number_;
    pid_t pid_ = -1;
    bool ok_ = false;
};

// The virtual pad as SDL's game controller numbers its buttons.
enum PadButton { kA = 0, kBack = 4, kStart = 6, kDpadUp = 11, kDpadDown = 12 };

// The pad's player, on the game's second thread: presses a button until the
// --state report shows what it does, and writes down what it saw.
class PadPlayer {
public:
    PadPlayer(std::string state, std::string log) : state_(std::move(state)), log_(std::move(log)) {}

    std::string Report() const { return ReadFile(state_); }
    std::string Scene() const { return StateField(Report(), "scene"); }
    void Note(const std::string& what) { std::ofstream(log_, std::ios::app) << what << "\n"; }
    template <typename F>
    bool WaitFor(F seen, int seconds = 90) {
        const auto end = Clock::now() + std::chrono::seconds(seconds);
        while (!seen())
            if (Clock::now() > end)
                return false;
            else
                Sleep(20);
        return true;
    }
    bool Attach() {
        index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
        if (index_ < 0) return false;
        stick_ = SDL_JoystickOpen(index_);
        return stick_ != nullptr;
    }
    // Held for a few frames, then let go for a few.
    void Tap(int button) {
        SDL_JoystickSetVirtualButton(stick_, button, SDL_PRESSED);
        Sleep(160);
        SDL_JoystickSetVirtualButton(stick_, button, SDL_RELEASED);
        Sleep(160);
    }
    // Taps until `seen`, at most a few times.
    template <typename F>
    bool TapUntil(int button, F seen) {
        for (int i = 0; i < 8; ++i) {
            Tap(button);
            if (WaitFor(seen, 3)) return true;
        }
        return false;
    }

private:
    std::string state_, log_;
    int index_ = -1;
    SDL_Joystick* stick_ = nullptr;
};

void PlayWithThePad(PadPlayer* p) {
    auto scene_is = [p](const char* s) { return [p, s] { return p->Scene() == s; }; };
    if (!p->WaitFor(scene_is("title"))) return p->Note("no title");
    if (!p->Attach()) return p->Note("no pad");
    p->Note("title");
    // The prompt, then the menu: up twice from the first row is practice.
    Sleep(1500);
    p->Tap(kA);
    Sleep(800);
    p->Tap(kDpadUp);
    p->Tap(kDpadUp);
    if (!p->TapUntil(kA, scene_is("practice"))) return p->Note("no practice screen");
    p->Note("practice");
    if (!p->TapUntil(kA, scene_is("game"))) return p->Note("no game");
    p->Note(StateField(p->Report(), "practice") == R"({"stage":0})" ? "stage 1 alone" : "not practice");
    // Back starts the stage again: the report says so at once.
    if (!p->TapUntil(kBack, [p] { return StateField(p->Report(), "/practice/again") == "1"; }))
        return p->Note("no retry");
    p->Note("retry");
    if (!p->TapUntil(kStart, scene_is("pause"))) return p->Note("no pause");
    p->Note("pause");
    if (!p->TapUntil(kStart, scene_is("game"))) return p->Note("no resume");
    p->Note("resume");
    // Quit from the pause menu: its third item.
    if (!p->TapUntil(kStart, scene_is("pause"))) return p->Note("no pause again");
    p->Tap(kDpadDown);
    p->Tap(kDpadDown);
    p->Note("quit");  // the game ends on this press, this thread with it
    p->Tap(kA);
}

TEST(WindowPractice, StagePracticeFromTheMenusWithAPadAloneRetryAndPause) {
    if (!HaveXvfb()) GTEST_SKIP() << "Xvfb missing";
    XServer x;
    ASSERT_TRUE(x.ok());
    const std::string dir = TempDir("window_practice");
    const std::string state = dir + "/state.json", log = dir + "/seen.txt";
    const pid_t game = fork();
    if (game == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        setenv("DISPLAY", x.name().c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        if (chdir(LT_BUILD_DIR) != 0) _exit(3);
        app::Options& o = app::g_options;
        o.windowed = true;
        o.save_dir = dir + "/save";
        o.settings_path = dir + "/settings";
        o.state_path = state;
        static PadPlayer player(state, log);
        std::thread([] { PlayWithThePad(&player); }).detach();
        app::RunDispatcher();
    }
    int status = -1;
    const auto end = Clock::now() + std::chrono::seconds(240);
    while (waitpid(game, &status, WNOHANG) == 0 && Clock::now() < end) Sleep(50);
    if (Clock::now() >= end) {
        kill(game, SIGKILL);
        waitpid(game, &status, 0);
    }
    EXPECT_EQ(ReadFile(log), "title\npractice\nstage 1 alone\nretry\npause\nresume\nquit\n");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(StateField(ReadFile(state), "exit"), "quit");
}

}  // namespace
