// Replays in a real window, as a player meets them: a replay copied into the
// save folder's replays/ is on the replays screen's list with its figures and
// plays; Space holds its picture; Tab shows the buttons as lamps. In a real X
// server (Xvfb), keys through xdotool, the screen read back from the display.
#include "fixtures_window.h"

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "game_folder.h"

namespace {

using namespace fixtures;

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
    Desk desk(800, 600, GetParam(), "window-replays-desk");
    XServer& x = desk.x;
    ASSERT_TRUE(x.ok()) << x.problem();
    const std::string dir = MakeGameFolder("window-replays");
    std::string replay, line;
    RecordGame(dir, &replay, &line);
    ASSERT_FALSE(replay.empty());
    const std::string saves = desk.Saves();
    WriteFile(saves + "/replays/from a friend.qv", replay);

    const pid_t game = desk.Start({"--window", "--data", dir, "--state", dir + "/state.json"});
    Window window = 0;
    ASSERT_TRUE(WaitFor([&] { return (window = x.FindGame()) != 0; }, kStartSeconds)) << "no window";
    x.Tool("windowfocus --sync " + std::to_string(window));
    const Rect r = x.Inside(window);
    auto at = [&](int px, int py) { return PictureAt(x, r, px, py); };
    auto scene = [&] { return StateField(ReadFile(dir + "/state.json"), "scene"); };

    // Title, its menu, Replays (the second item), then the list page: its
    // chosen row is a band over the backdrop.
    ASSERT_TRUE(Await(
        "the title's prompt", [&] { return at(300, 420) == kPrompt; }, scene, kStartSeconds));
    ASSERT_TRUE(x.Press("z", [&] { return at(300, 200) == kPanel; })) << "no menu";
    ASSERT_TRUE(x.Press("Down", [&] { return at(226, 197) == kMenuCursor; })) << "no cursor on Replays";
    ASSERT_TRUE(x.Press("z", [&] { return scene() == "replays"; })) << scene();
    ASSERT_TRUE(x.Press("Right", [&] { return !Near(at(300, 131), at(300, 300), 12); })) << "no list";
    // Its figures, from one unseen run, kept in the index.
    ASSERT_TRUE(Await(
        "the replay's figures in the index",
        [&] { return ReadFile(saves + "/replays.idx").find(line) != std::string::npos; },
        [&] { return ReadFile(saves + "/replays.idx"); }))
        << line;

    // Z plays it; Space holds the picture under a pause mark.
    ASSERT_TRUE(x.Press("z", [&] {
        const std::string state = ReadFile(dir + "/state.json");
        return StateField(state, "scene") != "replays" && StateField(state, "playing_back") == "true";
    })) << scene();
    // The picture stands still under the timeline.
    auto still = [&] {
        const std::vector<uint32_t> a = x.Area(r);
        Sleep(150);
        return !a.empty() && a == x.Area(r) && !Near(at(320, 468), at(320, 440), 2);
    };
    ASSERT_TRUE(x.Press("space", still)) << "the picture does not stand";
    const std::vector<uint32_t> held = x.Area(r);
    // Tab lights the input display in the top left corner, over the same
    // picture: every pixel away from the lamps is as it was.
    const size_t lamp = size_t((50 * r.h / 480) * r.w + 34 * r.w / 640);
    auto lamps = [&] {
        const std::vector<uint32_t> now = x.Area(r);
        return now.size() == held.size() && now[lamp] != held[lamp];
    };
    ASSERT_TRUE(x.Press("Tab", lamps)) << "no lamps";
    const std::vector<uint32_t> lit = x.Area(r);
    ASSERT_EQ(lit.size(), held.size());
    int changed_away = 0;
    for (int y = 0; y < r.h; ++y)
        for (int px = 0; px < r.w; ++px)
            if ((px * 640 > 110 * r.w || y * 480 > 72 * r.h) && lit[size_t(y * r.w + px)] != held[size_t(y * r.w + px)])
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
    Desk desk(800, 600, false, "window-open-desk");
    XServer& x = desk.x;
    ASSERT_TRUE(x.ok()) << x.problem();
    const std::string dir = TempDir("window-open");
    WriteFile(dir + "/a friend's game.qv", ReadFile(std::string(LT_SOURCE_DIR) + "/tests/data/full-game.qv"));
    const pid_t game =
        desk.Start({"--data", LT_BUILD_DIR, "--state", dir + "/state.json", dir + "/a friend's game.qv"});
    const auto state = [&] { return ReadFile(dir + "/state.json"); };
    EXPECT_TRUE(Await(
        "the replay playing", [&] { return StateField(state(), "playing_back") == "true"; }, state, kStartSeconds));
    EXPECT_NE(StateField(state(), "scene"), "logo");
    EXPECT_TRUE(Await(
        "the game's window", [&] { return x.FindGame() != 0; }, [] { return "none"; }));
    End(game);

    WriteFile(dir + "/notes.qv", "not a replay");
    std::string err;
    EXPECT_EQ(desk.Run({"--data", LT_BUILD_DIR, dir + "/notes.qv"}, &err), 1);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("notes.qv"), std::string::npos) << err;
    EXPECT_EQ(ReadFile(dir + "/notes.qv"), "not a replay");
    RemoveAll(dir);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutAWindowManager, WindowReplays, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "WindowManager" : "BareServer"; });

}  // namespace
