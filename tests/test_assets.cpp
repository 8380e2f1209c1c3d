// The shipped archive: every picture, sound and text the game opens is there,
// read through the game's own loaders, big enough for every piece cut from it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "core/sounds.h"
#include "game/game.h"
#include "media/media.h"
#include "menus/menus.h"
#include "stage/stage.h"

namespace {

class Shipped : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(chdir(LT_BUILD_DIR), 0);
        media::Config c;
        c.headless = true;
        ASSERT_EQ(media::Start(c), media::StartResult::kOk);
        media::SetArchiveEnabled(true);
        media::SetArchiveExtension("qv");
        media::SetArchiveKey(core::kArchiveKey);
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

double Luminance(const uint8_t* p) {
    auto lin = [](uint8_t v) {
        const double c = v / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(p[0]) + 0.7152 * lin(p[1]) + 0.0722 * lin(p[2]);
}

double Contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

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
    y0 = std::max(y0, 0), y1 = std::min(y1, 480);
    std::vector<double> letters, around;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < 640; ++x) {
            const size_t i = size_t(y) * 640 + size_t(x);
            if (alone[i] >= 0.5) {
                letters.push_back(shown[i]);
                continue;
            }
            if (alone[i] >= 0.1) continue;  // the letters' soft edge: neither
            bool near = false;
            for (int dy = -3; dy <= 3 && !near; ++dy)
                for (int dx = -3; dx <= 3 && !near; ++dx) {
                    const int xx = x + dx, yy = y + dy;
                    near = xx >= 0 && xx < 640 && yy >= 0 && yy < 480 && alone[size_t(yy) * 640 + size_t(xx)] >= 0.5;
                }
            if (near) around.push_back(shown[i]);
        }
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

TEST_F(Shipped, ConsecutiveCaptionsOfTheCutInNeverOverlap) {
    using core::sheets::kCaption;
    const int sheet = core::LoadSheet(core::sheets::kCatch);
    std::vector<std::vector<bool>> inked;
    for (int k = 1; k < 4; ++k) {
        const int caption = core::Cut(kCaption.At(k % 2, kCaption.w, 0).At(k / 2, 0, kCaption.h), sheet);
        Black();
        media::DrawImage(0, 120, caption);
        std::vector<uint8_t> px;
        ASSERT_TRUE(media::ReadScreen(&px));
        std::vector<bool> ink(640 * 480);
        for (size_t i = 0; i < ink.size(); ++i) ink[i] = px[4 * i] > 4 || px[4 * i + 1] > 4 || px[4 * i + 2] > 4;
        EXPECT_GT(std::count(ink.begin(), ink.end(), true), 200) << "caption " << k;
        inked.push_back(ink);
        media::DeleteImage(caption);
    }
    for (size_t k = 0; k + 1 < inked.size(); ++k)
        for (size_t i = 0; i < inked[k].size(); ++i)
            ASSERT_FALSE(inked[k][i] && inked[k + 1][i]) << "captions " << k + 1 << " and " << k + 2 << " meet at "
                                                          << i % 640 << "," << i / 640;
    media::DeleteImage(sheet);
}

}  // namespace
