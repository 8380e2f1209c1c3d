#include "media/level_meter.h"

#include <cmath>
#include <vector>

namespace media {

namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

// The loudness meters' two stages, designed for the mixing rate from their
// analogue prototypes.
Weighting::Weighting() {
    const double rate = kMixRate;
    {
        const double f0 = 1681.974450955533, gain_db = 3.999843853973347, q = 0.7071752369554196;
        const double k = std::tan(kPi * f0 / rate), vh = std::pow(10.0, gain_db / 20.0);
        const double vb = std::pow(vh, 0.4996667741545416), a0 = 1.0 + k / q + k * k;
        shelf = {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
                 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
    }
    {
        const double f0 = 38.13547087602444, q = 0.5003270373238773;
        const double k = std::tan(kPi * f0 / rate), a0 = 1.0 + k / q + k * k;
        low_cut = {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
    }
}

// Then a second-order 300 Hz high-pass (Q 0.707).
LevelMeter::Chain::Chain() {
    const double w = 2 * kPi * 300 / kMixRate, alpha = std::sin(w) / (2 * 0.7071), c = std::cos(w);
    const double a0 = 1 + alpha;
    speaker = {(1 + c) / 2 / a0, -(1 + c) / a0, (1 + c) / 2 / a0, -2 * c / a0, (1 - alpha) / a0};
}

void LevelMeter::Add(const float* lr, int frames) {
    for (int f = 0; f < frames; ++f) {
        const double l = chain_[0].Run(lr[2 * f]), r = chain_[1].Run(lr[2 * f + 1]);
        block_ += l * l + r * r;
        if (++in_block_ == kBlockFrames) {
            ring_[next_] = block_;
            next_ = (next_ + 1) % kBlocks;
            block_ = 0;
            in_block_ = 0;
            ring_sum_ = 0;  // added up afresh: a running sum would drift
            for (double b : ring_) ring_sum_ += b;
        }
    }
}

double LevelMeter::Energy() const {
    // The oldest whole block makes room for the one under way.
    return ring_sum_ - ring_[next_] * double(in_block_) / kBlockFrames + block_;
}

double LevelMeter::SoundEnergy(const float* lr, int64_t frames) {
    LevelMeter m;
    double sum = 0;
    const int64_t tail = kMixRate / 20;  // the filters ring on after the last sample
    for (int64_t f = 0; f < frames + tail; ++f) {
        const double x0 = f < frames ? lr[2 * f] : 0.0, x1 = f < frames ? lr[2 * f + 1] : 0.0;
        const double l = m.chain_[0].Run(x0), r = m.chain_[1].Run(x1);
        sum += l * l + r * r;
    }
    return sum;
}

double LevelMeter::Lufs(double energy) {
    const double mean = energy / (double(kBlocks) * kBlockFrames);
    return mean > 0 ? -0.691 + 10 * std::log10(mean) : -200;
}

double LevelMeter::FromLufs(double lufs) {
    return std::pow(10.0, (lufs + 0.691) / 10) * double(kBlocks) * kBlockFrames;
}

}  // namespace media
