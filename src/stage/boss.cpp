// The boss: one live object that cannot be touched, running a fixed sequence
// of fourteen states on its own counter (so pausing never shifts it), 1500
// frames of volleys, then the ending fade.
#include "game/assets.h"
#include "game/game_state.h"
#include "media/media.h"
#include "stage/geometry.h"
#include "stage/objects.h"

namespace stage {

namespace {

enum BossState {
    kAppear = 0, kRings, kDashSpiral, kVanish, kReappear, kMirroredPairs, kRest, kCrossfire,
    kAimedShots, kLowSweep, kReturn, kCurtain, kFarewell, kGone,
};

constexpr float kFadeStep = 7.96875f;  // 255 / 32: a fade takes 32 frames

struct Frame {
    BossRec& r;
    game::GameState& g;
    int32_t c;
    float f = 255;  // this frame's opacity; negative shows the dash picture

    void Go(int32_t state) {
        r.state = state;
        r.counter = -1;
    }
    void FadeIn() { f = kFadeStep * float(c); }
    void FadeOut() { f = 255.0f - kFadeStep * float(c); }
    void Shot(float angle_base_x, float angle_base_y, int32_t angle, float v) {
        Spawn(g, Behaviour::kPellet, PelletRec{angle_base_x, angle_base_y, CosDeg(angle) * v, SinDeg(angle) * v});
    }
    void Fire() { game::PlaySe(game::kSeFire); }
};

void Ring(Frame& b, int32_t base, float v) {
    for (int32_t k = 0; k <= 105; k += 15) b.Shot(b.r.x, b.r.y, 3 * (base + k), v);
    b.Fire();
}

void Spiral(Frame& b) {
    int32_t p = 0;
    for (int ring = 0; ring < 20; ++ring)
        for (int j = 0; j < 5; ++j) {
            float v = ring % 2 == 0 ? float((j + 5) * 2) : float(j + 5);
            b.Shot(b.r.x, b.r.y, p, v);
            p += 2;
        }
    b.Fire();
}

void Fan(Frame& b) {
    const int32_t c = b.c;
    int32_t a0 = Trunc(AngleTo(float(c - 64) + 160.0f - b.r.x, 240.0f - b.r.y));
    for (int i = 0; i < 5; ++i) {
        int32_t a = a0 + (-60 + 30 * i);
        float v = 0.5f * float(i) + 2.0f;
        if ((c / 5) % 2 == 0) v = v * 2.0f;
        Spawn(b.g, Behaviour::kPellet, PelletRec{b.r.x, b.r.y, CosDeg(a) * v * 0.5f, SinDeg(a) * v});
    }
    b.Fire();
}

void Curtain(Frame& b) {
    int n = 0;
    for (int32_t s = 0; s <= 632; s += 8, ++n)
        Spawn(b.g, Behaviour::kPellet, PelletRec{float(s), -32, 0, float(5 + n % 8)});
    b.Fire();
}

void RunState(Frame& b) {
    BossRec& r = b.r;
    const int32_t c = b.c;
    switch (r.state) {
        case kAppear:
            b.FadeIn();
            if (c == 32) b.Go(kRings);
            break;
        case kRings:
            if (c >= 32 && c < 96 && c % 3 == 0) Ring(b, c / 3, float(c / 3) * 0.5f + 2.0f);
            if (c >= 112 && c % 2 == 0) Ring(b, (96 - c) / 3, float(c / 3) * 0.5f + 2.0f);
            if (c == 160) b.Go(kDashSpiral);
            break;
        case kDashSpiral:
            if (c >= 32 && c < 64) {
                r.x = r.x - 8;
                b.f = -(255.0f - kFadeStep * float(c - 32));
                if (c % 3 == 0) {
                    int32_t q = (c - 32) / 3;
                    for (int i = 0; i < 5; ++i) b.Shot(r.x, r.y, (12 - q) * 10, 3.0f + 0.5f * float(q) + 0.5f * float(i));
                    b.Fire();
                }
            }
            if (c == 80) Spiral(b);
            if (c == 128) b.Go(kVanish);
            break;
        case kVanish:
            if (c < 32) b.FadeOut(); else b.f = 0;
            if (c == 64) {
                r.x = 320;
                b.Go(kReappear);
            }
            break;
        case kReappear:
            b.FadeIn();
            if (c == 32) b.Go(kMirroredPairs);
            break;
        case kMirroredPairs:
            if (c % 2 == 0) {
                int32_t h = c / 2;
                int32_t a = (16 * h) % 180;
                float v = 0.2f * float(h) + 2.0f;
                b.Shot(r.x, r.y, a, v);
                b.Shot(r.x, r.y, 180 - a, v);
                b.Fire();
            }
            if (c == 112) b.Go(kRest);
            break;
        case kRest:
            if (c == 32) b.Go(kCrossfire);
            break;
        case kCrossfire:
            if (c < 32) {
                b.FadeOut();
            } else {
                b.f = 0;
                int32_t s = (27 * c) % 640;
                // Slanting toward the middle: the fraction is taken in floating
                // point (as whole numbers it would be 0 for every s the state
                // can reach, and the volleys would fall straight down).
                float vx = float(320 - s) / 320.0f * 20.0f;
                for (int i = 0; i < 3; ++i)
                    Spawn(b.g, Behaviour::kPellet, PelletRec{float(s), -32, vx, float(2 * i + 3)});
                b.Fire();
            }
            if (c == 160) b.Go(kAimedShots);
            break;
        case kAimedShots:
            if (c < 64) {
                b.f = 3.984375f * float(c);
            } else if (c % 2 == 0) {
                int32_t a = Trunc(AngleTo(b.g.player.x - r.x, b.g.player.y - r.y));
                b.Shot(r.x, r.y, a, float(c - 64) * 0.5f + 2.0f);
                b.Fire();
            }
            if (c == 128) b.Go(kLowSweep);
            break;
        case kLowSweep:
            if (c < 32) {
                b.FadeOut();
                break;
            }
            r.x = float(736 - 2 * (c - 64));
            r.y = 432;
            b.f = -255;
            if (c % 5 == 0) Fan(b);
            if (r.x <= -96) {
                r.x = 320;
                r.y = 100;
                b.Go(kReturn);
            }
            break;
        case kReturn:
            b.FadeIn();
            if (c == 32) b.Go(kCurtain);
            break;
        case kCurtain:
            if (c == 0) Curtain(b);
            if (c == 128) {
                b.g.ending_fade = 64;
                b.Go(kFarewell);
            }
            break;
        case kFarewell:
            b.FadeOut();
            if (c == 32) b.Go(kGone);
            break;
        default:
            b.f = 0;
            break;
    }
}

}  // namespace

bool Boss(BossRec& r, game::GameState& g) {
    r.counter = r.counter + 1;
    Frame b{r, g, r.counter};
    RunState(b);
    const float f = b.f;
    // The boss is clipped to the play field like every other object.
    SetFieldClip(g, r.x, r.y);
    media::SetBrightness(255, 255, 255);
    const game::GameAssets& a = game::g_assets;
    if (f >= 0) {
        constexpr float kHalf = 0.1882352977991104f, kWhole = 0.3764705955982208f;
        float left = r.x - kHalf * f, top = r.y - (96.0f - kHalf * f);
        media::SetBlend(media::kBlendAlpha, Trunc(f));
        media::DrawImageStretched(left, top, left + kWhole * f, top + (192.0f - kWhole * f),
                                  a.boss[(g.clock / 4) % 3]);
    } else {
        media::SetBlend(media::kBlendAlpha, Trunc(-f));
        media::DrawImage(r.x - 48, r.y - 48, a.boss[3]);
    }
    media::SetBlend(media::kBlendAlpha, 255);
    return false;
}

}  // namespace stage
