// The behaviours of every live object but the boss: balls, pellets, beams,
// emitters, wall movers, and the picture-only banner, shards and sparks.
#include <cmath>

#include "core/core.h"
#include "core/pictures.h"
#include "stage/stage.h"
#include "media/media.h"

namespace stage {

namespace {

int32_t Age(const GameState& g, int32_t birth) { return int32_t(g.clock - uint32_t(birth)); }

// A banner's frames: it leaves on its 51st.
constexpr int32_t kBannerLife = 51;

void Plain() {
    media::SetBrightness(255, 255, 255);
    media::SetBlend(media::kBlendAlpha, 255);
}

// A shot is drawn when the object pass ends (DrawShots), over the sparks,
// shards and beams of the pass: the glare of a long graze never lies on a
// shot near the player.
void DrawShot(const GameState& g, float x, float y, int image, float half) {
    if (media::DrawingDisabled()) return;  // undrawn (the planner's copies, --nodraw): only the rules
    const ClipRect c = FieldClip(g.bounds, x, y);
    g_assets.shot_draws.push_back({{c.x1, c.y1, c.x2, c.y2}, WrapX(x) - half, WrapY(y) - half, image});
}

void Fire(GameState& g, float x, float y, float vx, float vy) { Spawn(g, Behaviour::kPellet, PelletRec{x, y, vx, vy}); }

// A soft round glow filling the square of `half` around (x, y), tinted and
// added to the screen at `opacity`: the shards of a hit.
void GlowBox(const GameState& g, float x, float y, float half, int r, int gr, int b, int opacity) {
    if (media::DrawingDisabled()) return;
    SetFieldClip(g, x, y);
    media::SetBlend(media::kBlendAdd, opacity);
    media::SetBrightness(r, gr, b);
    media::DrawImageStretched(float(core::Trunc(x - half)), float(core::Trunc(y - half)), float(core::Trunc(x + half)),
                              float(core::Trunc(y + half)), g_assets.shard);
    media::SetBlend(media::kBlendAlpha, 255);
}

constexpr float kBallAccel = 0.2f;
// A beam's pictures: both 160 thick; the horizontal one as long as the band,
// the vertical one shorter, so its band reaches beyond the picture's tail.
constexpr float kBeamHalfThickness = 80;
constexpr float kVBeamPictureLength = 240;

}  // namespace

namespace {

// A ball moves, then speeds up along each axis it moves on.
void MoveBall(float& x, float& y, float& vx, float& vy) {
    x = x + vx;
    y = y + vy;
    vx = vx + kBallAccel * Sign(vx);
    vy = vy + kBallAccel * Sign(vy);
}

// A ball's contact, removal and picture, after its move.
bool FinishBall(GameState& g, float x, float y, float vx, float vy) {
    TouchCircle(g, x, y, kBallHitRadius, kBallHitRadius + kGrazeMargin);
    if (IsOutOfField(x, y, vx, vy)) return true;
    DrawShot(g, x, y, g_assets.ball, 77);
    return false;
}

}  // namespace

bool Ball(BallRec& r, GameState& g) {
    MoveBall(r.x, r.y, r.vx, r.vy);
    return FinishBall(g, r.x, r.y, r.vx, r.vy);
}

bool BurstBall(BurstBallRec& r, GameState& g) {
    MoveBall(r.x, r.y, r.vx, r.vy);
    if (Age(g, r.birth) == 12) {
        // Three rings of twelve, direction by direction.
        for (int32_t a = 0; a < 360; a += 30)
            for (int k = 10; k <= 12; ++k) Fire(g, r.x, r.y, core::CosDeg(a) * float(k), core::SinDeg(a) * float(k));
        PlaySe(g, kSeFire);
    }
    return FinishBall(g, r.x, r.y, r.vx, r.vy);
}

bool Pellet(PelletRec& r, GameState& g) {
    r.x = r.x + r.vx;
    r.y = r.y + r.vy;
    TouchCircle(g, r.x, r.y, kPelletHitRadius, kPelletHitRadius + kGrazeMargin);
    if (IsOutOfField(r.x, r.y, r.vx, r.vy)) return true;
    DrawShot(g, r.x, r.y, g_assets.pellet, 21);
    return false;
}

bool Beam(BeamRec& r, GameState& g) {
    if (!IsBeamKind(r.kind)) return false;  // a beam of no kind does nothing, for ever
    // Contact uses the head before this frame's move.
    TouchBeam(g, r.kind, r.x, r.y);
    switch (r.kind) {
        case kBeamRight: r.x = r.x + r.speed; break;
        case kBeamDown: r.y = r.y + r.speed; break;
        case kBeamLeft: r.x = r.x - r.speed; break;
        case kBeamUp: r.y = r.y - r.speed; break;
    }
    bool gone;
    switch (r.kind) {
        // Gone once the picture's tail has left the screen.
        case kBeamRight: gone = r.x > media::kScreenW + kBeamLength; break;
        case kBeamDown: gone = r.y > media::kScreenH + kVBeamPictureLength; break;
        case kBeamLeft: gone = r.x < -kBeamLength; break;
        default: gone = r.y < -kVBeamPictureLength; break;
    }
    if (media::DrawingDisabled()) return gone;
    SetFieldClip(g, r.x, r.y);
    Plain();
    const float wx = WrapX(r.x), wy = WrapY(r.y);
    const GameAssets& a = g_assets;
    switch (r.kind) {
        case kBeamRight:
            media::DrawImageStretched(wx - kBeamLength, wy - kBeamHalfThickness, wx, wy + kBeamHalfThickness, a.hbeam);
            break;
        case kBeamDown:
            media::DrawImageStretched(wx - kBeamHalfThickness, wy - kVBeamPictureLength, wx + kBeamHalfThickness, wy,
                                      a.vbeam);
            break;
        case kBeamLeft:
            media::DrawImageStretched(wx, wy - kBeamHalfThickness, wx + kBeamLength, wy + kBeamHalfThickness, a.hbeam);
            break;
        default:
            media::DrawImageStretched(wx - kBeamHalfThickness, wy, wx + kBeamHalfThickness, wy + kVBeamPictureLength,
                                      a.vbeam);
            break;
    }
    return gone;
}

namespace {

void SideAndTopFans(GameState& g, int32_t t) {
    int volleys = t % 48 == 0 ? 2 : 1;
    float s = core::g_sine[t % 360];
    for (int k = 0; k < volleys; ++k) {
        float v = k == 0 ? 2.0f : 6.0f;
        struct {
            float x, y;
            int32_t angle;
        } shots[4] = {
            {-720, 240, core::Trunc(15.0f * s)},
            {1360, 240, core::Trunc(15.0f * s + 180.0f)},
            {320, -560, core::Trunc(15.0f * s + 90.0f)},
            {320, -560, core::Trunc(90.0f - 15.0f * s)},
        };
        for (auto& p : shots) Fire(g, p.x, p.y, core::CosDeg(p.angle) * v, core::SinDeg(p.angle) * v);
    }
    PlaySe(g, kSeFire);
}

void TopAndBottomPairs(GameState& g, int32_t t) {
    int32_t d = (2 * t) % 360;
    float s = core::SinDeg(d), c = core::CosDeg(d);
    Fire(g, (320.0f * s + 320.0f) * 0.8f, -560, 0, 2.5f);
    Fire(g, (320.0f * (1.0f - s) + 320.0f) * 0.8f, -560, 0, 2.5f);
    Fire(g, (320.0f * c + 320.0f) * 0.8f, 1040, 0, -2.5f);
    Fire(g, (320.0f * (1.0f - c) + 320.0f) * 0.8f, 1040, 0, -2.5f);
    PlaySe(g, kSeFire);
}

void FallingCurtain(GameState& g, int32_t t) {
    int32_t n = t / 32;
    int32_t base = n % 2 ? 40 : 0;
    float w = 6.0f + 0.3f * float(n);
    for (int32_t i = 0; i < 10; ++i) {
        float x = float(80 * i + base) * 0.8f;
        for (int j = 0; j < 3; ++j) Fire(g, x, -560, 0, w + 0.2f * float(j));
    }
    PlaySe(g, kSeFire);
}

}  // namespace

bool Emitter(EmitterRec& r, GameState& g) {
    int32_t t = Age(g, r.birth);
    if (t >= 0) {
        if (r.kind == kEmitterSideAndTopFans && t % 24 == 0) SideAndTopFans(g, t);
        if (r.kind == kEmitterTopAndBottomPairs && t % 32 == 0) TopAndBottomPairs(g, t);
        if (r.kind == kEmitterFallingCurtain && t % 32 == 0) FallingCurtain(g, t);
    }
    return uint32_t(t) >= uint32_t(r.duration);
}

bool WallMover(WallMoverRec& r, GameState& g) {
    if (r.wall < 0 || r.wall > 3) return false;
    return Approach(g.bounds[r.wall], r.target, r.step);
}

BannerLook BannerAt(int32_t t) {
    if (t < 8) return {(1.0f - 0.125f * float(t)) * 50.0f + 184.0f, core::Trunc(31.875f * float(t))};
    if (t < 20) return {184, 255};
    return {184.0f - float(t - 20) * 0.03125f * 120.0f, 255 - core::Trunc(core::kFade32Step * float(t - 20))};
}

// A banner shown while an earlier one is still up (a stage's close and the
// next stage's name) goes under it, a row lower for each: they never cover
// each other. Only the picture moves; every banner lives as long.
float BannerY(const BannerRec& r, const GameState& g) {
    float y = 182.5f;
    for (const LiveObject& o : g.objects)
        if (o.behaviour == Behaviour::kBanner && &o.record.banner != &r && o.record.banner.birth < r.birth &&
            Age(g, o.record.banner.birth) <= kBannerLife)
            y += float(core::sheets::kBannerRow.h) + 8.0f;
    return y;
}

bool Banner(BannerRec& r, GameState& g) {
    int32_t t = Age(g, r.birth);
    media::SetClip(0, 0, media::kScreenW, media::kScreenH);
    BannerLook look = BannerAt(t);
    media::SetBrightness(255, 255, 255);
    media::SetBlend(media::kBlendAlpha, look.opacity);
    if (r.kind >= 0 && r.kind < kBannerKinds) media::DrawImage(look.x, BannerY(r, g), g_assets.banner[r.kind]);
    media::SetBlend(media::kBlendAlpha, 255);
    return t == kBannerLife;
}

namespace {

// Shards and sparks fly out five times their velocity, then slow down.
void Drift(float& x, float& y, float& vx, float& vy, float drag) {
    x = x + 5.0f * vx;
    y = y + 5.0f * vy;
    vx = drag * vx;
    vy = drag * vy;
}

}  // namespace

// Every shot whole, then every pellet's heart again: where pellets crowd,
// each keeps its light inside the night of the ones drawn after it.
void DrawShots() {
    Plain();
    for (const GameAssets::ShotDraw& d : g_assets.shot_draws) {
        media::SetClip(d.clip[0], d.clip[1], d.clip[2], d.clip[3]);
        media::DrawImage(d.x, d.y, d.image);
    }
    constexpr float kHeartInset = float(core::sheets::kPellet.w - core::sheets::kPelletHeart.w) / 2;
    for (const GameAssets::ShotDraw& d : g_assets.shot_draws) {
        if (d.image != g_assets.pellet) continue;
        media::SetClip(d.clip[0], d.clip[1], d.clip[2], d.clip[3]);
        media::DrawImage(d.x + kHeartInset, d.y + kHeartInset, g_assets.pellet_heart);
    }
    g_assets.shot_draws.clear();
}

bool Shard(ShardRec& r, GameState& g) {
    int32_t t = Age(g, r.birth);
    Drift(r.x, r.y, r.vx, r.vy, 0.95f);
    float h = 50.0f - 0.46875f * float(t);
    // The 128 of a hit start heaped on the player: each glows faintly at
    // first and comes up to a third of the rules' light as they spread, so the
    // heap never burns the field to white and the spread still reads.
    const int light = 100 - core::Trunc(1.5625f * float(t));
    GlowBox(g, r.x, r.y, h, 150, 200, 255, light * std::min(t + 2, 10) / 30);
    return t == 64;
}

bool Spark(SparkRec& r, GameState& g) {
    int32_t t = Age(g, r.birth);
    Drift(r.x, r.y, r.vx, r.vy, 0.9f);
    // The mark's picture fills the spark's box, tinted and added like the box
    // itself: a small soft point, so the marks of a long graze do not pile up
    // into a glare that hides the shots around the player.
    if (!media::DrawingDisabled()) {
        SetFieldClip(g, r.x, r.y);
        media::SetBlend(media::kBlendAdd, 100 - core::Trunc(3.125f * float(t)));
        media::SetBrightness(255, 150, 50);
        media::DrawImage(float(core::Trunc(r.x - 15)), float(core::Trunc(r.y - 15)), g_assets.spark);
        media::SetBlend(media::kBlendAlpha, 255);
    }
    return t == 32;
}

void SpawnHitBurst(GameState& g) {
    for (int i = 0; i < 128; ++i) {
        // Two draws, in this order, into locals.
        uint32_t k = media::Random(3599);
        uint32_t m = media::Random(150);
        float phi = float(k) / 10.0f;
        float q = (float(m) + 100.0f) / 100.0f;
        float f = q * q;
        Spawn(g, Behaviour::kShard,
              ShardRec{g.player.x, g.player.y, LibCos(phi) * f, LibSin(phi) * f, int32_t(g.clock)});
    }
}

}  // namespace stage
