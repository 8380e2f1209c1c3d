// Loudness as listeners hear it (EBU R128 through libebur128), and the checks
// of a loop's seam.
#pragma once

#include <string>

#include "audio.h"

namespace soundgen {

struct Loudness {
    double integrated = -70;  // LUFS, gated over the whole
    double momentary = -70;   // LUFS, the loudest 400 ms: what a short effect is heard as
    double true_peak = -70;   // dBTP
    double range = 0;         // LU, the spread of its short-term loudness (EBU Tech 3342)
};

// What Measure works out: each costs its own pass, the true peak (four
// times oversampled) the most; a figure not asked for stays at its default.
enum Measures : int { kLevels = 1, kRange = 2, kTruePeak = 4, kAllMeasures = 7 };
Loudness Measure(const Audio& a, int measures = kAllMeasures);

// An Ogg Vorbis file as stereo audio (a mono one on both sides).
bool DecodeOgg(const std::string& path, Audio* a);

// Brings the integrated loudness (or, for sounds shorter than `short_below`
// seconds, the loudest moment) to `target` LUFS; then peaks that would pass
// `peak_dbtp` are eased under it by a smooth limiter, so the loudness stays.
void NormaliseLoudness(Audio& a, double target, double peak_dbtp, double short_below = 3.0);

// The largest second difference at the joint of a loop (last samples into
// the first), and the 99th percentile of the second difference over the
// whole: a seam is continuous when the first is no larger than the second.
struct Seam {
    double step = 0, p99 = 0;
};
Seam MeasureSeam(const Audio& a);

}  // namespace soundgen
