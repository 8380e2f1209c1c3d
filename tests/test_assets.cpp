// The shipped archive: every picture, sound and text the game opens is there,
// read through the game's own loaders, big enough for every piece cut from it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "core/pictures.h"
#include "core/sounds.h"
#include "engine/engine.h"
#include "fixtures.h"
#include "game_folder.h"
#include "game/game.h"
#include "media/codec.h"
#include "media/media.h"
#include "menus/key_names.h"
#include "menus/menus.h"
#include "records/records.h"
#include "stage/stage.h"

namespace {

class Shipped : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(fixtures::StartOnBuiltData(LT_BUILD_DIR));
        media::SetColorKey(255, 0, 255);
    }
    static void TearDownTestSuite() { media::End(); }
};

TEST_F(Shipped, EveryPictureCoversItsPieces) {
    // Each picture is at least as large as the pieces the game cuts from it.
    for (const core::sheets::Sheet& p : core::sheets::kAll) {
        int img = media::LoadImage(p.path);
        int w = 0, h = 0;
        ASSERT_TRUE(media::ImageSize(img, &w, &h)) << p.path;
        EXPECT_GE(w, p.w) << p.path;
        EXPECT_GE(h, p.h) << p.path;
        media::DeleteImage(img);
    }
}

TEST_F(Shipped, EverySoundDecodes) {
    for (const core::sounds::Sound* s : core::sounds::kAll) {
        int h = core::sounds::Load(*s);
        EXPECT_NE(h, media::kNone) << s->path;
        media::DeleteSound(h);
    }
    media::SetSoundMode(media::SoundMode::kStream);
    for (const menus::Track& t : menus::ReadTrackList()) {
        int h = media::LoadSound(t.path, 3);
        EXPECT_NE(h, media::kNone) << t.path;
        media::DeleteSound(h);
    }
    media::SetSoundMode(media::SoundMode::kMemory);
}

TEST_F(Shipped, TextsParseWithTheGamesReaders) {
    const char* last[3] = {"C", "C", "L"};
    for (int k = 0; k < 3; ++k) {
        std::string path = "data/res/game/stg" + std::to_string(k) + ".txt";
        stage::EventQueue q;
        stage::LoadStageScript(q, path.c_str());
        ASSERT_GT(q.script->events.size(), 20u) << path;
        EXPECT_EQ(std::string(1, q.script->events.back().letter), last[k]) << path;
    }
    EXPECT_EQ(menus::ReadTrackList().size(), 6u);
    game::RollTiming t = game::ReadRollTiming();
    EXPECT_GT(t.duration, 0);
    EXPECT_GT(t.rows, 0);
    int f = media::FileOpen("data/res/game/nv0.txt");
    ASSERT_NE(f, 0);
    media::FileClose(f);
}

// ---- legibility: contrast as WCAG measures it ---------------------------------

using fixtures::Contrast;
using fixtures::Luminance;

std::vector<double> Screen() {
    std::vector<uint8_t> px;
    EXPECT_TRUE(media::ReadScreen(&px));
    std::vector<double> lum(640 * 480);
    for (size_t i = 0; i < lum.size(); ++i) lum[i] = Luminance(px.data() + 4 * i);
    return lum;
}

void Black() {
    media::SetClip(0, 0, 640, 480);
    media::SetBlend(media::kBlendAlpha, 255);
    media::SetBrightness(0, 0, 0);
    media::DrawBox(0, 0, 640, 480, 0);
    media::SetBrightness(255, 255, 255);
}

// The contrast of the lettering in rows [y0, y1) of the screen: `alone` is the
// lettering drawn over black (its letters are the bright pixels there), `shown`
// the screen as the game shows it. The letters' median luminance against the
// brightest surroundings (95th percentile of the pixels within 3 of a letter);
// 0 when the rows hold too little lettering to judge.
double LetteringContrast(const std::vector<double>& alone, const std::vector<double>& shown, int y0, int y1) {
    std::vector<double> letters, around;
    fixtures::LetteringSamples(alone, shown, y0, y1, &letters, &around);
    if (letters.size() < 15 || around.empty()) return 0;
    std::nth_element(letters.begin(), letters.begin() + ptrdiff_t(letters.size() / 2), letters.end());
    std::nth_element(around.begin(), around.begin() + ptrdiff_t(around.size() * 95 / 100), around.end());
    return Contrast(letters[letters.size() / 2], around[around.size() * 95 / 100]);
}

TEST_F(Shipped, EveryRowOfTheRollReadsOverTheEndingPicture) {
    using core::sheets::kRollPart;
    const int picture = media::LoadImage("data/res/game/ed.jpg");
    const int roll = core::LoadSheet(core::sheets::kRoll);
    const int part1 = core::Cut(kRollPart.At(0, kRollPart.w, 0), roll);
    const int part2 = core::Cut(kRollPart.At(1, kRollPart.w, 0), roll);
    const game::RollTiming timing = game::ReadRollTiming();
    int rows_judged = 0;
    for (int32_t j = 0; j < timing.duration; j += 20) {
        // As the ending draws it, over black and over the picture.
        const float s = game::RollOffset(timing, j);
        Black();
        media::DrawImage(192, 480.0f - s, part1);
        media::DrawImage(192, 1480.0f - s, part2);
        const std::vector<double> alone = Screen();
        media::DrawImage(0, 0, picture);
        media::DrawImage(192, 480.0f - s, part1);
        media::DrawImage(192, 1480.0f - s, part2);
        const std::vector<double> shown = Screen();
        const int top = int(std::floor(480.0f - s));
        for (int row = 0; row < 100; ++row) {
            const double c = LetteringContrast(alone, shown, top + 20 * row, top + 20 * row + 20);
            if (c == 0) continue;
            ++rows_judged;
            EXPECT_GE(c, 4.5) << "roll frame " << j << ", row " << row;
        }
    }
    EXPECT_GT(rows_judged, 500);
    for (int h : {picture, part1, part2, roll}) media::DeleteImage(h);
}

TEST_F(Shipped, TheTitleKeepsItsMenuBoxCalmAndItsMenuLegible) {
    const int picture = media::LoadImage("data/res/title/title.jpg");
    const int sheet = core::LoadSheet(core::sheets::kTitleMenu);
    const int panel = core::Cut(core::sheets::kTitlePanel, sheet);
    // No lettering, moon or streak inside the box: every 6 x 6 block there is
    // dark (a star is a pixel or two; a letter's stroke fills a block).
    Black();
    media::DrawImage(0, 0, picture);
    const std::vector<double> plain = Screen();
    double brightest = 0;
    for (int by = 128; by + 6 <= 352; by += 3)
        for (int bx = 175; bx + 6 <= 465; bx += 3) {
            double sum = 0;
            for (int y = by; y < by + 6; ++y)
                for (int x = bx; x < bx + 6; ++x) sum += plain[size_t(y) * 640 + size_t(x)];
            brightest = std::max(brightest, sum / 36);
        }
    EXPECT_LT(brightest, 0.2);
    // The menu as the title draws it: the box darkens the picture (black at
    // 150), the items' panel goes on top.
    Black();
    media::DrawImage(245, 130, panel);
    const std::vector<double> alone = Screen();
    media::DrawImage(0, 0, picture);
    media::SetBlend(media::kBlendAlpha, 150);
    media::DrawBox(175, 128, 465, 352, 0);
    media::SetBlend(media::kBlendAlpha, 255);
    media::DrawImage(245, 130, panel);
    const std::vector<double> shown = Screen();
    for (int item = 0; item < 5; ++item) {
        const int y = 130 + core::sheets::kTitlePanel.y - 80 + 12 + 43 * item;
        EXPECT_GE(LetteringContrast(alone, shown, y, y + 30), 4.5) << "menu item " << item;
    }
    for (int h : {picture, panel, sheet}) media::DeleteImage(h);
}

// ---- glows, plates, stars and banners -----------------------------------------

// A shipped picture's own pixels, alpha included.
media::Pixels Decoded(const char* path) {
    media::Pixels px;
    const int f = media::FileOpen(path);
    EXPECT_NE(f, 0) << path;
    if (!f) return px;
    std::string bytes;
    char buf[65536];
    for (int64_t n; (n = media::FileRead(f, buf, sizeof buf)) > 0;) bytes.append(buf, size_t(n));
    media::FileClose(f);
    EXPECT_TRUE(media::DecodeImage(bytes, &px)) << path;
    return px;
}

TEST_F(Shipped, GlowsFadeToNothingInsideTheirPieces) {
    // A glow cut off at a piece's edge shows as a faint square around it on
    // the screen; every glowing piece is clear along its whole border.
    using namespace core::sheets;
    struct Case {
        Sheet sheet;
        Piece piece;
        int count, dx, dy;
    };
    const Case cases[] = {
        // clang-format off
        {kTitleMenu, kTitleCursor, 1, 0, 0},      {kScoreScreen, kScoreCursor, 1, 0, 0},
        {kPause, kPauseCursor, 1, 0, 0},          {kScoreGlyphs, kGlyph, 11, kGlyph.w, 0},
        {kEnemy, kPellet, 1, 0, 0},               {kEnemy, kBall, 1, 0, 0},
        {kEnemy, kSpark, 1, 0, 0},                {kEnemy, kBoss, 4, kBoss.w, 0},
        {kPlayerSheet, kPlayer, 3, kPlayer.w, 0}, {kPlayerSheet, kLife, 3, 0, kLife.h},
        {kPlayerSheet, kSatellite, 1, 0, 0},      {kPlayerSheet, kRing, 1, 0, 0},
        {kEnemy, kPelletHeart, 1, 0, 0},
        // clang-format on
    };
    for (const Case& c : cases) {
        const media::Pixels px = Decoded(c.sheet.path);
        ASSERT_GE(px.w, c.sheet.w);
        for (int k = 0; k < c.count; ++k) {
            const Piece p = c.piece.At(k, c.dx, c.dy);
            int worst = 0;
            for (int y = p.y; y < p.y + p.h; ++y)
                for (int x = p.x; x < p.x + p.w; ++x)
                    if (y == p.y || y == p.y + p.h - 1 || x == p.x || x == p.x + p.w - 1)
                        worst = std::max(worst, int(px.rgba[(size_t(y) * size_t(px.w) + size_t(x)) * 4 + 3]));
            EXPECT_LE(worst, 3) << c.sheet.path << " piece " << k << " at " << p.x << "," << p.y;
        }
    }
}

TEST_F(Shipped, TheHudNumberReadsAsOneWord) {
    // Digits fill their 31-pixel slots: the gap between neighbours is a
    // few pixels, not a digit's width.
    using namespace core::sheets;
    const media::Pixels px = Decoded(kScoreGlyphs.path);
    for (int k = 0; k < 10; ++k) {
        if (k == 1) continue;  // a narrow figure by nature
        int left = kGlyph.w, right = -1;
        for (int y = 0; y < kGlyph.h; ++y)
            for (int x = 0; x < kGlyph.w; ++x)
                if (px.rgba[(size_t(y) * size_t(px.w) + size_t(kGlyph.w * k + x)) * 4 + 3] > 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        EXPECT_GE(right - left + 1, 22) << "digit " << k;
    }
}

TEST_F(Shipped, TheFrameRateDisplayReadsOverWhiteAndOverNight) {
    using namespace core::sheets;
    const int sheet = core::LoadSheet(kFps);
    const int label = core::Cut(kFpsLabel, sheet), suffix = core::Cut(kFpsSuffix, sheet);
    const int one = core::Cut(kFpsDigit.At(1, kFpsDigit.w, 0), sheet), zero = core::Cut(kFpsDigit, sheet);
    // "fps 100 %" where the frame step draws it, at its opacity (the
    // lettering to judge: the display drawn opaque).
    auto display = [&](int opacity) {
        media::SetBlend(media::kBlendAlpha, opacity);
        media::DrawImage(520, 6, label);
        media::DrawImage(563, 6, one);
        media::DrawImage(578, 6, zero);
        media::DrawImage(593, 6, zero);
        media::DrawImage(608, 7, suffix);
        media::SetBlend(media::kBlendAlpha, 255);
    };
    Black();
    display(255);
    const std::vector<double> alone = Screen();
    for (int ground : {255, 128, 0}) {
        Black();
        media::SetBrightness(uint8_t(ground), uint8_t(ground), uint8_t(ground));
        media::DrawBox(0, 0, 640, 480, media::Rgb(uint8_t(ground), uint8_t(ground), uint8_t(ground)));
        media::SetBrightness(255, 255, 255);
        display(200);
        EXPECT_GE(LetteringContrast(alone, Screen(), 0, 40), 4.5) << "over grey " << ground;
    }
    for (int h : {label, suffix, one, zero, sheet}) media::DeleteImage(h);
}

TEST_F(Shipped, ThePauseHeadingStandsOverTheMiddleOfItsPanel) {
    using namespace core::sheets;
    const int sheet = core::LoadSheet(kPause);
    const int heading = core::Cut(kPauseHeading, sheet), items = core::Cut(kPauseItems, sheet);
    // Where the pause menu draws them.
    Black();
    media::DrawImage(125.5f, 90, heading);
    media::DrawImage(278, 245, items);
    const std::vector<double> lum = Screen();
    auto extent = [&](int y0, int y1, double threshold) {
        int left = 640, right = -1;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < 640; ++x)
                if (lum[size_t(y) * 640 + size_t(x)] > threshold) left = std::min(left, x), right = std::max(right, x);
        return (left + right) / 2.0;
    };
    const double letters = extent(90, 147, 0.5), panel = extent(245, 405, 0.003);
    EXPECT_NEAR(letters, panel, 3) << "the heading's letters and the panel";
    for (int h : {heading, items, sheet}) media::DeleteImage(h);
}

TEST_F(Shipped, NoStarUnderTheLetteringTheScreensDrawOverTheirBackdrops) {
    using namespace core::sheets;
    struct Placed {
        const char* backdrop;
        Sheet sheet;
        Piece piece;
        float x, y;
    };
    std::vector<Placed> placed = {
        {"data/res/system/back.jpg", kScoreScreen, kScoreTitle, 132.5f, 50},
        {"data/res/system/back.jpg", kScoreScreen, kScoreBanner, 130.5f, 380},
        {"data/res/system/back.jpg", kScoreScreen, kScoreCurrent, 180, 330},
        {"data/res/system/back.jpg", kScoreScreen, kScoreHelp, 71, 400},
        {"data/res/system/back.jpg", kScoreScreen, kScoreVideo.At(0, 0, kScoreVideo.h), 71, 400},
        {"data/res/system/back.jpg", kScoreScreen, kScoreVideo.At(1, 0, kScoreVideo.h), 71, 400},
        {"data/res/system/back.jpg", kScoreScreen, kScoreVideo.At(2, 0, kScoreVideo.h), 71, 400},
        {"data/res/system/back.jpg", kPause, kPauseHeading, 125.5f, 90},
        {"data/res/system/back.jpg", kPause, kPauseItems, 278, 245},
        {"data/res/config/back.jpg", kConfig, kConfigHeading, 204, 40},
        {"data/res/title/title.jpg", kTitleMenu, kTitlePanel, 245, 130},
        {"data/res/title/title.jpg", kTitleMenu, kTitlePrompt, 80, 400},
    };
    for (int i = 0; i < 5; ++i) {
        placed.push_back(
            {"data/res/system/back.jpg", kScoreScreen, kScoreLabel.At(i, kScoreLabel.w, 0), 180, float(140 + 35 * i)});
        placed.push_back({"data/res/title/title.jpg", kTitleMenu, kTitleCursor, 215, float(142 + 43 * i)});
    }
    // The widest digit in every place a score (the five rows, then the
    // game's own) or a replay's name puts one.
    const Piece eight = kScoreDigit.At(8, kScoreDigitStep, 0);
    for (int j = 0; j < 19; ++j) {
        for (float y : {140.0f, 175.0f, 210.0f, 245.0f, 280.0f, 330.0f})
            if (j < 9) placed.push_back({"data/res/system/back.jpg", kScoreScreen, eight, float(280 + 20 * j), y});
        placed.push_back({"data/res/system/back.jpg", kScoreScreen, eight, float(130 + 20 * j), 350});
    }
    // The settings' lines: the question (either button), the note, the way out.
    const float line_y[4] = {128, 128, 156, 214};
    for (int k = 0; k < 4; ++k)
        placed.push_back({"data/res/config/back.jpg", kConfig, kConfigLine.At(k, 0, 25), 74.5f, line_y[k]});
    std::map<std::string, int> sheets;
    std::map<std::string, std::vector<double>> skies;
    for (const Placed& p : placed) {
        if (!sheets.count(p.sheet.path)) sheets[p.sheet.path] = core::LoadSheet(p.sheet);
        const int piece = core::Cut(p.piece, sheets[p.sheet.path]);
        if (!skies.count(p.backdrop)) {
            const int backdrop = media::LoadImage(p.backdrop);
            Black();
            media::DrawImage(0, 0, backdrop);
            skies[p.backdrop] = Screen();
            media::DeleteImage(backdrop);
        }
        const std::vector<double>& sky = skies[p.backdrop];
        Black();
        media::DrawImage(p.x, p.y, piece);
        const std::vector<double> ink = Screen();
        // A star is a point brighter than the sky a few pixels around it.
        int stars = 0;
        const int x0 = std::max(4, int(p.x) - 4), x1 = std::min(636, int(p.x) + p.piece.w + 4);
        const int y0 = std::max(4, int(p.y) - 4), y1 = std::min(476, int(p.y) + p.piece.h + 4);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                bool inked = false;
                for (int dy = -2; dy <= 2 && !inked; ++dy)
                    for (int dx = -2; dx <= 2 && !inked; ++dx)
                        inked = ink[size_t(y + dy) * 640 + size_t(x + dx)] > 0.05;
                if (!inked) continue;
                double around = 1;
                for (int dy = -4; dy <= 4; ++dy)
                    for (int dx = -4; dx <= 4; ++dx)
                        around = std::min(around, sky[size_t(y + dy) * 640 + size_t(x + dx)]);
                stars += sky[size_t(y) * 640 + size_t(x)] - around > 0.03;
            }
        EXPECT_EQ(stars, 0) << p.backdrop << " under the piece at " << p.x << "," << p.y;
        media::DeleteImage(piece);
    }
    for (const auto& [path, h] : sheets) media::DeleteImage(h);
}

TEST_F(Shipped, TheResultsBannerSaysANewBestOrWhichPlaceTheGameTook) {
    using namespace core::sheets;
    // The results screen shot on its first frame, over black (no backdrop is
    // loaded here); Z leaves it on the next.
    static uint32_t leave_at = 0;
    records::SetInputSource({[](int code) { return code == media::kKeyZ && engine::g_frame.steps >= leave_at; },
                             [] { return uint32_t(0); }});
    const std::string dir = fixtures::TempDir("banner");
    auto banner_area = [](const std::vector<uint8_t>& rgba) {
        std::vector<uint8_t> area;
        for (int y = 380; y < 380 + kScoreBanner.h; ++y)
            area.insert(area.end(), rgba.begin() + (y * 640 + 130) * 4, rgba.begin() + (y * 640 + 130 + 381) * 4);
        return area;
    };
    auto shown = [&](int place) {
        Black();
        leave_at = engine::g_frame.steps + 2;
        const std::string path = dir + "/" + std::to_string(place + 1) + ".png";
        engine::g_automation.shots = {{engine::g_frame.steps + 1, path}};
        menus::ResultsScreen(place, 1234);
        engine::g_automation.shots.clear();
        media::Pixels px;
        EXPECT_TRUE(media::DecodeImage(fixtures::ReadFile(path), &px)) << path;
        return banner_area(px.rgba);
    };
    // What each place's picture looks like drawn alone where the screen puts it.
    const int sheet = core::LoadSheet(kScoreScreen);
    auto alone = [&](const Piece& p) {
        const int piece = core::Cut(p, sheet);
        Black();
        media::DrawImage(130.5f, 380, piece);
        media::DeleteImage(piece);
        std::vector<uint8_t> rgba;
        EXPECT_TRUE(media::ReadScreen(&rgba));
        return banner_area(rgba);
    };
    const auto best = alone(kScoreBanner), second = alone(kScorePlaceBanner),
               third = alone(kScorePlaceBanner.At(1, 0, 64));
    EXPECT_NE(best, second);
    EXPECT_NE(second, third);
    EXPECT_EQ(shown(0), best);
    EXPECT_EQ(shown(1), second);
    EXPECT_EQ(shown(2), third);
    const auto none = shown(-1);
    EXPECT_TRUE(std::all_of(none.begin(), none.end(), [](uint8_t v) { return v == 0 || v == 255; }));
    // Each banner's lettering reads over the screen's backdrop.
    const int backdrop = media::LoadImage("data/res/system/back.jpg");
    for (int k = 0; k < 5; ++k) {
        const int piece = core::Cut(k == 0 ? kScoreBanner : kScorePlaceBanner.At(k - 1, 0, 64), sheet);
        Black();
        media::DrawImage(130.5f, 380, piece);
        const std::vector<double> lettering = Screen();
        media::DrawImage(0, 0, backdrop);
        media::DrawImage(130.5f, 380, piece);
        EXPECT_GE(LetteringContrast(lettering, Screen(), 380, 443), 4.5) << "place " << k;
        media::DeleteImage(piece);
    }
    for (int h : {sheet, backdrop}) media::DeleteImage(h);
    records::SetInputSource({media::KeyHeld, media::JoypadState});
    fixtures::RemoveAll(dir);
}

TEST(Icon, ReadsOnDarkAndLightPanelsAtEverySize) {
    // The disc's outermost ring of opaque pixels, laid on a dark and a light
    // panel, stands apart from each at 3 : 1 or better.
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        const std::string n = std::to_string(size);
        const std::string path = std::string(LT_BUILD_DIR) + "/icons/" + n + "x" + n + "/apps/org.luntavo.LunTavo.png";
        media::Pixels px;
        ASSERT_TRUE(media::DecodeImage(fixtures::ReadFile(path), &px)) << path;
        ASSERT_EQ(px.w, size);
        auto alpha = [&](int x, int y) {
            return x < 0 || y < 0 || x >= size || y >= size ? 0
                                                            : px.rgba[(size_t(y) * size_t(size) + size_t(x)) * 4 + 3];
        };
        for (uint32_t panel : {0x282828u, 0xF0F0F0u}) {
            const uint8_t pv[3] = {uint8_t(panel >> 16), uint8_t(panel >> 8), uint8_t(panel)};
            std::vector<double> edge;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    if (alpha(x, y) < 230) continue;
                    bool outer = false;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) outer = outer || alpha(x + dx, y + dy) < 128;
                    if (!outer) continue;
                    const uint8_t* p = &px.rgba[(size_t(y) * size_t(size) + size_t(x)) * 4];
                    uint8_t c[3];
                    for (int i = 0; i < 3; ++i) c[i] = uint8_t((p[i] * p[3] + pv[i] * (255 - p[3]) + 127) / 255);
                    edge.push_back(Luminance(c));
                }
            ASSERT_GT(edge.size(), size_t(size)) << size;
            std::nth_element(edge.begin(), edge.begin() + ptrdiff_t(edge.size() / 2), edge.end());
            EXPECT_GE(Contrast(edge[edge.size() / 2], Luminance(pv)), 3.0) << size << " px on " << std::hex << panel;
        }
    }
}

}  // namespace

namespace {

// ---- the settings screen, the score screens' digits, the help pages' stars ----

TEST_F(Shipped, TheChosenSettingsRowReadsOnItsBar) {
    // The screen with each row chosen in turn (Down between the shots), as
    // the screen shows it and with the row's label alone over black.
    static uint32_t start = 0;
    constexpr int kRows = records::kSettingsScreenLineCount;
    records::SetInputSource({[](int code) {
                                 const uint32_t t = engine::g_frame.steps - start;
                                 if (code == media::kKeyDown) return t > 4 && t % 4 == 1 && t < 4 * kRows;
                                 return code == media::kKeyX && t > 4 * kRows;
                             },
                             [] { return uint32_t(0); }});
    const std::string dir = fixtures::TempDir("settings-rows");
    start = engine::g_frame.steps;
    engine::g_automation.shots.clear();
    for (int r = 0; r < kRows; ++r)
        engine::g_automation.shots.push_back({start + 4 * uint32_t(r) + 3, dir + "/" + std::to_string(r) + ".png"});
    menus::SettingsScreen();
    engine::g_automation.shots.clear();
    records::SetInputSource({media::KeyHeld, media::JoypadState});
    const int sheet = core::LoadSheet(core::sheets::kSettings);
    for (int r = 0; r < kRows; ++r) {
        const int label = core::Cut(core::sheets::kSettingsLabel.At(r, 0, core::sheets::kSettingsLine), sheet);
        const menus::Place at = menus::SettingsLabelPlace(r, kRows);
        Black();
        media::DrawImage(at.x, at.y, label);
        const std::vector<double> alone = Screen();
        if (getenv("KEEP")) media::SaveScreenshot(dir + "/alone" + std::to_string(r) + ".png");
        media::Pixels px;
        ASSERT_TRUE(media::DecodeImage(fixtures::ReadFile(dir + "/" + std::to_string(r) + ".png"), &px)) << r;
        std::vector<double> shown(640 * 480);
        for (size_t i = 0; i < shown.size(); ++i) shown[i] = Luminance(px.rgba.data() + 4 * i);
        const double c = LetteringContrast(alone, shown, int(at.y), int(at.y) + core::sheets::kSettingsLine);
        printf("settings row %d: %.2f : 1 on the bar\n", r, c);
        EXPECT_GE(c, 4.5) << "row " << r;
        media::DeleteImage(label);
    }
    media::DeleteImage(sheet);
    if (!getenv("KEEP"))
        std::filesystem::remove_all(dir);
    else
        printf("%s\n", dir.c_str());
}

// However many lines the settings table gives the screen, up to as many as
// its picture holds labels for, they stand apart (a label's letters are 17
// pixels high) and the bar under the last one ends above the notice's lines.
TEST(SettingsLines, EveryCountThePictureHoldsFitsAboveTheNotice) {
    for (int lines = 2; lines <= core::sheets::kSettingsLabelRoom; ++lines) {
        const float last = menus::SettingsLabelPlace(lines - 1, lines).y;
        EXPECT_LE(last + core::sheets::kSettingsLine + 2, menus::kSettingsNoticeTop) << lines << " lines";
        for (int k = 1; k < lines; ++k)
            EXPECT_GE(menus::SettingsLabelPlace(k, lines).y - menus::SettingsLabelPlace(k - 1, lines).y, 20)
                << lines << " lines, line " << k;
    }
}

TEST(KeyNames, LabelsAreSetInTheirOwnGlyphsOrNotAtAll) {
    using core::sheets::KeyGlyphIndex;
    struct Case {
        const char* label;
        std::vector<char32_t> glyphs;  // empty: no name in glyphs
    };
    const Case cases[] = {
        {"Left", {'L', 'e', 'f', 't'}},
        {"Right Shift", {'R', 'i', 'g', 'h', 't', ' ', 'S', 'h', 'i', 'f', 't'}},
        {"Q", {'Q'}},
        {"q", {'Q'}},              // a letter key's label: its capital
        {"\xC3\xA9", {0xC9}},      // a French key: its capital
        {"\xC3\x9F", {0xDF}},      // the German sharp s has none
        {"\xC3\xBC", {0xDC}},      // u umlaut
        {"\xD0\xB9", {0x419}},     // Cyrillic short i
        {"\xD1\x91", {0x401}},     // Cyrillic io
        {"\xC2\xB2", {0xB2}},      // the key left of 1 on a French keyboard
        {"\xE4\xB8\xAD", {}},      // no glyph: named by its place instead
        {"\xC3", {}},              // cut short
        {"\xC0\xAF", {}},          // an overlong form
        {"\xF0\x9F\x98\x80", {}},  // past the glyphs' plane
    };
    for (const Case& c : cases) {
        std::vector<int> want;
        for (char32_t g : c.glyphs) want.push_back(KeyGlyphIndex(g));
        EXPECT_EQ(menus::NameGlyphs(c.label), want) << c.label;
    }
}

TEST_F(Shipped, KeyGlyphsStayWithinTheirAdvance) {
    // Each glyph's ink lies between its origin and its advance (a pixel of
    // slack each side): set at their advances, letters neither touch nor
    // stand apart.
    using namespace core::sheets;
    const media::Pixels px = Decoded(kSettings.path);
    for (int i = 0; i < kKeyGlyphCount; ++i) {
        const Piece g = KeyGlyph(i);
        int left = g.w, right = -1;
        for (int y = g.y; y < g.y + g.h; ++y)
            for (int x = g.x; x < g.x + g.w; ++x)
                if (px.rgba[(size_t(y) * size_t(px.w) + size_t(x)) * 4 + 3] > 96)
                    left = std::min(left, x - g.x), right = std::max(right, x - g.x);
        if (right < 0) continue;  // the space
        EXPECT_GE(left, kKeyGlyphOriginX - 1) << "glyph " << i;
        EXPECT_LE(right, kKeyGlyphOriginX + kKeyGlyphAdvance[i]) << "glyph " << i;
    }
}

// A key's name stands beside the value words (its own name, then "default
// keys"), so its glyphs are the words' size: "default keys" set in the
// glyphs, at their advances, covers what the word's picture covers.
TEST_F(Shipped, KeyNamesAreSetAtTheSizeOfTheWordsBesideThem) {
    using namespace core::sheets;
    const media::Pixels px = Decoded(kSettings.path);
    // The ink's extent (alpha over 96) of a piece pasted at (x, 0) into a
    // strip of kSettingsLine rows: columns [left, right], rows [top, bottom].
    struct Ink {
        int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
        void Add(const media::Pixels& px, const Piece& p, int at) {
            for (int y = 0; y < p.h; ++y)
                for (int x = 0; x < p.w; ++x)
                    if (px.rgba[(size_t(p.y + y) * size_t(px.w) + size_t(p.x + x)) * 4 + 3] > 96) {
                        left = std::min(left, at + x), right = std::max(right, at + x);
                        top = std::min(top, y), bottom = std::max(bottom, y);
                    }
        }
    };
    Ink word, glyphs;
    word.Add(px, kSettingsWord.At(records::kSettingsWordCount - 1, 0, kSettingsLine), 0);
    // The word's lettering starts 4 pixels into its piece, a glyph's origin 2 into its cell.
    int pen = 4;
    for (int g : menus::NameGlyphs("default keys")) {
        glyphs.Add(px, KeyGlyph(g), pen - kKeyGlyphOriginX);
        pen += kKeyGlyphAdvance[g];
    }
    ASSERT_GT(word.right, 0);
    ASSERT_GT(glyphs.right, 0);
    EXPECT_NEAR(glyphs.right - glyphs.left, word.right - word.left, 2) << "as wide";
    EXPECT_NEAR(glyphs.top, word.top, 1) << "as high";
    EXPECT_NEAR(glyphs.bottom, word.bottom, 1) << "as deep";
}

TEST_F(Shipped, TheScoreScreensDigitsAreWholeInTheirCells) {
    // Nothing of a digit outside its cell (the screens cut the cell), and
    // every digit fills its cell's height but for a pixel or two.
    using namespace core::sheets;
    const media::Pixels px = Decoded(kScoreScreen.path);
    auto alpha = [&](int x, int y) { return int(px.rgba[(size_t(y) * size_t(px.w) + size_t(x)) * 4 + 3]); };
    for (int d = 0; d < 10; ++d) {
        const Piece cell = kScoreDigit.At(d, kScoreDigitStep, 0);
        int outside = 0, top = cell.h, bottom = -1;
        for (int y = cell.y - 3; y < cell.y + cell.h + 3; ++y)
            for (int x = cell.x - 1; x < cell.x + cell.w + 1; ++x) {
                const bool in = y >= cell.y && y < cell.y + cell.h && x >= cell.x && x < cell.x + cell.w;
                if (x < 0 || alpha(x, y) <= 8) continue;
                if (!in) outside = std::max(outside, alpha(x, y));
                if (in && alpha(x, y) > 128) top = std::min(top, y - cell.y), bottom = std::max(bottom, y - cell.y);
            }
        EXPECT_EQ(outside, 0) << "digit " << d << " reaches out of its cell";
        EXPECT_LE(top, 2) << "digit " << d;
        EXPECT_GE(bottom, cell.h - 3) << "digit " << d;
    }
}

// Stars are small isolated points; letters stand in words, each near the
// next. No star lies within 20 pixels of a letter on the pages shown before a
// game.
TEST_F(Shipped, NoStarNearTheHelpPagesLettering) {
    for (const char* page : {"data/res/title/howto.jpg", "data/res/title/purpose.jpg"}) {
        const media::Pixels px = Decoded(page);
        ASSERT_EQ(px.w, 640) << page;
        std::vector<int> part(640 * 480, -1);
        auto ink = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < 640 && y < 480 &&
                   Luminance(&px.rgba[(size_t(y) * 640 + size_t(x)) * 4]) > 0.25;
        };
        // Connected pieces of ink, with their boxes.
        struct Box {
            int x0, y0, x1, y1;
        };
        std::vector<Box> boxes;
        std::vector<std::pair<int, int>> stack;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                if (!ink(x, y) || part[size_t(y) * 640 + size_t(x)] >= 0) continue;
                const int id = int(boxes.size());
                boxes.push_back({x, y, x, y});
                stack = {{x, y}};
                part[size_t(y) * 640 + size_t(x)] = id;
                while (!stack.empty()) {
                    auto [cx, cy] = stack.back();
                    stack.pop_back();
                    Box& b = boxes[size_t(id)];
                    b = {std::min(b.x0, cx), std::min(b.y0, cy), std::max(b.x1, cx), std::max(b.y1, cy)};
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            if (ink(cx + dx, cy + dy) && part[size_t(cy + dy) * 640 + size_t(cx + dx)] < 0) {
                                part[size_t(cy + dy) * 640 + size_t(cx + dx)] = id;
                                stack.push_back({cx + dx, cy + dy});
                            }
                }
            }
        // Letters are pieces more than a few pixels across with another
        // such within 8 (the space between two words is narrower), and the
        // small marks right beside them (dots, commas); a star is a small
        // piece far from any larger one. The moon and a bright star's glow
        // stand alone and are neither.
        std::vector<bool> big(boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i)
            big[i] = boxes[i].x1 - boxes[i].x0 >= 6 || boxes[i].y1 - boxes[i].y0 >= 6;
        auto near_big = [&](size_t i, int r) {
            const Box& b = boxes[i];
            for (int y = std::max(0, b.y0 - r); y <= std::min(479, b.y1 + r); ++y)
                for (int x = std::max(0, b.x0 - r); x <= std::min(639, b.x1 + r); ++x) {
                    const int p = part[size_t(y) * 640 + size_t(x)];
                    if (p >= 0 && size_t(p) != i && big[size_t(p)]) return true;
                }
            return false;
        };
        std::vector<bool> star(boxes.size()), letter(boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i) {
            letter[i] = near_big(i, big[i] ? 8 : 4);
            star[i] = !big[i] && !near_big(i, 8);
        }
        int close = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (!star[i]) continue;
            const Box& b = boxes[i];
            for (int y = std::max(0, b.y0 - 20); y <= std::min(479, b.y1 + 20); ++y)
                for (int x = std::max(0, b.x0 - 20); x <= std::min(639, b.x1 + 20); ++x) {
                    const int p = part[size_t(y) * 640 + size_t(x)];
                    if (p >= 0 && letter[size_t(p)]) {
                        ++close;
                        ADD_FAILURE() << page << ": a star at " << b.x0 << "," << b.y0 << " by lettering at " << x
                                      << "," << y;
                        y = 480;
                        break;
                    }
                }
        }
        EXPECT_EQ(close, 0) << page;
    }
}

}  // namespace
