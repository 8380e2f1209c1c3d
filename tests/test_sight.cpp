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

// ---- stars and lettering ----------------------------------------------------

// The screens a player reads over a starry picture, each as the real program
// shows it (reached by keys from the start) over the picture it draws first.
struct Lettered {
    const char* what;
    const char* keys;  // or "replay": the recorded game, for its staff roll
    std::vector<int> frames;
    const char* backdrop;
};
// Z at the title, then the menu's items by Down and Z; S on the configuration screen.
const Lettered kLettered[] = {
    {"the title's prompt", "", {120}, core::sheets::kTitlePicture.path},
    {"the title menu", "130 z\n131 -\n", {160}, core::sheets::kTitlePicture.path},
    {"the best nights", "130 z\n131 -\n145 down\n146 -\n150 z\n151 -\n", {200}, core::sheets::kBackdrop.path},
    {"the configuration",
     "130 z\n131 -\n145 down\n146 -\n147 down\n148 -\n150 z\n151 -\n",
     {200},
     core::sheets::kConfigBack.path},
    {"the settings",
     "130 z\n131 -\n145 down\n146 -\n147 down\n148 -\n150 z\n151 -\n200 k:S\n201 -\n",
     {230},
     core::sheets::kSettingsBack.path},
    {"the music room",
     "130 z\n131 -\n145 down\n146 -\n147 down\n148 -\n149 down\n150 -\n152 z\n153 -\n",
     {220},
     core::sheets::kListenBack.path},
    {"the pause menu", "130 z\n131 -\n150 z\n151 -\n200 esc\n201 -\n", {240}, core::sheets::kBackdrop.path},
    {"the staff roll", "replay", {13200, 13500, 13800, 14100, 14300}, core::sheets::kEndingPicture.path},
    {"the story",
     "130 z\n131 -\n150 z\n151 -\n200 z\n201 -\n250 z\n251 -\n",
     {390},
     core::sheets::kStoryPicture[0].path},
};

// A star of a picture: a point brighter than everything 6 to 8 pixels
// around it (a moon's rim or a streak of light has its own light there).
std::vector<std::pair<int, int>> Stars(const std::vector<double>& sky) {
    std::vector<std::pair<int, int>> stars;
    for (int y = 8; y < 472; ++y)
        for (int x = 8; x < 632; ++x) {
            const double l = sky[size_t(y) * 640 + size_t(x)];
            double ring = 0, near = 0;
            for (int dy = -8; dy <= 8; ++dy)
                for (int dx = -8; dx <= 8; ++dx) {
                    const double d = std::hypot(dx, dy), v = sky[size_t(y + dy) * 640 + size_t(x + dx)];
                    if (d >= 6 && d <= 8) ring = std::max(ring, v);
                    if (d <= 1.5 && d > 0) near = std::max(near, v);
                }
            if (l - ring > 0.05 && l >= near) stars.push_back({x, y});
        }
    return stars;
}

// No star of the picture under a screen lies within 20 pixels of its
// lettering (whatever the screen draws brighter than the picture), the
// frame-rate display's included: a point of light by a letter reads as part
// of it.
// The stars of a picture that lie within 20 pixels of what a screen shows
// brighter than the picture (its lettering), one line each.
std::string StarsByLettering(const std::string& what, const std::vector<std::pair<int, int>>& stars,
                             const std::vector<double>& sky, const std::vector<double>& shown) {
    std::string found;
    for (const auto& [x, y] : stars) {
        bool near = false;
        for (int dy = -20; dy <= 20 && !near; ++dy)
            for (int dx = -20; dx <= 20 && !near; ++dx) {
                const int lx = x + dx, ly = y + dy;
                if (lx < 0 || ly < 0 || lx >= 640 || ly >= 480 || dx * dx + dy * dy > 400) continue;
                const size_t i = size_t(ly) * 640 + size_t(lx);
                near = shown[i] - sky[i] > 0.2;
            }
        if (near) found += what + ": a star at " + std::to_string(x) + "," + std::to_string(y) + "\n";
    }
    return found;
}

TEST_F(Sight, NoStarWithinTwentyPixelsOfAnyLettering) {
    std::string report;
    for (const Lettered& screen : kLettered) {
        std::vector<std::string> run = {LT_GAME_EXE, "--headless", "--save-dir", dir_ + "/stars-sd"};
        if (std::string(screen.keys) == "replay") {
            run.insert(run.end(), {"--replay", std::string(LT_SOURCE_DIR) + "/tests/data/full-game.qv"});
        } else {
            fixtures::WriteFile(dir_ + "/stars-input.txt", screen.keys);
            run.insert(run.end(),
                       {"--input", dir_ + "/stars-input.txt", "--frames", std::to_string(screen.frames.back() + 2)});
        }
        for (int f : screen.frames)
            run.insert(run.end(), {"--shot", std::to_string(f) + ":" + dir_ + "/stars" + std::to_string(f) + ".png"});
        ASSERT_EQ(fixtures::Run(run), 0) << screen.what;
        const int backdrop = media::LoadImage(screen.backdrop);
        ASSERT_NE(backdrop, media::kNone) << screen.backdrop;
        media::SetClip(0, 0, 640, 480);
        media::SetBlend(media::kBlendAlpha, 255);
        media::SetBrightness(255, 255, 255);
        media::DrawImage(0, 0, backdrop);
        media::DeleteImage(backdrop);
        std::vector<uint8_t> rgba;
        ASSERT_TRUE(media::ReadScreen(&rgba));
        const std::vector<double> sky = Lum(rgba);
        const std::vector<std::pair<int, int>> stars = Stars(sky);
        for (int f : screen.frames) {
            media::Pixels px;
            ASSERT_TRUE(media::DecodeImage(fixtures::ReadFile(dir_ + "/stars" + std::to_string(f) + ".png"), &px))
                << screen.what << " at frame step " << f;
            report += StarsByLettering(std::string(screen.what) + " (frame step " + std::to_string(f) + ")", stars, sky,
                                       Lum(px.rgba));
        }
    }
    EXPECT_EQ(report, "");
}

// ---- the hit ---------------------------------------------------------------

// The game to its game-over hit (the last stage, the player left where it
// starts until its second life is lost), the 24 screens from that hit on
// shot into `dir`; with `burst` false the hit's shards are taken out of the
// game before each frame, the game's course the same (nothing touches a
// shard). The frames from the first hit to the game-over hit, or 0 when
// there was none.
uint32_t PlayToTheGameOverHit(const std::string& dir, bool burst) {
    static uint32_t first, hit;
    static std::string to;
    static bool shown;
    first = 0, hit = 0, to = dir, shown = burst;
    // The same random draws, and the same calendar second at the same moment
    // of it should the game seed them from the clock.
    media::Sleep(1000 - media::Ticks() % 1000);
    media::SetCalendarStart(1230768000 - int64_t(media::Ticks() / 1000));
    media::SeedRandom(1);
    game::GameParams params;
    params.start_stage = 2;
    params.single_stage = true;
    params.before_frame = [](const stage::GameState& g) {
        if (!shown)
            std::erase_if(game::g_game.objects,
                          [](const stage::LiveObject& o) { return o.behaviour == stage::Behaviour::kShard; });
        if (!first && g.lives.Get() == 1) first = g.clock;
        if (!hit && g.lives.Get() == 0 && g.player.invulnerable != 0) {
            hit = g.clock;
            for (uint32_t k = 0; k < 24; ++k)
                engine::g_automation.shots.push_back(
                    {engine::g_frame.steps + k, to + "/" + std::to_string(k) + ".png"});
        }
        if (g.clock > 20000 || (hit && engine::g_automation.shots.empty())) engine::g_system.return_to_title = true;
    };
    game::GameScene(params);
    engine::g_system.return_to_title = false;
    return hit ? hit - first : 0;
}

// The burst of light where the player is hit, at the game-over hit: in no
// frame of it does the burst burn more than 2 % of the screen to white
// (what is white with it and not without it; a beam's white core is the
// beam's own). The hit's own frame draws its shards before they can be
// taken out, so the frames from the next one on are measured.
TEST_F(Sight, TheGameOverHitBurnsNoMoreThanTwoPercentOfTheScreenToWhite) {
    const std::string with = dir_ + "/hit", without = dir_ + "/unlit";
    fixtures::MakeDirs(with);
    fixtures::MakeDirs(without);
    const uint32_t between = PlayToTheGameOverHit(with, true);
    ASSERT_NE(between, 0u) << "the player was never hit a second time";
    ASSERT_EQ(PlayToTheGameOverHit(without, false), between) << "not the same game";
    double worst = 0;
    int worst_at = -1;
    for (int k = 1; k < 24; ++k) {
        media::Pixels lit, unlit;
        const std::string name = "/" + std::to_string(k) + ".png";
        ASSERT_TRUE(media::DecodeImage(fixtures::ReadFile(with + name), &lit)) << k;
        ASSERT_TRUE(media::DecodeImage(fixtures::ReadFile(without + name), &unlit)) << k;
        auto white = [](const media::Pixels& px, size_t i) {
            return px.rgba[i] >= 250 && px.rgba[i + 1] >= 250 && px.rgba[i + 2] >= 250;
        };
        int burnt = 0;
        for (size_t i = 0; i + 3 < lit.rgba.size(); i += 4) burnt += white(lit, i) && !white(unlit, i);
        const double part = double(burnt) / (640.0 * 480.0);
        if (part > worst) worst = part, worst_at = k;
    }
    printf("the hit burns at most %.2f %% of the screen to white (%d frames after it)\n", 100 * worst, worst_at);
    EXPECT_LE(worst, 0.02);
}

}  // namespace
