/*
 * Supplies the plane arithmetic behind the moving objects: angles, lengths, clipping, wrapping and
 * contact with the player. Behaviours pass a position to TouchCircle or TouchBeam, which try the
 * hit radius first and the wider graze radius only on a miss. A hit goes to PlayerHit; a graze
 * spawns sparks and goes to Graze, whose per-frame flag lives in the player.
 */
#include "core/core.h"
#include "stage/stage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "media/media.h"

namespace stage {

namespace {
float Radians(float degrees) { return degrees / 180.0f * kPi; }
}  // namespace

float LibSin(float degrees) { return float(std::sin(double(Radians(degrees)))); }
float LibCos(float degrees) { return float(std::cos(double(Radians(degrees)))); }

// atan2 gives -180 to 180, so negative results are turned up by 360: straight up (0, -1) comes out
// as -90 and returns 270.
float AngleTo(float dx, float dy) {
    float r = float(std::atan2(double(dy), double(dx)));
    float d = r / kPi * 180.0f;
    return d < 0 ? d + 360.0f : d;
}

// Approximates the length without a square root: each pass grows the longer side and shrinks the
// shorter. For 3 and 4, a goes from 4 to about 4.986, then to about 5.
float Distance(float dx, float dy) {
    float a = std::fabs(dx), b = std::fabs(dy);
    if (b > a) std::swap(a, b);
    // Also keeps a zero vector from dividing 0 by 0 below.
    if (b == 0) return a;
    for (int i = 0; i < 2; ++i) {
        float q = b / a;
        float r = q * q;
        float s = r / (r + 4.0f);
        a = a + 2.0f * a * s;
        b = b * s;
    }
    return a;
}

// Only overshooting is clamped and reported at once. Landing exactly on the target returns false,
// and the next call returns true: 0 toward 10 by 5 takes three calls.
bool Approach(float& v, float target, float step) {
    if (target > v) {
        v = v + step;
        if (v > target) {
            v = target;
            return true;
        }
        return false;
    }
    if (target == v) return true;
    v = v - step;
    if (v < target) {
        v = target;
        return true;
    }
    return false;
}

// Position counts only together with outward motion, so shots spawned far outside and flying
// inward survive.
bool IsOutOfField(float x, float y, float vx, float vy) {
    return (vx < 0 && x <= -800) || (vx > 0 && x >= 1440) || (vy < 0 && y <= -600) || (vy > 0 && y >= 1080);
}

// An object on an outer screen and past a wall is clipped to the strip behind that wall; sides are
// tested before top or bottom, left first. The -160, 800, -120 and 600 limits match WrapX and
// WrapY and must change with them.
ClipRect FieldClip(const float bounds[4], float x, float y) {
    int l = core::Trunc(bounds[0]), t = core::Trunc(bounds[1]), r = core::Trunc(bounds[2]), b = core::Trunc(bounds[3]);
    if (x < -160 && x < float(l)) return {0, 0, l, media::kScreenH};
    if (y < -120 && y < float(t)) return {0, 0, media::kScreenW, t};
    if (x > 800 && x > float(r)) return {r, 0, media::kScreenW, media::kScreenH};
    if (y > 600 && y > float(b)) return {0, b, media::kScreenW, media::kScreenH};
    return {l, t, r, b};
}

void SetFieldClip(const GameState& g, float x, float y) {
    ClipRect c = FieldClip(g.bounds, x, y);
    media::SetClip(c.x1, c.y1, c.x2, c.y2);
}

float WrapX(float x) { return x < -160 ? x + media::kScreenW : x > 800 ? x - media::kScreenW : x; }
float WrapY(float y) { return y < -120 ? y + media::kScreenH : y > 600 ? y - media::kScreenH : y; }

void SpawnSparks(GameState& g, float x, float y) {
    uint32_t k = media::Random(3599);
    float phi = float(k) / 10.0f;
    float c = LibCos(phi), s = LibSin(phi);
    int32_t birth = int32_t(g.clock);
    Spawn(g, Behaviour::kSpark, SparkRec{x, y, c, s, birth});
    Spawn(g, Behaviour::kSpark, SparkRec{x, y, 2.0f * c, 2.0f * s, birth});
}

bool NearPlayer(GameState& g, float x, float y, float r, bool sparks) {
    const Player& p = g.player;
    bool inside = Distance(x - p.x, y - p.y) < r;
    if (sparks && inside && p.invulnerable == 0) {
        float theta = AngleTo(p.x - x, p.y - y);
        // Takes the margin back off, so sparks start on the hit circle facing the player: a
        // pellet's 76 gives 14.
        float edge = r - kGrazeMargin;
        SpawnSparks(g, x + LibCos(theta) * edge, y + LibSin(theta) * edge);
    }
    return inside;
}

bool InBeam(GameState& g, int32_t kind, bool sparks, float x, float y, float r) {
    const Player& p = g.player;
    bool inside = false;
    float sx = 0, sy = 0;
    const float edge = r - kGrazeMargin;
    switch (kind) {
        case kBeamRight: inside = x - kBeamLength <= p.x && p.x <= x && std::fabs(p.y - y) < r; break;
        case kBeamDown: inside = y - kBeamLength <= p.y && p.y <= y && std::fabs(p.x - x) < r; break;
        case kBeamLeft: inside = x <= p.x && p.x <= x + kBeamLength && std::fabs(p.y - y) < r; break;
        case kBeamUp: inside = y <= p.y && p.y <= y + kBeamLength && std::fabs(p.x - x) < r; break;
        default: return false;
    }
    if (IsHorizontalBeam(kind)) {
        sx = p.x;
        sy = y + Sign(p.y - y) * edge;
    } else {
        sx = x + Sign(p.x - x) * edge;
        sy = p.y;
    }
    // Spawned on the hit band's edge nearest the player, 126 - 62 = 64 from the centre line.
    if (sparks && inside && p.invulnerable == 0) SpawnSparks(g, sx, sy);
    return inside;
}

namespace {

// Scores one graze per frame at most, though NearPlayer and InBeam have already spawned sparks for
// each grazing shot.
void Graze(GameState& g) {
    if (g.player.graze || g.player.invulnerable != 0) return;
    ScoreStep(g);
    PlaySe(g, kSeGraze);
    g.player.graze = true;
}

}  // namespace

void TouchCircle(GameState& g, float x, float y, float hit_radius, float graze_radius) {
    const Player& p = g.player;
    // Distance is never less than the larger of |dx| and |dy| (each of its
    // steps only adds to it), so a shot that far away touches nothing.
    const float far = std::max(std::fabs(x - p.x), std::fabs(y - p.y));
    if (far >= hit_radius && far >= graze_radius) return;
    if (Distance(x - p.x, y - p.y) < hit_radius) {
        PlayerHit(g);
        return;
    }
    if (NearPlayer(g, x, y, graze_radius, true)) Graze(g);
}

// The hit test passes false for sparks, so a hit leaves none.
void TouchBeam(GameState& g, int32_t kind, float x, float y) {
    if (InBeam(g, kind, false, x, y, kBeamHitHalfWidth)) {
        PlayerHit(g);
        return;
    }
    if (InBeam(g, kind, true, x, y, kBeamHitHalfWidth + kGrazeMargin)) Graze(g);
}

}  // namespace stage
