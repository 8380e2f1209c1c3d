// The boss: one live object that cannot be touched, running a fixed sequence
// of fourteen states on its own counter (so pausing never shifts it), 1500
// frames of volleys, then the ending fade. Each state is a function of the
// frames spent in it; a state moves on by naming the next one.
#include "core/core.h"
#include "media/media.h"
#include "stage/stage.h"

namespace stage {

namespace {

// One frame of the boss.
struct BossStep {
    BossRec& boss;
    GameState& g;
    const int32_t t;  // frames spent in the current state (0 on its first)
    // How this frame draws it: opacity 0 ... 255, and whether it shows the
    // dash picture instead of the hovering one.
    float opacity = 255;
    bool dash = false;

    void Go(BossState next) {
        boss.state = next;
        boss.counter = -1;
    }
    void FadeIn() { opacity = core::kFade32Step * float(t); }
    void FadeOut() { opacity = 255.0f - core::kFade32Step * float(t); }
    void Hidden() { opacity = 0; }
    void Shot(float x, float y, int32_t angle, float v) {
        Spawn(g, Behaviour::kPellet, PelletRec{x, y, core::CosDeg(angle) * v, core::SinDeg(angle) * v});
    }
    void Fire() { PlaySe(g, kSeFire); }
};

// ---- volleys ----

void Ring(BossStep& b, int32_t base, float v) {
    for (int32_t k = 0; k <= 105; k += 15) b.Shot(b.boss.x, b.boss.y, 3 * (base + k), v);
    b.Fire();
}

void Spiral(BossStep& b) {
    int32_t p = 0;
    for (int ring = 0; ring < 20; ++ring)
        for (int j = 0; j < 5; ++j) {
            float v = ring % 2 == 0 ? float((j + 5) * 2) : float(j + 5);
            b.Shot(b.boss.x, b.boss.y, p, v);
            p += 2;
        }
    b.Fire();
}

void Fan(BossStep& b) {
    const int32_t t = b.t;
    int32_t a0 = core::Trunc(AngleTo(float(t - 64) + 160.0f - b.boss.x, 240.0f - b.boss.y));
    for (int i = 0; i < 5; ++i) {
        int32_t a = a0 + (-60 + 30 * i);
        float v = 0.5f * float(i) + 2.0f;
        if ((t / 5) % 2 == 0) v = v * 2.0f;
        Spawn(b.g, Behaviour::kPellet, PelletRec{b.boss.x, b.boss.y, core::CosDeg(a) * v * 0.5f, core::SinDeg(a) * v});
    }
    b.Fire();
}

void Curtain(BossStep& b) {
    int n = 0;
    for (int32_t s = 0; s <= 632; s += 8, ++n)
        Spawn(b.g, Behaviour::kPellet, PelletRec{float(s), -32, 0, float(5 + n % 8)});
    b.Fire();
}

// ---- the states, in order ----

void Appear(BossStep& b) {
    b.FadeIn();
    if (b.t == 32) b.Go(kBossRings);
}

void Rings(BossStep& b) {
    const int32_t t = b.t;
    if (t >= 32 && t < 96 && t % 3 == 0) Ring(b, t / 3, float(t / 3) * 0.5f + 2.0f);
    if (t >= 112 && t % 2 == 0) Ring(b, (96 - t) / 3, float(t / 3) * 0.5f + 2.0f);
    if (t == 160) b.Go(kBossDashSpiral);
}

// A dash to the left, fading, with fans of five aimed back; then a spiral.
void DashSpiral(BossStep& b) {
    const int32_t t = b.t;
    if (t >= 32 && t < 64) {
        b.boss.x = b.boss.x - 8;
        b.dash = true;
        b.opacity = 255.0f - core::kFade32Step * float(t - 32);
        if (t % 3 == 0) {
            int32_t q = (t - 32) / 3;
            for (int i = 0; i < 5; ++i)
                b.Shot(b.boss.x, b.boss.y, (12 - q) * 10, 3.0f + 0.5f * float(q) + 0.5f * float(i));
            b.Fire();
        }
    }
    if (t == 80) Spiral(b);
    if (t == 128) b.Go(kBossVanish);
}

void Vanish(BossStep& b) {
    if (b.t < 32)
        b.FadeOut();
    else
        b.Hidden();
    if (b.t == 64) {
        b.boss.x = kBossHomeX;
        b.Go(kBossReappear);
    }
}

void Reappear(BossStep& b) {
    b.FadeIn();
    if (b.t == 32) b.Go(kBossMirroredPairs);
}

void MirroredPairs(BossStep& b) {
    const int32_t t = b.t;
    if (t % 2 == 0) {
        int32_t h = t / 2;
        int32_t a = (16 * h) % 180;
        float v = 0.2f * float(h) + 2.0f;
        b.Shot(b.boss.x, b.boss.y, a, v);
        b.Shot(b.boss.x, b.boss.y, 180 - a, v);
        b.Fire();
    }
    if (t == 112) b.Go(kBossRest);
}

void Rest(BossStep& b) {
    if (b.t == 32) b.Go(kBossCrossfire);
}

void Crossfire(BossStep& b) {
    const int32_t t = b.t;
    if (t < 32) {
        b.FadeOut();
    } else {
        b.Hidden();
        int32_t s = (27 * t) % media::kScreenW;
        // Slanting toward the middle: the fraction is taken in floating
        // point (as whole numbers it would be 0 for every s the state can
        // reach, and the volleys would fall straight down).
        float vx = float(320 - s) / 320.0f * 20.0f;
        for (int i = 0; i < 3; ++i) Spawn(b.g, Behaviour::kPellet, PelletRec{float(s), -32, vx, float(2 * i + 3)});
        b.Fire();
    }
    if (t == 160) b.Go(kBossAimedShots);
}

void AimedShots(BossStep& b) {
    const int32_t t = b.t;
    if (t < 64) {
        b.opacity = core::kFade64Step * float(t);
    } else if (t % 2 == 0) {
        int32_t a = core::Trunc(AngleTo(b.g.player.x - b.boss.x, b.g.player.y - b.boss.y));
        b.Shot(b.boss.x, b.boss.y, a, float(t - 64) * 0.5f + 2.0f);
        b.Fire();
    }
    if (t == 128) b.Go(kBossLowSweep);
}

// Low across the field from the right, dashing, with fans up at the player's side.
void LowSweep(BossStep& b) {
    const int32_t t = b.t;
    if (t < 32) {
        b.FadeOut();
        return;
    }
    b.boss.x = float(736 - 2 * (t - 64));
    b.boss.y = 432;
    b.dash = true;
    if (t % 5 == 0) Fan(b);
    if (b.boss.x <= -96) {
        b.boss.x = kBossHomeX;
        b.boss.y = kBossHomeY;
        b.Go(kBossReturn);
    }
}

void Return(BossStep& b) {
    b.FadeIn();
    if (b.t == 32) b.Go(kBossCurtain);
}

void CurtainState(BossStep& b) {
    if (b.t == 0) Curtain(b);
    if (b.t == 128) {
        b.g.ending_fade = 64;
        b.Go(kBossFarewell);
    }
}

void Farewell(BossStep& b) {
    b.FadeOut();
    if (b.t == 32) b.Go(kBossGone);
}

void Gone(BossStep& b) { b.Hidden(); }

using StateFn = void (*)(BossStep&);
constexpr StateFn kStates[] = {Appear,    Rings,      DashSpiral, Vanish, Reappear,     MirroredPairs, Rest,
                               Crossfire, AimedShots, LowSweep,   Return, CurtainState, Farewell,      Gone};
static_assert(sizeof kStates / sizeof kStates[0] == kBossGone + 1);

void Draw(const BossStep& b) {
    const BossRec& r = b.boss;
    // The boss is clipped to the play field like every other object.
    SetFieldClip(b.g, r.x, r.y);
    media::SetBrightness(255, 255, 255);
    media::SetBlend(media::kBlendAlpha, core::Trunc(b.opacity));
    if (!b.dash) {
        // Hovering: the picture stretches as it fades in and out.
        constexpr float kHalf = 0.1882352977991104f, kWhole = 0.3764705955982208f;
        const float f = b.opacity;
        float left = r.x - kHalf * f, top = r.y - (96.0f - kHalf * f);
        media::DrawImageStretched(left, top, left + kWhole * f, top + (192.0f - kWhole * f),
                                  g_assets.boss[(b.g.clock / 4) % 3]);
    } else {
        media::DrawImage(r.x - 48, r.y - 48, g_assets.boss[3]);
    }
    media::SetBlend(media::kBlendAlpha, 255);
}

}  // namespace

bool Boss(BossRec& r, GameState& g) {
    r.counter = r.counter + 1;
    BossStep b{r, g, r.counter};
    const int32_t state = r.state;
    (state >= 0 && state <= kBossGone ? kStates[state] : Gone)(b);
    Draw(b);
    return false;
}

}  // namespace stage
