// What a player sees, measured on the recorded full game (tests/data) played
// in this process: the opening cut-in's three calls, frame by frame as the
// screen presents them, and in every frame of play the player's point and
// every shot near it. A minute of drawing, so it carries the `long` label.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "core/core.h"
#include "core/pictures.h"
#include "engine/engine.h"
#include "fixtures.h"
#include "game_folder.h"
#include "shot_radii.h"
#include "game/game.h"
#include "media/codec.h"
#include "media/media.h"
#include "records/records.h"
#include "stage/stage.h"

namespace {

using fixtures::Contrast;
using fixtures::Luminance;

std::vector<double> Lum(const std::vector<uint8_t>& rgba) {
    std::vector<double> lum(rgba.size() / 4);
    for (size_t i = 0; i < lum.size(); ++i) lum[i] = Luminance(rgba.data() + 4 * i);
    return lum;
}

double Percentile(std::vector<double> v, int p) {
    if (v.empty()) return 0;
    const size_t k = std::min(v.size() - 1, v.size() * size_t(p) / 100);
    std::nth_element(v.begin(), v.begin() + ptrdiff_t(k), v.end());
    return v[k];
}

// The median luminance of the screen's pixels between radii r0 and r1 of (x, y).
double RingMedian(const std::vector<uint8_t>& rgba, float x, float y, double r0, double r1) {
    std::vector<double> v;
    for (int py = int(y - r1) - 1; py <= int(y + r1) + 1; ++py)
        for (int px = int(x - r1) - 1; px <= int(x + r1) + 1; ++px) {
            if (px < 0 || py < 0 || px >= 640 || py >= 480) continue;
            const double d = std::hypot(px + 0.5 - x, py + 0.5 - y);
            if (d >= r0 && d <= r1) v.push_back(Luminance(&rgba[(size_t(py) * 640 + size_t(px)) * 4]));
        }
    return Percentile(v, 50);
}

// A shot's or the point's heart against the field just outside its picture:
// the ring beyond its opaque edge, where whatever lies around it (the
// background, sparks, other shots) is what the eye tells it from.
struct Look {
    double heart, around_from, around_to;
};
// The heart: the middle of what the picture draws brightest; around: five
// pixels wide, from one pixel past the picture's outer edge (rounded up), as
// the generator draws it.
constexpr Look Beyond(double heart, double edge) {
    const double past = double(int(edge)) + (edge > int(edge) ? 1 : 0) + 1;
    return {heart, past, past + 5};
}
namespace radii = assetgen::radii;
constexpr Look kPointLook = Beyond(radii::kPointHeart / 2, radii::kPointRim);
constexpr Look kPelletLook = Beyond(radii::kPelletCyan - radii::kPelletCyanWidth, radii::kPelletNight);
constexpr Look kBallLook = Beyond(30, radii::kBallNight);  // deep in the gold's white glow

double Seen(const std::vector<uint8_t>& rgba, float x, float y, const Look& look) {
    return Contrast(RingMedian(rgba, x, y, 0, look.heart), RingMedian(rgba, x, y, look.around_from, look.around_to));
}

struct PlayFrame {
    uint32_t clock;
    int stage;
    double point;       // the player's point
    double worst;       // the lowest contrast among the shots near the point
    int near;           // shots within 40 pixels
    float worst_at[2];  // where that shot was
};

// Everything measured, gathered in one run of the recorded game.
struct Watch {
    std::vector<PlayFrame> play;
    std::map<int, std::string> cutin_shots;  // cut-in step c -> presented screen
    std::string outcome;
    bool whole_game = false;
};

Watch g_watch;

void Observe(const stage::GameState& g, const std::string& dir) {
    using stage::Behaviour;
    // The cut-in's frame c is presented by the coming frame step, wipe and all.
    if (g.cutin.running && g.cutin.c - 1 >= 8 && g.cutin.c - 1 <= 55) {
        const std::string path = dir + "/cutin" + std::to_string(g.cutin.c - 1) + ".png";
        engine::g_automation.shots.push_back({engine::g_frame.steps, path});
        g_watch.cutin_shots[g.cutin.c - 1] = path;
    }
    // Watching only the cut-in: leave the game once it is over.
    if (!g_watch.whole_game && !g.cutin.running && !g_watch.cutin_shots.empty()) {
        engine::g_system.return_to_title = true;
        return;
    }
    // Frames of play: the player on the field and touchable, the cut-in over.
    if (g.cutin.running || g.player.invulnerable != 0) return;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(media::ReadScreen(&rgba));
    PlayFrame f{g.clock, g.stage, Seen(rgba, g.player.x, g.player.y, kPointLook), 1e9, 0, {0, 0}};
    for (const stage::LiveObject& o : g.objects) {
        float x, y;
        const Look* look;
        switch (o.behaviour) {
            case Behaviour::kPellet: x = o.record.pellet.x, y = o.record.pellet.y, look = &kPelletLook; break;
            case Behaviour::kBall: x = o.record.ball.x, y = o.record.ball.y, look = &kBallLook; break;
            case Behaviour::kBurstBall: x = o.record.burst_ball.x, y = o.record.burst_ball.y, look = &kBallLook; break;
            default: continue;
        }
        if (std::hypot(x - g.player.x, y - g.player.y) >= 40) continue;
        // Beyond the walls a shot is not drawn (the field clips it): there is
        // nothing to see, and the walls' own lines are not the shot's look.
        if (x < g.bounds[0] || x >= g.bounds[2] || y < g.bounds[1] || y >= g.bounds[3]) continue;
        ++f.near;
        const double seen = Seen(rgba, x, y, *look);
        if (seen < f.worst) f.worst = seen, f.worst_at[0] = x, f.worst_at[1] = y;
    }
    g_watch.play.push_back(f);
}

class Sight : public ::testing::Test {
protected:
    static std::string dir_;
    static void SetUpTestSuite() {
        dir_ = fixtures::TempDir("sight");
        ASSERT_TRUE(fixtures::StartOnBuiltData(LT_BUILD_DIR));
        media::SetBlend(media::kBlendAlpha, 255);
        media::SetClip(0, 0, 640, 480);
        engine::LoadFpsImages();
        core::FillSineTable();
        engine::LoadSystemAssets();
    }
    // Plays the recorded game once per process: through the cut-in only, or
    // (once, for every test after it) to its end.
    static void Play(bool whole_game) {
        if (!g_watch.cutin_shots.empty() && (g_watch.whole_game || !whole_game)) return;
        g_watch = {};
        g_watch.whole_game = whole_game;
        // The replay as a player's own game would look: no playback banner.
        const std::string replay = std::string(LT_SOURCE_DIR) + "/tests/data/full-game.qv";
        records::LoadReplay(replay, records::ReplayEventsFromSize(records::FileSize(replay)));
        game::GameParams params;
        params.before_frame = [](const stage::GameState& g) { Observe(g, dir_); };
        const game::GameOutcome outcome = game::GameScene(params);
        records::EndPlayback();
        engine::g_system.return_to_title = false;
        const stage::GameState& g = game::g_game;
        char line[96];
        snprintf(line, sizeof line, "score=%d lives=%d stage=%d cleared=%d", g.score.Get(), g.lives.Get(), g.stage,
                 outcome == game::GameOutcome::kCleared ? 1 : 0);
        g_watch.outcome = line;
    }
    static void TearDownTestSuite() {
        media::End();
        fixtures::RemoveAll(dir_);
    }
};
std::string Sight::dir_;

// Frames of play with a shot within 40 pixels of the point: at 3:1 or
// better, each shot against the field beyond its own picture, and the point
// against the field beyond its own, stage by stage.
TEST_F(Sight, EveryShotNearThePointStandsOutInNinetyNineFramesInAHundredOnEveryStage) {
    Play(true);
    ASSERT_EQ(g_watch.outcome, "score=6697 lives=2 stage=2 cleared=1") << "not the recorded game";
    ASSERT_GT(g_watch.play.size(), 10000u);
    struct Count {
        size_t frames = 0, shots_ok = 0, point_ok = 0;
    };
    std::map<int, Count> by_stage;
    std::vector<PlayFrame> worst;
    for (const PlayFrame& f : g_watch.play) {
        if (f.near == 0) continue;
        Count& c = by_stage[f.stage];
        c.frames++;
        c.shots_ok += f.worst >= 3;
        c.point_ok += f.point >= 3;
        if (f.worst < 3) worst.push_back(f);
    }
    std::string report;
    char line[160];
    size_t frames = 0;
    for (const auto& [stage, c] : by_stage) {
        snprintf(line, sizeof line,
                 "stage %d: %zu frames with a shot near; shots at 3:1 in %zu (%.2f %%), the point in %zu (%.2f %%)\n",
                 stage, c.frames, c.shots_ok, 100.0 * double(c.shots_ok) / double(c.frames), c.point_ok,
                 100.0 * double(c.point_ok) / double(c.frames));
        report += line;
        frames += c.frames;
    }
    std::sort(worst.begin(), worst.end(), [](const PlayFrame& a, const PlayFrame& b) { return a.worst < b.worst; });
    for (size_t i = 0; i < std::min<size_t>(worst.size(), 16); ++i) {
        snprintf(line, sizeof line, "  frame %u (stage %d): %.2f : 1 with %d shots near, the worst at (%.0f, %.0f)\n",
                 worst[i].clock, worst[i].stage, worst[i].worst, worst[i].near, worst[i].worst_at[0],
                 worst[i].worst_at[1]);
        report += line;
    }
    printf("%s", report.c_str());
    EXPECT_GT(frames, 500u) << "the recorded game grazes: shots come near";
    EXPECT_EQ(by_stage.size(), 3u) << report;
    for (const auto& [stage, c] : by_stage) {
        EXPECT_GE(double(c.shots_ok), 0.99 * double(c.frames)) << "stage " << stage << "\n" << report;
        EXPECT_GE(double(c.point_ok), 0.99 * double(c.frames)) << "stage " << stage << "\n" << report;
    }
}

// ---- the opening cut-in ---------------------------------------------------------

// The screen's lettering where `mask` (the caption drawn alone over black)
// is bright: its 5th-percentile luminance (so a caption a wipe strip still
// half covers does not pass) against the 95th percentile of the pixels
// within 3 of a letter.
double CaptionContrast(const std::vector<double>& mask, const std::vector<double>& shown, int y0, int y1) {
    std::vector<double> letters, around;
    fixtures::LetteringSamples(mask, shown, y0, y1, &letters, &around);
    if (letters.empty() || around.empty()) return 0;
    return Contrast(Percentile(letters, 5), Percentile(around, 95));
}

std::vector<double> Drawn(int image, float x) {
    media::SetClip(0, 0, 640, 480);
    media::SetBlend(media::kBlendAlpha, 255);
    media::SetBrightness(0, 0, 0);
    media::DrawBox(0, 0, 640, 480, 0);
    media::SetBrightness(255, 255, 255);
    media::DrawImage(x, 120, image);
    std::vector<uint8_t> rgba;
    EXPECT_TRUE(media::ReadScreen(&rgba));
    return Lum(rgba);
}

TEST_F(Sight, EachCallOfTheCutInReadsForASecond) {
    using core::sheets::kCaption;
    Play(false);
    ASSERT_EQ(g_watch.cutin_shots.size(), 48u);
    const int sheet = core::LoadSheet(core::sheets::kCaptions);
    int picture[4];
    for (int k = 0; k < 4; ++k)
        picture[k] = core::Cut(kCaption.At(k % 2, kCaption.w, 0).At(k / 2, 0, kCaption.h), sheet);
    std::map<int, std::vector<double>> shown;
    for (const auto& [c, path] : g_watch.cutin_shots) {
        media::Pixels px;
        ASSERT_TRUE(media::DecodeImage(fixtures::ReadFile(path), &px)) << path;
        shown[c] = Lum(px.rgba);
    }
    std::string report;
    for (int k = 1; k < 4; ++k) {
        // The call's rows: where its cross-fading picture lights it.
        const std::vector<double> light = Drawn(picture[k], 140);
        int top = 480, bottom = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (light[size_t(y) * 640 + size_t(x)] >= 0.1) top = std::min(top, y), bottom = std::max(bottom, y + 1);
        ASSERT_LT(top, bottom) << "call " << k;
        // How far into the picture its lettering reaches: it reads only once
        // that is on the screen.
        const std::vector<double> whole = Drawn(picture[0], 140);
        int reach = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < 640; ++x)
                if (whole[size_t(y) * 640 + size_t(x)] >= 0.5) reach = std::max(reach, x - 140);
        int readable = 0;
        std::string frames;
        for (const auto& [c, screen] : shown) {
            const float x = 320.0f - float(c - 8) * 6.25f;
            const std::vector<double> mask = Drawn(picture[0], x);
            const double contrast = x + float(reach) < 639 ? CaptionContrast(mask, screen, top, bottom) : 0;
            if (contrast >= 4.5) {
                ++readable;
                frames += " " + std::to_string(c);
            }
        }
        report +=
            "call " + std::to_string(k) + ": " + std::to_string(readable) + " frames at 4.5:1 (c =" + frames + ")\n";
        EXPECT_GE(readable, 32) << "call " << k;
    }
    printf("%s", report.c_str());
    for (int h : picture) media::DeleteImage(h);
    media::DeleteImage(sheet);
}

}  // namespace
