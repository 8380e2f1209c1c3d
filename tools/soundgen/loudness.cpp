/*
 * Measures stereo audio with libebur128, brings it to a target loudness, reads Ogg Vorbis files
 * back and checks how smoothly a loop joins. NormaliseLoudness calls Measure twice in a round:
 * first for the loudness that sets its gain, then for the true peak that decides whether its
 * limiter runs. The functions share no state and work on interleaved samples, so frame i sits at 2
 * * i and 2 * i + 1.
 */
#include "loudness.h"

#include <ebur128.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>

namespace soundgen {

Loudness Measure(const Audio& a, int measures) {
    Loudness out;
    const int mode = (measures & kLevels ? EBUR128_MODE_I | EBUR128_MODE_M : 0) |
                     (measures & kRange ? EBUR128_MODE_LRA : 0) | (measures & kTruePeak ? EBUR128_MODE_TRUE_PEAK : 0);
    ebur128_state* st = ebur128_init(2, kRate, mode);
    if (!st) return out;
    // In 100 ms blocks, taking the loudest 400 ms window as it goes.
    const size_t block = kRate / 10;
    for (size_t at = 0; at < a.frames(); at += block) {
        const size_t n = std::min(block, a.frames() - at);
        ebur128_add_frames_float(st, a.lr.data() + 2 * at, n);
        double m;
        // Silence measures as minus infinity; isfinite keeps the -70 default in its place.
        if ((measures & kLevels) && ebur128_loudness_momentary(st, &m) == EBUR128_SUCCESS && std::isfinite(m))
            out.momentary = std::max(out.momentary, m);
    }
    double v;
    if ((measures & kLevels) && ebur128_loudness_global(st, &v) == EBUR128_SUCCESS && std::isfinite(v))
        out.integrated = v;
    if ((measures & kRange) && ebur128_loudness_range(st, &v) == EBUR128_SUCCESS && std::isfinite(v)) out.range = v;
    double peak = 0;
    for (unsigned ch = 0; ch < 2 && (measures & kTruePeak); ++ch)
        if (ebur128_true_peak(st, ch, &v) == EBUR128_SUCCESS) peak = std::max(peak, v);
    if (peak > 0) out.true_peak = 20 * std::log10(peak);
    ebur128_destroy(&st);
    return out;
}

void NormaliseLoudness(Audio& a, double target, double peak_dbtp, double short_below) {
    const bool short_sound = double(a.frames()) < short_below * kRate;
    // The limiter takes some loudness away, so each round measures again and makes up the
    // difference. At -24 LUFS with a target of -18 the first gain is 10^(6/20), about 2.
    for (int round = 0; round < 4; ++round) {
        const Loudness l = Measure(a, kLevels);
        const double now = short_sound ? l.momentary : l.integrated;
        // At the floor there is nothing to scale by: silence is left as it is.
        if (now <= -70) return;
        const float gain = float(std::pow(10.0, (target - now) / 20.0));
        for (float& v : a.lr) v *= gain;
        // A smooth limiter above the knee, which the true peak is kept under:
        // x below the knee passes, above it is bent towards the ceiling.
        const float ceiling = float(std::pow(10.0, (peak_dbtp - 0.3) / 20.0)), knee = ceiling * 0.7f;
        if (Measure(a, kTruePeak).true_peak <= peak_dbtp) return;
        for (float& v : a.lr) {
            const float m = std::fabs(v);
            if (m <= knee) continue;
            // With a limit of -1 dBTP the ceiling is 0.861 and the knee 0.603, so a sample of 1.0
            // has over = 1.54, tanh 0.91, and comes out at 0.838.
            const float over = (m - knee) / (ceiling - knee);
            v = std::copysign(knee + (ceiling - knee) * std::tanh(over), v);
        }
    }
}

bool DecodeOgg(const std::string& path, Audio* a) {
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0) return false;
    const int channels = ov_info(&vf, -1)->channels;
    float** pcm;
    int link;
    for (long n; (n = ov_read_float(&vf, &pcm, 4096, &link)) > 0;)
        for (long i = 0; i < n; ++i) {
            // Samples are appended, so whatever the caller's Audio already holds stays in front.
            a->lr.push_back(pcm[0][i]);
            a->lr.push_back(pcm[channels > 1 ? 1 : 0][i]);
        }
    ov_clear(&vf);
    return true;
}

Seam MeasureSeam(const Audio& a) {
    Seam s;
    const size_t n = a.frames();
    if (n < 4) return s;
    std::vector<double> d2;
    d2.reserve(2 * n);
    auto at = [&](size_t i, int ch) { return double(a.lr[2 * (i % n) + size_t(ch)]); };
    for (int ch = 0; ch < 2; ++ch) {
        for (size_t i = 1; i + 1 < n; ++i) d2.push_back(std::fabs(at(i + 1, ch) - 2 * at(i, ch) + at(i - 1, ch)));
        // Across the joint: n-2, n-1, 0 and n-1, 0, 1.
        s.step = std::max({s.step, std::fabs(at(0, ch) - 2 * at(n - 1, ch) + at(n - 2, ch)),
                           std::fabs(at(1, ch) - 2 * at(0, ch) + at(n - 1, ch))});
    }
    // Only one rank is needed, so a partial sort does: 1000 frames give 1996 values and index
    // 1976.
    std::nth_element(d2.begin(), d2.begin() + ptrdiff_t(d2.size() * 99 / 100), d2.end());
    s.p99 = d2[d2.size() * 99 / 100];
    return s;
}

}  // namespace soundgen
