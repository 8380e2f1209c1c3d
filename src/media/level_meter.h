// The level of a stream as a listener hears it, over a sliding window of a
// few seconds: the weighting of broadcast loudness meters (a high shelf for
// the ear's presence region and a high-pass under 40 Hz), then a 300 Hz
// high-pass for what a laptop's speakers give up, both sides' energy summed
// in 100 ms blocks. Levels are in LUFS, as those meters give them.
#pragma once

#include <cstdint>

#include "media/media.h"

namespace media {

// A second-order filter section.
struct Biquad {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double Run(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

// One side's loudness weighting, as loudness meters weigh it.
struct Weighting {
    Biquad shelf, low_cut;
    Weighting();
    double Run(double x) { return low_cut.Run(shelf.Run(x)); }
};

class LevelMeter {
public:
    static constexpr int kBlockFrames = kMixRate / 10;
    static constexpr int kBlocks = 30;  // 3 seconds

    // Adds `frames` stereo frames (interleaved left, right).
    void Add(const float* lr, int frames);
    // The weighted energy of the last 3 seconds (the block under way and
    // the whole blocks before it), summed over frames and both sides.
    double Energy() const;
    // The weighted energy of a whole sound, its ring-out through the
    // filters included: what one play of it adds to Energy().
    static double SoundEnergy(const float* lr, int64_t frames);
    // An energy over the window as a level in LUFS, and back.
    static double Lufs(double energy);
    static double FromLufs(double lufs);

private:
    struct Chain {
        Weighting weighting;
        Biquad speaker;  // the 300 Hz high-pass
        Chain();
        double Run(double x) { return speaker.Run(weighting.Run(x)); }
    };
    Chain chain_[2];
    double block_ = 0;  // the block under way
    int in_block_ = 0;
    double ring_[kBlocks] = {};  // the last whole blocks
    double ring_sum_ = 0;
    int next_ = 0;
};

}  // namespace media
