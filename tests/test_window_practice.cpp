// Practice in a real window (Xvfb) with a pad alone: SDL's virtual joystick,
// so the game runs in a child of this test, whose second thread plays the
// pad and follows the --state report.
#include "fixtures_window.h"
// After the X fixture's headers, whose macros it undoes.
#include <SDL.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "app/app.h"
#include "game_folder.h"

namespace {

using namespace fixtures;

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
    if (!WaitFor(scene_is("title"), kStartSeconds)) return p->Note("no title: " + p->Scene());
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

class WindowPractice : public ::testing::TestWithParam<bool> {};

TEST_P(WindowPractice, StagePracticeFromTheMenusWithAPadAloneRetryAndPause) {
    if (!Have("Xvfb") || (GetParam() && !Have("openbox"))) GTEST_SKIP() << "Xvfb or openbox missing";
    Desk desk(800, 600, GetParam(), "window-practice-desk");
    ASSERT_TRUE(desk.x.ok()) << desk.x.problem();
    const std::string dir = TempDir("window_practice");
    const std::string state = dir + "/state.json", log = dir + "/seen.txt";
    const pid_t game = fork();
    if (game == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The desk's display and folders: the game finds its settings, save
        // folder and lock there, as a player's game does in theirs.
        desk.Enter();
        if (chdir(LT_BUILD_DIR) != 0) _exit(3);
        app::Options& o = app::g_options;
        o.windowed = true;
        o.state_path = state;
        o.save_dir = app::SaveFolder(o);  // as the program finds it
        if (o.save_dir != desk.Saves()) _exit(4);
        static PadPlayer player(state, log);
        std::thread([] { PlayWithThePad(&player); }).detach();
        app::RunDispatcher();
    }
    int status = -1;
    const bool ended = WaitFor([&] { return waitpid(game, &status, WNOHANG) == game; }, 240);
    if (!ended) End(game);
    EXPECT_EQ(ReadFile(log), "title\npractice\nstage 1 alone\nretry\npause\nresume\nquit\n");
    EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(StateField(ReadFile(state), "exit"), "quit");
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutAWindowManager, WindowPractice, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "WindowManager" : "BareServer"; });

}  // namespace
