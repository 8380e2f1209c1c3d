// The player: a point moving 8 pixels a frame inside the play-field bounds,
// its lives, the hit step that shots call, and the bound lines.
#include "core/core.h"
#include "core/pictures.h"
#include "stage/stage.h"
#include "media/media.h"

namespace stage {

namespace {
// PlayerUpdate counts this down by one a call. From 128 down to 64 the player is hidden and
// ignores the buttons; the call that finds 64 puts it back at the start, and from 63 to 1 it can
// move and blinks but still cannot be hit.
constexpr int32_t kHitInvulnerable = 128;
constexpr int32_t kBackOnField = 64;
// The graze ring is drawn centred on the player.
constexpr float kRingHalf = float(core::sheets::kRing.w / 2);
}  // namespace

// Opposite buttons held together cancel out, and a diagonal moves by the full speed on both axes.
void PlayerUpdate(GameState& g, uint8_t held) {
    if (g.lives.Get() == 0) return;  // frozen for good after the last life
    Player& p = g.player;
    if (p.invulnerable < kBackOnField) {
        if (held & kHeldLeft) p.x = p.x - p.speed;
        if (held & kHeldUp) p.y = p.y - p.speed;
        if (held & kHeldRight) p.x = p.x + p.speed;
        if (held & kHeldDown) p.y = p.y + p.speed;
        // Right and bottom last: bounds that cross leave the player on them.
        if (p.x < g.bounds[kLeftWall]) p.x = g.bounds[kLeftWall];
        if (p.x > g.bounds[kRightWall]) p.x = g.bounds[kRightWall];
        if (p.y < g.bounds[kTopWall]) p.y = g.bounds[kTopWall];
        if (p.y > g.bounds[kBottomWall]) p.y = g.bounds[kBottomWall];
    }
    if (p.invulnerable != 0) {
        if (p.invulnerable == kBackOnField) {
            p.x = kPlayerStartX;
            p.y = kPlayerStartY;
        }
        p.invulnerable--;
    }
    // Cleared on each update, so the bright ring lasts for one frame unless the graze is set again
    // before drawing.
    p.graze = false;
}

// Setting invulnerable makes a second shot in the same frame return at the first line, so one
// frame costs one life. After the last life PlayerUpdate stops counting, which leaves the value at
// 128: the player stays hidden and further hits take nothing.
void PlayerHit(GameState& g) {
    if (g.player.invulnerable != 0) return;
    PlaySe(g, kSeHit);
    g.player.invulnerable = kHitInvulnerable;
    SpawnHitBurst(g);
    g.lives.Set(g.lives.Get() - 1);
    g.hit_countdown = 64;
}

void ScoreStep(GameState& g) {
    // Added as unsigned so that the largest int32 cannot overflow; a score of 999999999 stays
    // there.
    uint32_t next = uint32_t(g.score.Get()) + 1u;
    g.score.Set(next > 999999999u ? 999999999 : int32_t(next));
}

namespace {

bool PlayerShown(const GameState& g) {
    const Player& p = g.player;
    // While blinking, the player is drawn on even clock values.
    return p.invulnerable == 0 || (p.invulnerable < kBackOnField && !(g.clock & 1u));
}

void ClipToField(const GameState& g) {
    media::SetClip(core::Trunc(g.bounds[kLeftWall]), core::Trunc(g.bounds[kTopWall]), core::Trunc(g.bounds[kRightWall]),
                   core::Trunc(g.bounds[kBottomWall]));
    media::SetBrightness(255, 255, 255);
}

}  // namespace

// The three satellites stand 120 degrees apart and turn 11 degrees a frame: at clock 10 they are
// at 110, 230 and 350.
void DrawPlayerUnderShots(const GameState& g) {
    const Player& p = g.player;
    if (!PlayerShown(g)) return;
    ClipToField(g);
    media::SetBlend(media::kBlendAlpha, p.graze ? 255 : 100);
    media::DrawImage(p.x - kRingHalf, p.y - kRingHalf, g_assets.ring);
    media::SetBlend(media::kBlendAlpha, 100);
    for (uint32_t k = 0; k < 3; ++k) {
        int32_t a = int32_t((g.clock * 11u + 120u * k) % 360u);
        media::DrawImage(p.x + core::CosDeg(a) * 46.0f - 16.0f, p.y + core::SinDeg(a) * 46.0f - 16.0f,
                         g_assets.satellite);
    }
    media::SetBlend(media::kBlendAlpha, 255);
}

// Each of the three pictures lasts four clock frames. The cross lines are given the screen's full
// length and rely on the clip to end at the bounds.
void DrawPlayer(const GameState& g) {
    const Player& p = g.player;
    if (!PlayerShown(g)) return;
    ClipToField(g);
    media::SetBlend(media::kBlendAlpha, 255);
    media::DrawImage(p.x - 48, p.y - 48, g_assets.player[(g.clock >> 2) % 3]);
    media::SetBlend(media::kBlendAlpha, 100);
    const int ix = core::Trunc(p.x), iy = core::Trunc(p.y);
    media::DrawLine(0, iy, media::kScreenW, iy, media::Rgb(255, 255, 255));
    media::DrawLine(ix, 0, ix, media::kScreenH, media::Rgb(255, 255, 255));
    media::SetBlend(media::kBlendAlpha, 255);
}

// Sets no clip of its own, so whatever clip is in force applies to the lines.
void DrawBoundLines(const GameState& g) {
    media::SetBrightness(255, 255, 255);
    media::SetBlend(media::kBlendAlpha, 255);
    media::DrawImage(g.bounds[kLeftWall] - 7, 0, g_assets.linev);
    media::DrawImage(0, g.bounds[kTopWall] - 7, g_assets.lineh);
    media::DrawImage(g.bounds[kRightWall] - 7, 0, g_assets.linev);
    media::DrawImage(0, g.bounds[kBottomWall] - 7, g_assets.lineh);
}

}  // namespace stage
