// The sound effects, synthesised here from oscillators, noise, filters and
// envelopes. Each has a character of its own: what warns (a beam, a wall, a
// banner) moves and sits around 4 kHz, where small speakers play well and the
// music leaves room; what happens often (a shot, a graze) is short and soft;
// and the hit is the loudest thing the game makes, a bright crack over a
// thump (a good third of its energy between 1 and 5 kHz).
#include "effects.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>

#include "core/core.h"

namespace soundgen {

double PlaybackDb(const core::sounds::Sound& s) { return (core::VolumeCurve(s.loudness) - 10000) / 100.0; }

namespace {

constexpr double kTau = 6.283185307179586;

struct Noise {
    uint32_t s;
    explicit Noise(uint32_t seed = 12345) : s(seed) {}
    double Next() {
        s = s * 1664525u + 1013904223u;
        return (s >> 8) / double(1 << 24) * 2 - 1;
    }
};

// A sound of `seconds`, each stereo sample from `f(t)` (t in seconds), with a
// short fade at both ends so it never clicks.
Audio Make(double seconds, const std::function<std::pair<double, double>(double)>& f) {
    Audio a;
    size_t n = size_t(seconds * kRate);
    a.lr.resize(2 * n);
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        double edge = std::min({1.0, t / 0.0015, (seconds - t) / 0.004});
        auto [l, r] = f(t);
        a.lr[2 * i] = float(l * edge);
        a.lr[2 * i + 1] = float(r * edge);
    }
    return a;
}

std::pair<double, double> Mono(double v) { return {v, v}; }
// Equal-power placement: -1 left, 0 centre, 1 right.
std::pair<double, double> Pan(double v, double pan) {
    const double a = (pan + 1) * kTau / 8;
    return {v * std::cos(a) * 1.41421356, v * std::sin(a) * 1.41421356};
}

double Decay(double t, double tau) { return std::exp(-t / tau); }
double Rise(double t, double seconds) { return std::min(1.0, t / seconds); }

double Bell(double t, double hz, double tau) {
    return (std::sin(kTau * hz * t) + 0.35 * std::sin(kTau * hz * 2.76 * t) * Decay(t, tau * 0.4) +
            0.15 * std::sin(kTau * hz * 5.4 * t) * Decay(t, tau * 0.15)) *
           Decay(t, tau);
}

// A state-variable filter: band-pass and low-pass outputs.
struct Filter {
    double low = 0, band = 0, f, q;
    Filter(double hz, double q_) : f(2 * std::sin(M_PI * hz / kRate)), q(1 / q_) {}
    void Tune(double hz) { f = 2 * std::sin(M_PI * std::min(hz, kRate / 6.0) / kRate); }
    double Band(double x) {
        low += f * band;
        const double high = x - low - q * band;
        band += f * high;
        return band;
    }
    double Low(double x) {
        Band(x);
        return low;
    }
};

// A phase accumulator for swept tones.
struct Osc {
    double phase = 0;
    double Sine(double hz) { return std::sin(phase += kTau * hz / kRate); }
    double Saw(double hz) {
        phase += hz / kRate;
        phase -= std::floor(phase);
        return 2 * phase - 1;
    }
};

using namespace core::sounds;

// se0: a ball is born - a round, falling bubble with a puff of air.
Effect BallIsBorn() {
    Osc o;
    Noise n(1);
    Filter air(2500, 1.5);
    return {&kEffects[kSeBall],
            Make(0.22,
                 [o, n, air](double t) mutable {
                     const double hz = 180 + 260 * Decay(t, 0.05);
                     const double body = o.Sine(hz) * Rise(t, 0.008) * Decay(t, 0.07);
                     const double puff = air.Band(n.Next()) * Decay(t, 0.03) * 0.5;
                     return Mono(0.6 * body + puff);
                 }),
            -24};
}

// se1: a beam - a rising zap: two detuned tones slide up a third (3.6 to
// 4.3 kHz, where small speakers play best and the music leaves room),
// spread wide, over a body of detuned saws whose filter opens with them.
Effect BeamIsBorn() {
    Osc a, b, za, zb;
    Filter fl(800, 2), fr(800, 2);
    return {&kEffects[kSeBeam],
            Make(0.5,
                 [a, b, za, zb, fl, fr](double t) mutable {
                     const double rise = std::min(t / 0.35, 1.0);
                     const double hz = 180 + 900 * rise * rise, zap = 3600 + 700 * std::min(t / 0.2, 1.0);
                     const double env = Rise(t, 0.03) * Decay(t, 0.25);
                     fl.Tune(600 + 5000 * t);
                     fr.Tune(600 + 5000 * t);
                     const double l = 0.2 * fl.Low(a.Saw(hz * 0.995)) + za.Sine(zap * 0.997);
                     const double r = 0.2 * fr.Low(b.Saw(hz * 1.005)) + zb.Sine(zap * 1.003);
                     return std::pair<double, double>{l * env, r * env};
                 }),
            -14.5};
}

// se2: enemies fire - heard many times a second: a short, soft pop.
Effect EnemiesFire() {
    Noise n(2);
    Filter f(1400, 2);
    return {&kEffects[kSeFire],
            Make(0.06,
                 [n, f](double t) mutable {
                     const double pop = std::sin(kTau * (900 - 4000 * t) * t) * Decay(t, 0.012);
                     return Mono(0.5 * pop + 0.4 * f.Band(n.Next()) * Decay(t, 0.008));
                 }),
            -27};
}

// se3: the player is hit - a bright crack, a crunching fall of pitch, a
// scatter of glassy partials across the field, and a thump beneath.
Effect PlayerIsHit() {
    Noise n(3);
    Filter crack(3200, 1.2), crunch_f(1200, 0.8);
    Osc crunch;
    return {
        &kEffects[kSeHit],
        Make(0.75,
             [n, crack, crunch_f, crunch](double t) mutable {
                 const double noise = n.Next();
                 const double c = crack.Band(noise) * Decay(t, 0.05) * 1.3;
                 const double hz = 110 + 420 * Decay(t, 0.06);
                 const double square = crunch.Sine(hz) > 0 ? 1 : -1;
                 const double k = crunch_f.Band(square) * Decay(t, 0.16) * 0.8;
                 const double thump = std::sin(kTau * (70 + 60 * Decay(t, 0.03)) * t) * Decay(t, 0.12) * 0.5;
                 static const double kGlass[5][2] = {{1480, -0.8}, {2210, 0.7}, {2970, -0.3}, {3620, 0.5}, {4410, 0}};
                 double gl = 0, gr = 0;
                 for (int i = 0; i < 5; ++i) {
                     const double g = std::sin(kTau * kGlass[i][0] * t) * Decay(t, 0.09 + 0.05 * i) * 0.18;
                     auto [l, r] = Pan(g, kGlass[i][1]);
                     gl += l;
                     gr += r;
                 }
                 const double mid = c + k + thump;
                 return std::pair<double, double>{mid + gl, mid + gr};
             }),
        -13};
}

// se4: a wall starts moving - a grinding scrape around 4 kHz with a
// judder, a low hum beneath, drifting from side to side.
Effect WallStartsMoving() {
    Noise n(4);
    Filter grind(4000, 5), narrow(4000, 5), grit(2600, 2);
    Osc o;
    return {&kEffects[kSeWall],
            Make(0.65,
                 [n, grind, narrow, grit, o](double t) mutable {
                     const double noise = n.Next();
                     const double trem = 0.65 + 0.35 * std::sin(kTau * 16 * t);
                     // Saturated, so its crest stays low and walls that start
                     // together sum without spiking.
                     const double scrape = std::tanh(2 * narrow.Band(grind.Band(noise)));
                     const double v = (0.8 * scrape + 0.1 * grit.Band(noise) + 0.1 * o.Sine(110)) * trem *
                                      Rise(t, 0.04) * Decay(t, 0.35);
                     return Pan(v, 0.6 * std::sin(kTau * 1.2 * t));
                 }),
            -13.5};
}

// se5: a graze - may sound every frame, so a tiny, soft, round tick:
// shorter than a frame, no click, nothing harsh above it.
Effect Graze() {
    return {&kEffects[kSeGraze],
            Make(0.028,
                 [](double t) {
                     const double env = Rise(t, 0.002) * Decay(t, 0.006);
                     return Mono((std::sin(kTau * 2350 * t) + 0.2 * std::sin(kTau * 4700 * t)) * env * 0.5);
                 }),
            -38};
}

// se6: a banner - a signal bell struck twice on one high note (4 kHz),
// the second strike answering from the other side.
Effect BannerIsBorn() {
    return {&kEffects[kSeBanner],
            Make(1.0,
                 [](double t) {
                     auto [al, ar] = Pan(Bell(t, 3951.1, 0.45), -0.4);
                     auto [bl, br] = t > 0.14 ? Pan(Bell(t - 0.14, 3951.1, 0.5), 0.4) : std::pair<double, double>{0, 0};
                     return std::pair<double, double>{0.3 * (al + bl), 0.3 * (ar + br)};
                 }),
            -14.5};
}

// se7: a life lost - a falling glide over a low swell, with a fading echo.
Effect LifeIsLost() {
    Osc o;
    return {&kEffects[kSeLifeLost],
            Make(1.2,
                 [o](double t) mutable {
                     const double hz = 880 * std::pow(0.25, t);
                     const double tri = 2 / M_PI * std::asin(o.Sine(hz));
                     const double swell = std::sin(kTau * 110 * t) * Rise(t, 0.2) * Decay(t, 0.4) * 0.4;
                     const double v = 0.45 * tri * Decay(t, 0.45) + swell;
                     const double echo =
                         t > 0.18 ? 0.35 * 2 / M_PI *
                                        std::asin(std::sin(kTau * 880 * std::pow(0.25, t - 0.18) * (t - 0.18))) *
                                        Decay(t - 0.18, 0.35)
                                  : 0;
                     return std::pair<double, double>{v + echo * 0.3, v + echo};
                 }),
            -19};
}

// The menus: a blip, a rising pair, a falling pair.
void AddMenuSounds(std::vector<Effect>& fx) {
    fx.push_back({&kMenuSounds[kSelect],
                  Make(0.06,
                       [](double t) {
                           return Mono((std::sin(kTau * 1200 * t) + 0.3 * std::sin(kTau * 2400 * t)) * Decay(t, 0.018));
                       }),
                  -25});
    fx.push_back(
        {&kMenuSounds[kOk],
         Make(0.25, [](double t) { return Mono(t < 0.07 ? Bell(t, 880, 0.06) : Bell(t - 0.07, 1318.5, 0.07)); }), -22});
    fx.push_back(
        {&kMenuSounds[kCancel],
         Make(0.25, [](double t) { return Mono(t < 0.07 ? Bell(t, 659.3, 0.06) : Bell(t - 0.07, 440, 0.07)); }), -23});
}

}  // namespace

std::vector<Effect> MakeEffects() {
    std::vector<Effect> fx = {BallIsBorn(),       BeamIsBorn(), EnemiesFire(),  PlayerIsHit(),
                              WallStartsMoving(), Graze(),      BannerIsBorn(), LifeIsLost()};
    AddMenuSounds(fx);
    return fx;
}

}  // namespace soundgen
