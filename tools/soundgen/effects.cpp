// The sound effects, synthesised here from oscillators, noise and envelopes.
#include "effects.h"

#include <cmath>
#include <cstdint>
#include <functional>

namespace soundgen {

namespace {

constexpr double kTau = 6.283185307179586;

struct Noise {
    uint32_t s = 12345;
    double Next() {
        s = s * 1664525u + 1013904223u;
        return (s >> 8) / double(1 << 24) * 2 - 1;
    }
};

// A sound of `seconds`, each sample from `f(t)` (t in seconds), with a short
// fade at both ends so it never clicks.
Audio Make(double seconds, const std::function<double(double)>& f, double pan = 0) {
    Audio a;
    size_t n = size_t(seconds * kRate);
    a.lr.resize(2 * n);
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        double edge = std::min({1.0, t / 0.002, (seconds - t) / 0.004});
        double v = f(t) * edge;
        a.lr[2 * i] = float(v * (1 - pan) );
        a.lr[2 * i + 1] = float(v * (1 + pan));
    }
    return a;
}

double Decay(double t, double tau) { return std::exp(-t / tau); }
double Bell(double t, double hz, double tau) {
    return (std::sin(kTau * hz * t) + 0.35 * std::sin(kTau * hz * 2.76 * t) * Decay(t, tau * 0.4)) * Decay(t, tau);
}

// A one-pole low-pass, for softening noise.
struct LowPass {
    double y = 0, k;
    explicit LowPass(double hz) : k(1 - std::exp(-kTau * hz / kRate)) {}
    double operator()(double x) { return y += k * (x - y); }
};

}  // namespace

std::vector<std::pair<std::string, Audio>> MakeEffects() {
    std::vector<std::pair<std::string, Audio>> fx;
    // se0: a ball is born - a soft low swell that drops away.
    fx.push_back({"game/se0.ogg", Make(0.22, [](double t) {
                      double hz = 260 - 500 * t;
                      return 0.5 * std::sin(kTau * hz * t) * std::min(1.0, t / 0.02) * Decay(t, 0.07);
                  })});
    // se1: a beam - a bright rising sweep with shimmer.
    {
        double phase = 0;
        fx.push_back({"game/se1.ogg", Make(0.45, [phase](double t) mutable {
                          double hz = 300 + 1800 * t * t / 0.2;
                          phase += kTau * hz / kRate;
                          double saw = 2 * (phase / kTau - std::floor(phase / kTau + 0.5));
                          return 0.25 * (0.6 * saw + 0.4 * std::sin(phase * 1.5)) * std::min(1.0, t / 0.05) * Decay(t, 0.15);
                      })});
    }
    // se2: enemies fire - heard many times a second, so short, dull and soft.
    {
        Noise n;
        LowPass lp(1800);
        fx.push_back({"game/se2.ogg", Make(0.07, [n, lp](double t) mutable {
                          return (0.35 * lp(n.Next()) + 0.25 * std::sin(kTau * 520 * t)) * std::min(1.0, t / 0.004) *
                                 Decay(t, 0.018);
                      })});
    }
    // se3: the player is hit - a crack of noise over a deep thump.
    {
        Noise n;
        LowPass lp(3000);
        fx.push_back({"game/se3.ogg", Make(0.6, [n, lp](double t) mutable {
                          double thump = std::sin(kTau * (90 - 60 * t) * t) * Decay(t, 0.18);
                          return 0.7 * thump + 0.5 * lp(n.Next()) * Decay(t, 0.09);
                      })});
    }
    // se4: a wall starts moving - a low grinding slide.
    {
        Noise n;
        LowPass lp(400);
        fx.push_back({"game/se4.ogg", Make(0.6, [n, lp](double t) mutable {
                          double trem = 0.7 + 0.3 * std::sin(kTau * 18 * t);
                          return (0.45 * std::sin(kTau * 55 * t) + 0.5 * lp(n.Next())) * trem * std::min(1.0, t / 0.05) *
                                 Decay(t, 0.25);
                      })});
    }
    // se5: a graze - a tiny high tick that can play every frame without tiring.
    fx.push_back({"game/se5.ogg", Make(0.03, [](double t) { return 0.22 * std::sin(kTau * 2900 * t) * Decay(t, 0.006); })});
    // se6: a banner - two bell notes.
    fx.push_back({"game/se6.ogg", Make(0.9, [](double t) {
                      double a = Bell(t, 1318.5, 0.25), b = t > 0.12 ? Bell(t - 0.12, 1975.5, 0.3) : 0;
                      return 0.3 * (a + b);
                  })});
    // se7: a life lost - a falling glide into the next stage.
    fx.push_back({"game/se7.ogg", Make(1.0, [](double t) {
                      double hz = 880 * std::pow(0.25, t);
                      double tri = 2 / M_PI * std::asin(std::sin(kTau * hz * t));
                      return 0.35 * tri * Decay(t, 0.45);
                  })});
    // The menus: a blip, a rising pair, a falling pair.
    fx.push_back({"system/seselect.ogg", Make(0.06, [](double t) { return 0.3 * std::sin(kTau * 1200 * t) * Decay(t, 0.02); })});
    fx.push_back({"system/seok.ogg", Make(0.22, [](double t) {
                      return 0.3 * (t < 0.07 ? std::sin(kTau * 880 * t) : std::sin(kTau * 1318.5 * t) * Decay(t - 0.07, 0.05));
                  })});
    fx.push_back({"system/secancel.ogg", Make(0.22, [](double t) {
                      return 0.3 * (t < 0.07 ? std::sin(kTau * 659.3 * t) : std::sin(kTau * 440 * t) * Decay(t - 0.07, 0.05));
                  })});
    return fx;
}

}  // namespace soundgen
