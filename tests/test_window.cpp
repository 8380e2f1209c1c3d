// The real window under a virtual X display, driven by synthetic key presses:
// it reaches the title menu, quits through the pause menu with status 0, and
// shows the same picture as the headless program at the same frame.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "game_folder.h"
#include "media/codec.h"

namespace {

using namespace fixtures;

bool Have(const char* tool) { return Run(std::string("command -v ") + tool) == 0; }

void Key(const std::string& display, const char* key) {
    std::string x = "DISPLAY=" + display + " xdotool ";
    Run(x + "keydown " + key);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    Run(x + "keyup " + key);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

TEST(Window, ReachesTheMenuAndQuitsThroughThePauseMenu) {
    if (!Have("Xvfb") || !Have("xdotool")) GTEST_SKIP() << "Xvfb or xdotool missing";
    std::string dir = MakeGameFolder("window");
    const std::string display = ":" + std::to_string(90 + getpid() % 800);
    pid_t xvfb = fork();
    if (xvfb == 0) {
        execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp", (char*)nullptr);
        _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    pid_t game = fork();
    if (game == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string state = dir + "/state.json", shot = "150:" + dir + "/window.png";
        execl(LT_GAME_EXE, LT_GAME_EXE, "--data", dir.c_str(), "--state", state.c_str(), "--shot", shot.c_str(),
              (char*)nullptr);
        _exit(127);
    }
    // Wait for the window, give it the focus, and let the logo and the
    // title's fade-in pass (130 frames of 31 ms).
    std::string id;
    for (int i = 0; i < 50 && id.empty(); ++i) {
        fixtures::Run("DISPLAY=" + display + " xdotool search --name 'Lun Tavo'", &id);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_FALSE(id.empty());
    id = id.substr(0, id.find('\n'));
    fixtures::Run("DISPLAY=" + display + " xdotool windowfocus " + id);
    std::this_thread::sleep_for(std::chrono::milliseconds(6000));
    Key(display, "z");       // the menu opens
    Key(display, "Escape");  // pause
    Key(display, "Up");      // the cursor wraps to quit
    Key(display, "z");
    int status = -1;
    for (int i = 0; i < 100; ++i) {
        if (waitpid(game, &status, WNOHANG) == game) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        status = -1;
    }
    if (status == -1) kill(game, SIGKILL);
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::string state = ReadFile(dir + "/state.json");
    EXPECT_EQ(StateField(state, "exit"), "quit");
    EXPECT_GT(std::stoi(StateField(state, "frame")), 150);
    // The same frame, headless.
    GameRun headless = RunGame(dir, "", "--frames 160 --shot 150:" + dir + "/headless.png");
    media::Pixels window, same;
    ASSERT_TRUE(media::DecodeImage(ReadFile(dir + "/window.png"), &window));
    ASSERT_TRUE(media::DecodeImage(ReadFile(dir + "/headless.png"), &same));
    EXPECT_EQ(window.w, 640);
    EXPECT_TRUE(window.rgba == same.rgba);
}

}  // namespace
