// The game scene's frame over the simulation: the player's hit and lives, the
// HUD, the cut-in and the background.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/core.h"
#include "engine/engine.h"
#include "game/game.h"
#include "stage/stage.h"
#include "stage_sim.h"

namespace {

using namespace stage;

TEST(Player, HitTimeline) {
    Sim s;
    s.g.hit_countdown = -1;
    Spawn(s.g, Behaviour::kPellet, PelletRec{s.g.player.x - 8, s.g.player.y, 0, 0});
    game::GameFrame(s.g, kHeldLeft);  // frame 0: moves onto the pellet and is hit
    EXPECT_EQ(s.g.player.invulnerable, 128);
    EXPECT_EQ(s.g.lives.Get(), 1);
    EXPECT_EQ(s.g.objects.size(), 129u);  // the pellet and 128 shards
    float hit_x = s.g.player.x;
    for (int f = 1; f <= 128; ++f) {
        s.g.clock++;
        game::GameFrame(s.g, kHeldLeft);
        if (f <= 64) { EXPECT_EQ(s.g.player.x, hit_x) << f; }
        if (f == 63) { EXPECT_EQ(s.g.stage, 1); }  // the countdown ran out: next stage
        if (f == 63) { EXPECT_TRUE(s.g.objects.size() <= 1u); }
        if (f == 65) {
            EXPECT_EQ(s.g.player.x, stage::kPlayerStartX);
            EXPECT_EQ(s.g.player.y, stage::kPlayerStartY);
        }
        if (f == 66) { EXPECT_EQ(s.g.player.x, stage::kPlayerStartX - s.g.player.speed); }
    }
    EXPECT_EQ(s.g.player.invulnerable, 0);
    EXPECT_EQ(s.g.se_count[stage::kSeLifeLost], 1);
}

TEST(Player, LostLivesOnEachStage) {
    struct Case {
        int32_t stage;
        int32_t after;
    };
    for (Case c : {Case{0, 1}, Case{1, 2}, Case{2, 2}}) {
        Sim s;
        s.g.stage = c.stage;
        s.g.lives.Set(2);
        stage::PlayerHit(s.g);
        for (int f = 0; f < 64; ++f) game::AfterFrame(s.g);
        EXPECT_EQ(s.g.stage, c.after);
        EXPECT_EQ(s.g.stage_load, c.stage != 2);
        EXPECT_EQ(s.g.hit_countdown, -1);
    }
    // The last life: the closing wipe, then game over once it has run.
    Sim s;
    s.g.lives.Set(1);
    stage::PlayerHit(s.g);
    game::FrameEnd end = game::FrameEnd::kGoOn;
    int frames = 0;
    while (end == game::FrameEnd::kGoOn && frames < 200) {
        end = game::AfterFrame(s.g);
        if (engine::g_frame.wipe.kind != engine::WipeKind::kNone)
            engine::DrawWipe(engine::g_frame.wipe, [](int, int, int, int) {});
        ++frames;
    }
    EXPECT_EQ(end, game::FrameEnd::kGameOver);
    EXPECT_EQ(frames, 64 + 32);
}

TEST(Hud, SeparatorSlots) {
    int glyphs[12];
    ASSERT_EQ(game::ScoreSlots(1000, glyphs), 5);
    EXPECT_EQ(glyphs[3], game::kSeparatorGlyph);
    EXPECT_EQ(glyphs[4], 1);
    ASSERT_EQ(game::ScoreSlots(999999999, glyphs), 11);
    EXPECT_EQ(glyphs[3], game::kSeparatorGlyph);
    EXPECT_EQ(glyphs[7], game::kSeparatorGlyph);
    EXPECT_EQ(game::ScoreSlots(0, glyphs), 1);
    Sim s;
    s.g.score.Set(999999999);
    stage::ScoreStep(s.g);
    EXPECT_EQ(s.g.score.Get(), 999999999);
}

TEST(CutIn, CrossFadeOpacityIsExact) {
    const std::pair<int, int> cases[] = {{0, 0}, {3, 25}, {12, 100}, {15, 125}, {21, 175}, {23, 191}};
    for (auto [r, fade] : cases) EXPECT_EQ(game::CutInFade(r), fade) << r;
}

TEST(Background, ScrollPositionsComeUnder1024AndWrapAt32Bits) {
    struct Case {
        int32_t from;
        float speed, rate;
        int32_t want;
    };
    const Case cases[] = {
        {0, 2.0f, 20.0f, 40},
        {1000, 2.0f, 20.0f, 16},  // past 1024: back under it
        {1023, 0.05f, 21.0f, 0},  // 1.05 truncates to 1
        {0, -1.0f, 20.0f, -20},   // backward: negative, left so
        {-5000, 0.0f, 20.0f, -5000},
        {INT32_MAX - 5, 1.0f, 20.0f, INT32_MIN + 14},          // past the top: wraps, stays below 1024
        {INT32_MIN + 5, -1.0f, 20.0f, INT32_MAX - 14 - 1024},  // past the bottom: wraps, then comes under 1024
        {0, 3e9f, 20.0f, INT32_MAX - 1024},                    // a speed past the range: the nearest end
    };
    for (const Case& c : cases) EXPECT_EQ(game::ScrollBy(c.from, c.speed, c.rate), c.want) << c.from << " " << c.speed;
}

TEST(Background, AnyScriptSpeedScrollsWithoutOverflow) {
    // Far past anything a shipped script asks for, both ways: each frame both
    // layers scroll at the speed reached (the sanitizer build checks that
    // nothing overflows).
    for (int32_t target : {INT32_MIN, INT32_MAX}) {
        GameState g;
        g.bg.target = float(target) / 10.0f;
        g.bg.step = float(INT32_MAX) / 1000.0f;
        for (int f = 0; f < 50; ++f) {
            const GameState before = g;
            game::BackgroundStep(g);
            ASSERT_EQ(g.bg.a, game::ScrollBy(before.bg.a, g.bg.speed, 20.0f)) << target << " frame " << f;
            ASSERT_EQ(g.bg.b, game::ScrollBy(before.bg.b, g.bg.speed, 21.0f)) << target << " frame " << f;
        }
    }
}

}  // namespace
