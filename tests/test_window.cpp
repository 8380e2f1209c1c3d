// The real window in a real X server (Xvfb), with a window manager and
// without one, looked at the way a player sees it: root-window captures of
// the display, key presses through xdotool, and a virtual joystick.
#include "fixtures_window.h"
// After the X fixture's headers, whose macros it undoes.
#include <SDL.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <sstream>
#include <vector>

#include "core/sheets.h"
#include "game_folder.h"
#include "media/codec.h"
#include "media/media.h"

namespace {

using namespace fixtures;
using std::chrono::milliseconds;

// The title picture of the tests: four quadrants in four colours, so that
// where each lands on the display shows the picture's place and size.
constexpr uint32_t kQuadrant[4] = {0xC03020, 0x20C040, 0x3040D0, 0xE0D030};  // TL, TR, BL, BR

constexpr Rect kChecks = {32, 32, 96, 48};  // in the top left quadrant, away from its centre

std::string QuadrantFolder(const std::string& tag) {
    std::string dir = MakeGameFolder(tag);
    Picture title(640, 480, kQuadrant[0]);
    title.Fill(320, 0, 320, 240, kQuadrant[1]);
    title.Fill(0, 240, 320, 240, kQuadrant[2]);
    title.Fill(320, 240, 320, 240, kQuadrant[3]);
    // A one-pixel checkerboard of black and white, for the sharpness of scaling.
    for (int y = kChecks.y; y < kChecks.y + kChecks.h; ++y)
        for (int x = kChecks.x; x < kChecks.x + kChecks.w; ++x) title.Fill(x, y, 1, 1, (x + y) % 2 ? 0xFFFFFF : 0);
    WritePicture(dir + "/data/res/title/title.jpg", title);
    return dir;
}

// The pause menu as the game draws it from a pause sheet (the fixture's or
// the built game's), looked for on the picture shown at `r`: its heading at
// (125.5, 90) and items at (278, 245), its cursor at (232, 249 + 58 per item).
constexpr int kPauseQuit = 2;
class PauseLook {
public:
    explicit PauseLook(const std::string& sheet) { media::DecodeImage(ReadFile(sheet), &sheet_); }
    bool Open(XServer& x, Rect r) const {
        int seen = 0;
        return Shows(x, r, core::sheets::kPauseHeading, 125, 90, &seen) &&
               Shows(x, r, core::sheets::kPauseItems, 278, 245, &seen) && seen > 0;
    }
    bool CursorOn(XServer& x, Rect r, int item) const {
        int seen = 0;
        return Shows(x, r, core::sheets::kPauseCursor, 232, 249 + 58 * item, &seen) && seen > 0;
    }

private:
    uint32_t At(int x, int y) const {
        const uint8_t* p = sheet_.rgba.data() + (size_t(y) * size_t(sheet_.w) + size_t(x)) * 4;
        return p[3] == 255 ? (uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]) : 0xFF00FF;
    }
    // The piece's opaque points that stand in a flat run of their colour (so
    // a half-pixel place or a filter leaves them as they are) match.
    bool Shows(XServer& x, Rect r, core::sheets::Piece piece, int dx, int dy, int* seen) const {
        if (sheet_.w == 0) return false;
        for (int py = 2; py < piece.h - 2; py += 5)
            for (int px = 2; px < piece.w - 2; px += 5) {
                const uint32_t want = At(piece.x + px, piece.y + py);
                if (want == 0xFF00FF || want != At(piece.x + px - 2, piece.y + py) ||
                    want != At(piece.x + px + 2, piece.y + py) || want != At(piece.x + px, piece.y + py - 2) ||
                    want != At(piece.x + px, piece.y + py + 2))
                    continue;
                if (!Near(PictureAt(x, r, dx + px, dy + py), want)) return false;
                ++*seen;
            }
        return true;
    }
    media::Pixels sheet_;
};

// The game in its own process, in window mode on the test's X server.
struct WindowGame {
    std::string dir, saves;
    pid_t pid = -1;
    Window window = 0;

    WindowGame(Desk& desk, const std::string& tag, const std::vector<std::string>& options) {
        XServer& x = desk.x;
        dir = QuadrantFolder(tag);
        saves = desk.Saves();
        pid = desk.Start(Join({"--data", dir, "--state", dir + "/state.json"}, options));
        WaitFor([&] { return (window = Window(strtoul(x.Tool(kFindGames).c_str(), nullptr, 10))); }, kStartSeconds);
        if (window) x.Tool("windowfocus " + std::to_string(window));
    }
    // Quits through the pause menu, its picture shown at `picture`; the exit
    // status, -1 when a step is never seen.
    int Quit(XServer& x, Rect picture) {
        x.Tool("windowfocus " + std::to_string(window));
        const PauseLook pause(dir + "/data/res/pause/pause.png");
        int status = -1;
        const bool ended = x.Press("Escape", [&] { return pause.Open(x, picture); }) &&
                           x.Press("Up", [&] { return pause.CursorOn(x, picture, kPauseQuit); }) &&  // it wraps
                           x.Press("z", [&] { return waitpid(pid, &status, WNOHANG) == pid; });
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return -1;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ~WindowGame() {
        if (waitpid(pid, nullptr, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        RemoveAll(dir);
    }
};

// Waits until the picture shows at `r` (display coordinates): the centre of
// each quadrant in its colour, its edge pixels its own, and, where `r` lies
// inside the game's `area` (the window's inside, the screen), black bars just
// outside it.
::testing::AssertionResult ShowsPicture(XServer& x, Rect r, const std::string& what, Rect area = {},
                                        int seconds = kSeenSeconds) {
    const int px[4] = {r.x + r.w / 4, r.x + 3 * r.w / 4, r.x + r.w / 4, r.x + 3 * r.w / 4};
    const int py[4] = {r.y + r.h / 4, r.y + r.h / 4, r.y + 3 * r.h / 4, r.y + 3 * r.h / 4};
    std::string seen;
    const bool shown = WaitFor(
        [&] {
            seen.clear();
            bool all = true;
            for (int q = 0; q < 4; ++q) {
                uint32_t p = x.Pixel(px[q], py[q]);
                all = all && p == kQuadrant[q];
                char b[32];
                snprintf(b, sizeof b, " (%d,%d)=%06x", px[q], py[q], p);
                seen += b;
            }
            // The picture's own corners are inside it.
            // Within a pixel: the picture's edge pixels are its own, just outside
            // is the black bar.
            all = all && Near(x.Pixel(r.x, py[2]), kQuadrant[2]) && Near(x.Pixel(px[1], r.y), kQuadrant[1]) &&
                  Near(x.Pixel(r.x + r.w - 1, r.y + r.h - 1), kQuadrant[3]);
            if (area.w && r.x > area.x) all = all && x.Pixel(r.x - 1, py[2]) == 0;
            if (area.w && r.y > area.y) all = all && x.Pixel(px[1], r.y - 1) == 0;
            return all;
        },
        seconds);
    if (shown) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << ": the picture is not at " << r.x << "," << r.y << " " << r.w << "x"
                                         << r.h << " after " << seconds << " s;" << seen;
}

class OnScreen : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (!Have("Xvfb") || !Have("xdotool") || (GetParam() && !Have("openbox")))
            GTEST_SKIP() << "Xvfb, xdotool or openbox missing";
    }
};

// The window's inside once it has the size asked for and has stayed where it
// is for a quarter of a second: without a window manager the game sizes its
// window first and places it after, so a size alone is not yet a place.
::testing::AssertionResult Settled(XServer& x, Window w, int width, int height, Rect* inside) {
    Rect last{-1, -1, 0, 0};
    auto since = std::chrono::steady_clock::now();
    return Await(
        "the window at " + std::to_string(width) + "x" + std::to_string(height) + ", settled",
        [&] {
            const Rect now = x.Inside(w);
            const auto t = std::chrono::steady_clock::now();
            if (now.x != last.x || now.y != last.y || now.w != last.w || now.h != last.h) since = t;
            last = now;
            *inside = now;
            return now.w == width && now.h == height && t - since >= milliseconds(250);
        },
        [&] {
            return std::to_string(last.x) + "," + std::to_string(last.y) + " " + std::to_string(last.w) + "x" +
                   std::to_string(last.h);
        });
}

TEST_P(OnScreen, FullScreenShowsThePictureTwiceAsLargeAndAltEnterComesBack) {
    Desk desk(1280, 960, GetParam(), "fullscreen-desk");
    XServer& x = desk.x;
    ASSERT_TRUE(x.ok()) << x.problem();
    WindowGame game(desk, "fullscreen", {});
    ASSERT_NE(game.window, 0u);
    EXPECT_TRUE(ShowsPicture(x, {0, 0, 1280, 960}, "full screen", {}, kStartSeconds));
    // To a window: the picture 1:1 in it.
    Rect inside{};
    EXPECT_TRUE(x.Press("alt+Return", [&] { return x.Inside(game.window).w == 640; }));
    EXPECT_TRUE(Settled(x, game.window, 640, 480, &inside));
    EXPECT_TRUE(ShowsPicture(x, inside, "in a window"));
    EXPECT_TRUE(x.Press("alt+Return", [&] { return x.Inside(game.window).w == 1280; }));  // and back
    EXPECT_TRUE(ShowsPicture(x, {0, 0, 1280, 960}, "full screen again"));

    // F12: the frame as a PNG among the player's records; the single-instance
    // lock sits beside them while the game runs.
    const std::string shots = game.saves + "/screenshots";
    std::string listing;
    // Listed once the game has written it whole, under its own name (the
    // temporary it is written in first sits beside it for a moment).
    auto written = [&] {
        media::Pixels seen;
        listing.clear();
        std::error_code ec;
        for (const auto& f : std::filesystem::directory_iterator(shots, ec))
            if (f.path().extension() == ".png") listing += f.path().filename().string() + "\n";
        return !listing.empty() &&
               media::DecodeImage(ReadFile(shots + "/" + listing.substr(0, listing.find('\n'))), &seen);
    };
    ASSERT_TRUE(x.Press("F12", written)) << shots;
    media::Pixels png;
    ASSERT_TRUE(media::DecodeImage(ReadFile(shots + "/" + listing.substr(0, listing.find('\n'))), &png));
    ASSERT_EQ(png.w, 640);
    ASSERT_EQ(png.h, 480);
    auto at = [&](int px, int py) {
        const uint8_t* p = png.rgba.data() + (size_t(py) * 640 + size_t(px)) * 4;
        return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    };
    // The title's prompt (rows 400 to 439) blinks: the rest of the frame stands still.
    for (int py = 2; py < 480; py += 53)
        for (int px = 3; px < 640; px += 71)
            if (py < 398 || py > 441) { EXPECT_EQ(at(px, py), x.Pixel(2 * px, 2 * py)) << px << "," << py; }
    EXPECT_EQ(access((game.saves + "/lun-tavo.lock").c_str(), F_OK), 0);

    EXPECT_EQ(game.Quit(x, {0, 0, 1280, 960}), 0);
    EXPECT_EQ(StateField(ReadFile(game.dir + "/state.json"), "exit"), "quit");
    // The lock goes at exit, and nothing was written under the game folder.
    EXPECT_NE(access((game.saves + "/lun-tavo.lock").c_str(), F_OK), 0);
    EXPECT_NE(access((game.dir + "/data/sd").c_str(), F_OK), 0);
}

TEST_P(OnScreen, ResizedWindowsShowTheWholePictureLetterboxed) {
    Desk desk(1280, 960, GetParam(), "resized-desk");
    XServer& x = desk.x;
    ASSERT_TRUE(x.ok()) << x.problem();
    // Filling: the largest 4:3 rectangle, whatever the size.
    {
        WindowGame game(desk, "filled", {"--window"});
        ASSERT_NE(game.window, 0u);
        x.Tool("windowmove " + std::to_string(game.window) + " 0 0");  // the largest size stays on the screen
        struct Case {
            int w, h;
            Rect picture;
        };
        Rect r{};
        for (Case c : {Case{1000, 800, {0, 25, 1000, 750}}, Case{400, 300, {0, 0, 400, 300}},
                       Case{1200, 600, {200, 0, 800, 600}}}) {
            x.Tool("windowsize " + std::to_string(game.window) + " " + std::to_string(c.w) + " " + std::to_string(c.h));
            Rect inside{};
            ASSERT_TRUE(Settled(x, game.window, c.w, c.h, &inside));
            r = {inside.x + c.picture.x, inside.y + c.picture.y, c.picture.w, c.picture.h};
            EXPECT_TRUE(ShowsPicture(x, r, "filled " + std::to_string(c.w) + " x " + std::to_string(c.h), inside));
        }
        EXPECT_EQ(game.Quit(x, r), 0);
    }
    // Whole multiples only (the setting, here from the command line): today's rule.
    WindowGame game(desk, "resized", {"--window", "--scale", "whole"});
    ASSERT_NE(game.window, 0u);
    EXPECT_TRUE(ShowsPicture(x, x.Inside(game.window), "640 x 480", {}, kStartSeconds));
    struct Case {
        int w, h;
        Rect picture;
    };
    Rect r{};
    // Larger: the largest integer multiple, centred, black around it.
    // Smaller: the largest fit, scaled down. Either way the whole picture.
    for (Case c : {Case{1000, 800, {180, 160, 640, 480}}, Case{400, 300, {0, 0, 400, 300}},
                   Case{1200, 600, {280, 60, 640, 480}}}) {
        x.Tool("windowsize " + std::to_string(game.window) + " " + std::to_string(c.w) + " " + std::to_string(c.h));
        Rect inside{};
        ASSERT_TRUE(Settled(x, game.window, c.w, c.h, &inside));
        r = {inside.x + c.picture.x, inside.y + c.picture.y, c.picture.w, c.picture.h};
        EXPECT_TRUE(ShowsPicture(x, r, std::to_string(c.w) + " x " + std::to_string(c.h)));
        if (c.picture.x > 0) { EXPECT_EQ(x.Pixel(inside.x + 2, inside.y + c.h / 2), 0u) << "the bar"; }
    }
    EXPECT_EQ(game.Quit(x, r), 0);
}

// Full screen on common screens: the largest centred 4:3 rectangle, black bars
// around, and at a scale that is not whole the checkerboard's seams blur over
// one output pixel at most.
TEST_P(OnScreen, FullScreenFillsTheLargest4By3RectangleSharply) {
    struct Case {
        int w, h;
        Rect picture;
    };
    for (Case c : {Case{1366, 768, {171, 0, 1024, 768}}, Case{1600, 900, {200, 0, 1200, 900}},
                   Case{1920, 1080, {240, 0, 1440, 1080}}, Case{1280, 1024, {0, 32, 1280, 960}}}) {
        const std::string size = std::to_string(c.w) + " x " + std::to_string(c.h);
        Desk desk(c.w, c.h, GetParam(), "fill-desk");
        XServer& x = desk.x;
        ASSERT_TRUE(x.ok()) << x.problem();
        WindowGame game(desk, "fill", {});
        ASSERT_NE(game.window, 0u);
        EXPECT_TRUE(ShowsPicture(x, c.picture, size, {0, 0, c.w, c.h}, kStartSeconds));
        // The checkerboard's seams, across and down: between two pure
        // (black or white) pixels there is at most one blended one, and a
        // blended row (a seam across) is never followed by another.
        const double scale = c.picture.w / 640.0;
        const int x0 = c.picture.x + int(kChecks.x * scale) + 2, w = int(kChecks.w * scale) - 4;
        const int y0 = c.picture.y + int(kChecks.y * scale) + 2, h = int(kChecks.h * scale) - 4;
        auto pure = [](uint32_t p) {
            const int g = int((p >> 8) & 255);
            return g < 64 || g > 191;  // within a quarter of black or white
        };
        int seam_rows = 0, pure_rows = 0;
        bool last_row_seam = false;
        for (int y = y0; y < y0 + h; ++y) {
            const std::vector<uint32_t> row = x.Row(x0, y, w);
            ASSERT_EQ(int(row.size()), w);
            const int blended = int(std::count_if(row.begin(), row.end(), [&](uint32_t p) { return !pure(p); }));
            const bool seam = blended * 2 > w;
            ASSERT_FALSE(seam && last_row_seam) << size << ": two blended rows running at " << y;
            last_row_seam = seam;
            seam_rows += seam;
            if (seam) continue;
            ++pure_rows;
            int run = 0;
            for (uint32_t p : row) {
                run = pure(p) ? 0 : run + 1;
                if (run > 1) {
                    std::string dump;
                    for (uint32_t q : row) dump += " " + std::to_string((q >> 8) & 255);
                    FAIL() << size << " row " << y << ":" << dump;
                }
            }
        }
        EXPECT_GT(pure_rows, seam_rows) << size;  // mostly sharp, not a grey blur
        EXPECT_EQ(game.Quit(x, c.picture), 0) << size;
    }
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutAWindowManager, OnScreen, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "WindowManager" : "BareServer"; });

// The title's menu panel (the fixture's colour) at a point of the picture.
bool MenuOpen(XServer& x, const Rect& inside) { return x.Pixel(inside.x + 300, inside.y + 200) == kPanel; }
// The title's prompt (the fixture's colour), which blinks every ten frames.
bool PromptShown(XServer& x, const Rect& inside) { return PictureAt(x, inside, 300, 420) == kPrompt; }
// The title takes Z only on the screen that draws the prompt: after the menu
// closes, its closing animation runs first and lets every key pass.
::testing::AssertionResult TitleTakesKeys(XServer& x, const Rect& inside) {
    return Await(
        "the title's prompt", [&] { return PromptShown(x, inside); },
        [&] {
            char b[16];
            snprintf(b, sizeof b, "%06x", PictureAt(x, inside, 300, 420));
            return std::string(b);
        });
}
// The window's inside once it shows the picture 1:1 and stands still.
Rect StartedWindow(XServer& x, Window w) {
    Rect inside{};
    EXPECT_TRUE(Settled(x, w, 640, 480, &inside));
    return inside;
}

// Keys on other layouts: the key labelled Z confirms at the title and X
// cancels, and the key at Z's place still confirms.
TEST(WindowMode, ZAndXWorkWhereTheLayoutPrintsThemAndAtTheirPlaces) {
    if (!Have("Xvfb") || !Have("xdotool") || !Have("setxkbmap")) GTEST_SKIP() << "Xvfb, xdotool or setxkbmap missing";
    struct Case {
        const char* layout;
        const char* at_z_place;
    };
    for (Case c : {Case{"fr", "w"}, Case{"de", "y"}}) {
        Desk desk(800, 600, false, std::string("layout-desk-") + c.layout);
        XServer& x = desk.x;
        ASSERT_TRUE(x.ok()) << x.problem();
        ASSERT_EQ(fixtures::Run({"setxkbmap", "-display", x.name(), c.layout}), 0);
        WindowGame game(desk, std::string("layout-") + c.layout, {"--window"});
        ASSERT_NE(game.window, 0u);
        const Rect inside = StartedWindow(x, game.window);
        ASSERT_TRUE(ShowsPicture(x, inside, c.layout, {}, kStartSeconds));
        auto open = [&] { return MenuOpen(x, inside); };
        auto closed = [&] { return !MenuOpen(x, inside); };
        ASSERT_TRUE(TitleTakesKeys(x, inside)) << c.layout;
        EXPECT_TRUE(x.Press("z", open)) << c.layout << ": the label Z";
        EXPECT_TRUE(x.Press("x", closed)) << c.layout << ": the label X";  // it cancels the menu
        // What the layout prints at Z's place, once the title takes it again.
        ASSERT_TRUE(TitleTakesKeys(x, inside)) << c.layout;
        EXPECT_TRUE(x.Press(c.at_z_place, open)) << c.layout << ": the key at Z's place";
        EXPECT_TRUE(x.Press("x", closed));
        EXPECT_EQ(game.Quit(x, inside), 0);
    }
}

// A key the player's settings give to Z replaces both of Z's own keys.
TEST(WindowMode, AKeyFromTheSettingsFileReplacesTheButtonsOwn) {
    if (!Have("Xvfb") || !Have("xdotool")) GTEST_SKIP() << "Xvfb or xdotool missing";
    Desk desk(800, 600, false, "settings-key-desk");
    XServer& x = desk.x;
    ASSERT_TRUE(x.ok()) << x.problem();
    const std::string settings = TempDir("settings-key") + "/settings";
    WriteFile(settings, R"({"version": 1, "keys": {"z": "Space"}})");
    WindowGame game(desk, "settings-key", {"--window", "--settings", settings});
    ASSERT_NE(game.window, 0u);
    const Rect inside = StartedWindow(x, game.window);
    ASSERT_TRUE(ShowsPicture(x, inside, "start", {}, kStartSeconds));
    ASSERT_TRUE(TitleTakesKeys(x, inside));
    // Z held while the prompt blinks on and off (twenty frames): no menu.
    bool was = PromptShown(x, inside);
    int blinks = 0;
    ASSERT_TRUE(x.Press("z", [&] {
        const bool now = PromptShown(x, inside);
        blinks += now != was;
        was = now;
        return blinks >= 3 || MenuOpen(x, inside);
    }));
    EXPECT_FALSE(MenuOpen(x, inside)) << "Z no longer confirms";
    EXPECT_TRUE(x.Press("space", [&] { return MenuOpen(x, inside); })) << "the key from the settings";
    EXPECT_TRUE(x.Press("x", [&] { return !MenuOpen(x, inside); }));
    // Quit: Escape, Up, then the key that now confirms.
    int status = -1;
    const PauseLook pause(game.dir + "/data/res/pause/pause.png");
    EXPECT_TRUE(x.Press("Escape", [&] { return pause.Open(x, inside); }));
    EXPECT_TRUE(x.Press("Up", [&] { return pause.CursorOn(x, inside, kPauseQuit); }));
    EXPECT_TRUE(x.Press("space", [&] { return waitpid(game.pid, &status, WNOHANG) == game.pid; }));
}

// The settings screen as a player meets it: Z on a key's row asks for the new
// key, and X or Escape (which does not pause there) leaves the question at
// once with the key as it was; a key just given is not pressed again.
TEST(WindowMode, TheSettingsQuestionLetsThePlayerBackOutAndAKeyGivenIsPressedOnce) {
    if (!Have("Xvfb") || !Have("xdotool")) GTEST_SKIP() << "Xvfb or xdotool missing";
    Desk desk(800, 600, false, "settings-back-out-desk");
    XServer& x = desk.x;
    ASSERT_TRUE(x.ok()) << x.problem();
    const std::string settings = TempDir("settings-back-out") + "/settings";
    WindowGame game(desk, "settings-back-out", {"--window", "--settings", settings});
    ASSERT_NE(game.window, 0u);
    // The two screens' backdrops in colours of their own, and the question's
    // line in a third.
    constexpr uint32_t kConfigBack = 0x406080, kSettingsBack = 0x805040, kQuestion = 0x20E0C0;
    WritePicture(game.dir + "/data/res/config/back.jpg", Picture(640, 480, kConfigBack));
    WritePicture(game.dir + "/data/res/settings/back.jpg", Picture(640, 480, kSettingsBack));
    using namespace core::sheets;
    Picture sheet(kSettings.w, kSettings.h, 0xFF00FF);
    sheet.Fill(kSettingsAsk.x, kSettingsAsk.y, kSettingsAsk.w, kSettingsAsk.h, kQuestion);
    WritePicture(game.dir + "/data/res/settings/settings.png", sheet);
    const Rect inside = StartedWindow(x, game.window);
    ASSERT_TRUE(ShowsPicture(x, inside, "start", {}, kStartSeconds));
    ASSERT_TRUE(TitleTakesKeys(x, inside));
    auto at = [&](float px, float py) {
        return x.Pixel(inside.x + int(px * float(inside.w) / 640), inside.y + int(py * float(inside.h) / 480));
    };
    // The question's line stands in the value column of the row it asks for.
    auto asking = [&] {
        for (int y = 60; y < 420; y += 4)
            if (at(420, float(y)) == kQuestion) return true;
        return false;
    };
    // The title's cursor and the settings' rows show nothing this fixture
    // tells apart: those moves are held a few frames, then let go for a few,
    // so that two in a row are two presses.
    auto tap = [&](const char* key) {
        auto after = [](int ms) {
            const auto until = std::chrono::steady_clock::now() + milliseconds(ms);
            return [until] { return std::chrono::steady_clock::now() > until; };
        };
        x.Press(key, after(150));
        WaitFor(after(150));
    };
    ASSERT_TRUE(x.Press("z", [&] { return MenuOpen(x, inside); }));
    tap("Down");
    tap("Down");
    ASSERT_TRUE(x.Press("z", [&] { return at(16, 300) == kConfigBack; })) << "the configuration screen";
    ASSERT_TRUE(x.Press("s", [&] { return at(16, 300) == kSettingsBack; })) << "S opens the settings";
    tap("Down");
    tap("Down");  // the key for Down
    for (const char* back_out : {"x", "Escape"}) {
        EXPECT_TRUE(x.Press("z", asking)) << "Z asks for the key";
        EXPECT_TRUE(x.Press(back_out, [&] { return !asking(); })) << back_out << " leaves the question";
        EXPECT_EQ(at(16, 300), kSettingsBack) << back_out << " keeps the settings screen, unpaused";
    }
    for (int i = 0; i < 4; ++i) tap("Down");  // the key for Z
    EXPECT_TRUE(x.Press("z", asking));
    // Z is now Space: held until the question goes, it asks nothing again.
    EXPECT_TRUE(x.Press("space", [&] { return !asking(); }));
    EXPECT_FALSE(WaitFor(asking, 1)) << "the new key counted as a press";
    ASSERT_TRUE(x.Press("x", [&] { return at(16, 300) == kConfigBack; })) << "X saves and leaves";
    ASSERT_TRUE(x.Press("x", [&] { return at(16, 300) != kConfigBack; })) << "and the configuration screen";
    ASSERT_TRUE(ShowsPicture(x, inside, "the title again"));
    int status = -1;
    const PauseLook pause(game.dir + "/data/res/pause/pause.png");
    EXPECT_TRUE(x.Press("Escape", [&] { return pause.Open(x, inside); }));
    EXPECT_TRUE(x.Press("Up", [&] { return pause.CursorOn(x, inside, kPauseQuit); }));
    EXPECT_TRUE(x.Press("space", [&] { return waitpid(game.pid, &status, WNOHANG) == game.pid; }));
    const std::string saved = ReadFile(settings);
    EXPECT_NE(saved.find("\"z\": \"Space\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"down\": \"\""), std::string::npos) << "the key for Down unchanged: " << saved;
    std::filesystem::remove_all(settings.substr(0, settings.rfind('/')));
}

// The window's class is the desktop entry's id, named there as StartupWMClass,
// and its icon is the installed icon's picture.
TEST(WindowMode, TheWindowClassIsTheDesktopEntrysAndItsIconTheInstalledOne) {
    if (!Have("Xvfb") || !Have("xdotool") || !Have("xprop")) GTEST_SKIP() << "Xvfb, xdotool or xprop missing";
    Desk desk(800, 600, false, "class-desk");
    XServer& x = desk.x;
    ASSERT_TRUE(x.ok()) << x.problem();
    const std::string dir = TempDir("class");
    WindowGame game(desk, "class", {"--window"});
    ASSERT_NE(game.window, 0u);
    {
        // The real data, whose archive holds the icon; folders of its own, as
        // a second player's game would have (the first holds its lock).
        const OwnFolders second(dir);
        pid_t pid = desk.Start({"--window", "--data", LT_BUILD_DIR, "--state", dir + "/state.json"}, &second);
        Window real = 0;
        ASSERT_TRUE(WaitFor(
            [&] {
                const std::string found = x.Tool(kFindGames);
                for (size_t at = 0; at < found.size(); at = found.find('\n', at) + 1) {
                    const Window w = Window(strtoul(found.c_str() + at, nullptr, 10));
                    if (w && w != game.window) real = w;
                    if (found.find('\n', at) == std::string::npos) break;
                }
                return real != 0;
            },
            kStartSeconds))
            << "the second game's window";
        media::Pixels icon;
        ASSERT_TRUE(media::DecodeImage(
            ReadFile(std::string(LT_BUILD_DIR) + "/icons/64x64/apps/org.luntavo.LunTavo.png"), &icon));
        Atom net_wm_icon = XInternAtom(x.display(), "_NET_WM_ICON", False);
        std::vector<unsigned long> got;
        WaitFor([&] {
            Atom type;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            got.clear();
            if (XGetWindowProperty(x.display(), real, net_wm_icon, 0, 1 << 20, False, AnyPropertyType, &type, &format,
                                   &items, &after, &data) == Success &&
                data) {
                got.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + items);
                XFree(data);
            }
            return got.size() >= 2 && got[0] == 64;
        });
        ASSERT_EQ(got.size(), 2u + 64 * 64);
        EXPECT_EQ(got[1], 64u);
        int differ = 0;
        for (size_t i = 0; i < 64 * 64; ++i) {
            const uint8_t* p = icon.rgba.data() + 4 * i;
            const unsigned long argb = (unsigned long)p[3] << 24 | p[0] << 16 | p[1] << 8 | p[2];
            differ += (got[2 + i] & 0xFFFFFFFFul) != argb;
        }
        EXPECT_EQ(differ, 0);
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        RemoveAll(dir);
    }
    ASSERT_NE(game.window, 0u);
    std::string out;
    fixtures::Run({"xprop", "-display", x.name(), "-id", std::to_string(game.window), "WM_CLASS"}, &out);
    EXPECT_NE(out.find("\"org.luntavo.LunTavo\", \"org.luntavo.LunTavo\""), std::string::npos) << out;
    const std::string entry = ReadFile(std::string(LT_SOURCE_DIR) + "/dist/org.luntavo.LunTavo.desktop");
    EXPECT_NE(entry.find("\nStartupWMClass=org.luntavo.LunTavo\n"), std::string::npos);
    EXPECT_EQ(game.Quit(x, x.Inside(game.window)), 0);
}

// Losing the focus to another window during a game (here a replay's first
// stage, past the story) opens the pause menu: the menu's Up and Z then quit
// from it.
TEST(WindowMode, LosingTheFocusDuringAGameOpensThePauseMenu) {
    if (!Have("Xvfb") || !Have("xdotool")) GTEST_SKIP() << "Xvfb or xdotool missing";
    Desk desk(800, 600, false, "focus-desk");
    XServer& x = desk.x;
    ASSERT_TRUE(x.ok()) << x.problem();
    const std::string dir = TempDir("focus");
    pid_t pid = desk.Start({"--window", "--data", LT_BUILD_DIR, "--state", dir + "/state.json", "--stage", "0",
                            "--replay", std::string(LT_SOURCE_DIR) + "/tests/data/full-game.qv"});
    Window window = 0;
    ASSERT_TRUE(WaitFor(
        [&] {
            window = Window(strtoul(x.Tool(kFindGames).c_str(), nullptr, 10));
            return window != 0;
        },
        kStartSeconds))
        << "the game's window";
    x.Tool("windowfocus --sync " + std::to_string(window));
    // The replay under way: its game scene has begun (the report says so).
    auto scene = [&] { return StateField(ReadFile(dir + "/state.json"), "scene"); };
    ASSERT_TRUE(Await(
        "the replay's game scene", [&] { return scene() == "game"; }, scene, kStartSeconds));
    // Another window, raised over the game and given the focus.
    ::Display* d = x.display();
    // (Beside the game's window, not over the menu the test looks for.)
    Window other = XCreateSimpleWindow(d, DefaultRootWindow(d), 700, 500, 100, 100, 0, 0, 0);
    XMapRaised(d, other);
    XSync(d, False);
    ASSERT_TRUE(WaitFor([&] {
        XWindowAttributes a{};
        return XGetWindowAttributes(d, other, &a) && a.map_state == IsViewable;
    }));
    XSetInputFocus(d, other, RevertToParent, CurrentTime);
    XSync(d, False);
    const PauseLook pause(std::string(LT_BUILD_DIR) + "/stage/res/pause/pause.png");
    const Rect inside = x.Inside(window);
    ASSERT_TRUE(WaitFor([&] { return pause.Open(x, inside); })) << "no pause menu";
    XUnmapWindow(d, other);
    XSync(d, False);
    x.Tool("windowfocus --sync " + std::to_string(window));
    int status = -1;
    x.Press("Up", [&] { return pause.CursorOn(x, inside, kPauseQuit); });  // the cursor wraps to quit
    const bool ended = x.Press("z", [&] { return waitpid(pid, &status, WNOHANG) == pid; });
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    ASSERT_TRUE(ended) << "no pause menu to quit from";
    const std::string state = ReadFile(dir + "/state.json");
    // Quit from the pause menu, in the middle of the replay (Z outside the
    // menu would have left the replay instead, and ended its playback).
    EXPECT_EQ(StateField(state, "scene"), "game") << state;
    EXPECT_EQ(StateField(state, "playing_back"), "true") << state;
    EXPECT_EQ(StateField(state, "exit"), "quit") << state;
    RemoveAll(dir);
}

// Runs the game without a display of its own, with the player's folders of
// its own and `env` on top (NAME=VALUE sets, a bare NAME unsets); stderr, and
// the status.
int RunWith(const std::vector<std::string>& env, const std::vector<std::string>& options, std::string* err) {
    const OwnFolders own(TempDir("run-with"));
    return fixtures::Run(Join({LT_GAME_EXE}, options), nullptr, err, {"", Join(own.Env(), env)});
}

TEST(WindowMode, WithoutADisplayItSaysSoInOneLineAndExits1) {
    std::string dir = MakeGameFolder("nodisplay"), err;
    // No display at all, a display that is not there: one line each, status 1.
    EXPECT_EQ(RunWith({"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, {"--data", dir}, &err), 1);
    EXPECT_EQ(err,
              "lun-tavo: display: no display (DISPLAY and WAYLAND_DISPLAY are unset); --headless runs without one\n");
    EXPECT_EQ(RunWith({"WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "DISPLAY=:4999"}, {"--data", dir}, &err), 1);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("DISPLAY=:4999"), std::string::npos) << err;
    EXPECT_NE(err.find("--headless runs without one"), std::string::npos) << err;
    // Both named, neither there: each tried in turn, still one line.
    EXPECT_EQ(
        RunWith({"SDL_VIDEODRIVER", "DISPLAY=:4999", "WAYLAND_DISPLAY=lt-no-such-compositor", "XDG_RUNTIME_DIR=" + dir},
                {"--data", dir}, &err),
        1);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("DISPLAY=:4999, WAYLAND_DISPLAY=lt-no-such-compositor"), std::string::npos) << err;
    RemoveAll(dir);
}

// With both an X display and a Wayland one named, the one that starts is
// used: here the Wayland one is not there and the game runs on X.
TEST(WindowMode, WithBothDisplaysNamedTheOneThatStartsIsUsed) {
    if (!Have("Xvfb")) GTEST_SKIP() << "Xvfb missing";
    Desk desk(640, 480, false, "x11first-desk");
    ASSERT_TRUE(desk.x.ok()) << desk.x.problem();
    std::string dir = MakeGameFolder("x11first"), err;
    EXPECT_EQ(desk.Run({"--data", dir, "--window", "--frames", "20"}, &err,
                       {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY=lt-no-such-compositor"}),
              0)
        << err;
    RemoveAll(dir);
}

// A lock that cannot be made anywhere (the save folder under a plain file, no
// runtime folder) is one warning that names its path escaped, and the game
// runs on.
TEST(WindowMode, ALockThatCannotBeMadeIsOneEscapedWarning) {
    if (!Have("Xvfb")) GTEST_SKIP() << "Xvfb missing";
    Desk desk(640, 480, false, "no-lock-desk");
    ASSERT_TRUE(desk.x.ok()) << desk.x.problem();
    std::string dir = MakeGameFolder("no-lock"), err;
    WriteFile(dir + "/file", "in the way");
    EXPECT_EQ(desk.Run({"--data", dir, "--window", "--frames", "20"}, &err,
                       {"XDG_DATA_HOME=" + dir + "/file/a\x1b[2J\n", "XDG_RUNTIME_DIR"}),
              0)
        << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("no lock file can be made (\"" + dir + "/file/a\\x1b[2J\\x0a/lun-tavo/lun-tavo.lock\")"),
              std::string::npos)
        << err;
    RemoveAll(dir);
}

TEST(WindowMode, WithoutASoundDeviceOneLineOfOursAndTheGameRuns) {
    if (!Have("Xvfb")) GTEST_SKIP() << "Xvfb missing";
    Desk desk(640, 480, false, "nosound-desk");
    ASSERT_TRUE(desk.x.ok()) << desk.x.problem();
    std::string dir = MakeGameFolder("nosound"), err;
    EXPECT_EQ(desk.Run({"--data", dir, "--window", "--frames", "40"}, &err, {"SDL_AUDIODRIVER=no-such-driver"}), 0);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(err.rfind("lun-tavo: no sound device (", 0), 0u) << err;
    RemoveAll(dir);
}

TEST(WindowMode, TheHelpAndABadCommandLine) {
    std::string out, err;
    EXPECT_EQ(fixtures::Run({LT_GAME_EXE, "--help"}, &out, &err), 0);
    EXPECT_EQ(out.rfind("Usage: lun-tavo", 0), 0u);
    EXPECT_TRUE(err.empty());
    EXPECT_EQ(fixtures::Run({LT_GAME_EXE, "--version"}, &out), 0);
    EXPECT_EQ(out.rfind("lun-tavo ", 0), 0u);
    // One file on its own is a replay to watch; a second is one too many.
    for (std::vector<std::string> bad : std::vector<std::vector<std::string>>{{"--no-such-option"},
                                                                              {"--frames"},
                                                                              {"--frames=-3"},
                                                                              {"--stage=7"},
                                                                              {"one.qv", "stray"},
                                                                              {"--headless", "one.qv"},
                                                                              {"--strict"},
                                                                              {"--video-inputs"}}) {
        bad.insert(bad.begin(), LT_GAME_EXE);
        EXPECT_EQ(fixtures::Run(bad, &out, &err), 2) << bad[1];
        EXPECT_TRUE(out.empty()) << bad[1];
        EXPECT_NE(err.find("Usage: lun-tavo"), std::string::npos) << bad[1];
    }
    // --opt=value is the same as --opt value.
    std::string dir = MakeGameFolder("options"), state;
    EXPECT_EQ(fixtures::Run({LT_GAME_EXE, "--headless", "--data=" + dir, "--frames=5", "--state=" + dir + "/s.json"}),
              0);
    EXPECT_EQ(StateField(ReadFile(dir + "/s.json"), "exit"), "quit");
    RemoveAll(dir);
}

// A joypad through SDL's virtual joystick, in this process: found when it is
// plugged in after start, dropped when pulled out mid-game, found again.
TEST(WindowMode, AVirtualPadIsFoundPluggedPulledAndPluggedAgain) {
    if (!Have("Xvfb")) GTEST_SKIP() << "Xvfb missing";
    Desk desk(640, 480, false, "pad-desk");
    ASSERT_TRUE(desk.x.ok()) << desk.x.problem();
    // The platform in this process, on the desk's display and folders.
    desk.Enter();
    media::Config c;
    c.windowed = true;
    ASSERT_EQ(media::Start(c), media::StartResult::kOk) << media::StartError();
    auto settle = [] {
        for (int i = 0; i < 5; ++i) {
            media::PumpMessages();
            SDL_Delay(20);
        }
    };
    settle();
    EXPECT_EQ(media::JoypadState(), 0u);
    for (int round = 0; round < 2; ++round) {
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0);
        ASSERT_GE(index, 0) << SDL_GetError();
        settle();
        SDL_Joystick* stick = SDL_JoystickOpen(index);
        ASSERT_NE(stick, nullptr);
        SDL_JoystickSetVirtualButton(stick, 1, SDL_PRESSED);
        SDL_JoystickSetVirtualAxis(stick, 0, -32000);  // pushed left
        settle();
        const uint32_t state = media::JoypadState();
        EXPECT_TRUE(state & (1u << 5)) << std::hex << state;  // button 1 is bit 4 + 1
        EXPECT_TRUE(state & 2u) << std::hex << state;         // left
        SDL_JoystickClose(stick);
        SDL_JoystickDetachVirtual(index);
        settle();
        EXPECT_EQ(media::JoypadState(), 0u) << round;
    }
    media::End();
}

}  // namespace
