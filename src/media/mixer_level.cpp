// What keeps the mix in bounds: the gain of plays started together, the
// leveller that holds the mix under its loudness ceiling, and the limiter
// after it that keeps every sample under full scale.
#include "media/mixer.h"

#include <algorithm>
#include <cmath>

namespace media {

float Mixer::CopiesGain(int copies) { return float(std::pow(double(std::max(copies, 1)), 0.25)); }

float Mixer::LimiterLowest() {
    std::lock_guard<std::mutex> g(lock_);
    const float lowest = limiter_.lowest;
    limiter_.lowest = limiter_.gain;
    return lowest;
}

void Mixer::Leveller::Run(float* lr, int frames) {
    constexpr double kFollow = 1.0 / (kMixRate / 25), kDown = 1.0 / (kMixRate / 100), kUp = 1.0 / (kMixRate / 2);
    const double ceiling = std::pow(10.0, (kCeilingLufs + 0.691) / 10);
    for (int f = 0; f < frames; ++f) {
        float* x = lr + 2 * f;
        const double l = weighting[0].Run(x[0]), r = weighting[1].Run(x[1]);
        level += (l * l + r * r - level) * kFollow;
        const double want = level > ceiling ? std::sqrt(ceiling / level) : 1.0;
        gain += (want - gain) * (want < gain ? kDown : kUp);
        x[0] = float(x[0] * gain);
        x[1] = float(x[1] * gain);
    }
}

void Mixer::Limiter::Run(float* lr, int frames) {
    // Time constants per frame at the mixing rate: 0.5 ms down, 80 ms up.
    constexpr float kAttack = 1.0f / 22.0f, kRelease = 1.0f / 3528.0f;
    constexpr int kHold = kMixRate * 30 / 1000;
    constexpr float kKnee = kCeiling, kRoom = 0.871f - kKnee;  // the knee bends towards -1.2 dBFS
    for (int f = 0; f < frames; ++f) {
        float* x = lr + 2 * f;
        const float peak = std::max(std::fabs(x[0]), std::fabs(x[1]));
        // The gain that would bring this frame to the ceiling.
        const float want = peak > kCeiling ? kCeiling / peak : 1.0f;
        if (want < gain) {
            gain += (want - gain) * kAttack;
            hold = kHold;
        } else if (hold > 0) {
            --hold;
        } else {
            gain = std::min(want, gain + (1.0f - gain) * kRelease);
            if (gain > 0.9999f && want == 1.0f) gain = 1;
        }
        lowest = std::min(lowest, gain);
        // Both sides by the same gain, so nothing moves in the stereo
        // picture; then the soft knee for what the gain has not caught yet.
        for (int c = 0; c < 2; ++c) {
            const float v = x[c] * gain, m = std::fabs(v);
            x[c] = m <= kKnee ? v : std::copysign(kKnee + kRoom * std::tanh((m - kKnee) / kRoom), v);
        }
    }
}

}  // namespace media
