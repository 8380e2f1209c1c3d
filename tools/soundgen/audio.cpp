/*
 * Measures and levels sound held as interleaved float samples, and encodes it as Ogg Vorbis in
 * memory or to a file. EncodeOgg drives an OggWriter, which keeps the libvorbis and libogg state
 * and collects finished pages in a string. The encoder must be set up before Start; then Write and
 * Drain take turns until the last page is out, and Clear releases the library state.
 */
#include "audio.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace soundgen {

// Both channels count together, and an empty sound gives 0 instead of a division by zero.
double Rms(const Audio& a) {
    double sum = 0;
    for (float v : a.lr) sum += double(v) * v;
    return a.lr.empty() ? 0 : std::sqrt(sum / double(a.lr.size()));
}

double Peak(const Audio& a) {
    double p = 0;
    for (float v : a.lr) p = std::max(p, double(std::fabs(v)));
    return p;
}

// Scales the sound to the wanted RMS level, then lowers the gain if the peak would pass its limit,
// so a spiky sound ends up quieter than rms_db. With RMS 0.05, peak 0.9, targets -20 dB and 0 dB,
// the gain is 0.1 / 0.05 = 2; the peak would be 1.8, so the gain drops to about 1.11.
void Normalise(Audio& a, double rms_db, double peak_db) {
    double rms = Rms(a);
    // Silence has no level to scale from; dividing by it would fill the samples with NaN.
    if (rms <= 0) return;
    double gain = std::pow(10.0, rms_db / 20.0) / rms;
    double peak = Peak(a) * gain, limit = std::pow(10.0, peak_db / 20.0);
    if (peak > limit) gain *= limit / peak;
    for (float& v : a.lr) v = float(v * gain);
}

bool WriteOgg(const std::string& path, const Audio& a, float quality) {
    std::string bytes = EncodeOgg(a.lr, 2, kRate, quality);
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return (fclose(f) == 0) && ok;
}

namespace {

// One Vorbis stream on its way into `out`, page by page.
struct OggWriter {
    // Once Start has run, vd points at vi and vb at vd, so the struct must stay where it is and
    // not be copied.
    vorbis_info vi;
    vorbis_comment vc;
    vorbis_dsp_state vd;
    vorbis_block vb;
    ogg_stream_state os;
    ogg_page og;
    std::string out;

    // The page's pointers lead into memory owned by `os` and hold only until the next call on it,
    // so the bytes are copied at once.
    void Put() {
        out.append(reinterpret_cast<const char*>(og.header), size_t(og.header_len));
        out.append(reinterpret_cast<const char*>(og.body), size_t(og.body_len));
    }
    // After the encoder is set up: the analysis, and the three header
    // packets on pages of their own.
    void Start(int serial) {
        vorbis_comment_init(&vc);
        vorbis_comment_add_tag(&vc, "TITLE", "Lun Tavo");
        vorbis_analysis_init(&vd, &vi);
        vorbis_block_init(&vd, &vb);
        ogg_stream_init(&os, serial);  // a fixed serial: the same sound, the same file
        ogg_packet h1, h2, h3;
        vorbis_analysis_headerout(&vd, &vc, &h1, &h2, &h3);
        ogg_stream_packetin(&os, &h1);
        ogg_stream_packetin(&os, &h2);
        ogg_stream_packetin(&os, &h3);
        Flush();
    }
    // Hands n frames from `first` on to the analysis; none says the end.
    void Write(const std::vector<float>& samples, size_t ch, size_t first, size_t n) {
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
            return;
        }
        // The encoder wants one array per channel while `samples` is interleaved: in stereo, frame
        // 3 of channel 1 is sample 3 * 2 + 1 = 7.
        float** buf = vorbis_analysis_buffer(&vd, int(n));
        for (size_t i = 0; i < n; ++i)
            for (size_t c = 0; c < ch; ++c) buf[c][i] = samples[(first + i) * ch + c];
        vorbis_analysis_wrote(&vd, int(n));
    }
    // Encodes what the analysis holds and puts out the full pages; true once
    // the last page is out.
    bool Drain() {
        bool eos = false;
        // Returns 1 as long as there is enough sound for another block; what is left waits for the
        // next Write.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) {
                    Put();
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
        return eos;
    }
    // Forces out a page that is not yet full, which ogg_stream_pageout would hold back; the first
    // audio packet must begin on a new page.
    void Flush() {
        while (ogg_stream_flush(&os, &og)) Put();
    }
    // Undoes the set-up in reverse order; vi goes last because vd refers to it. `out` is
    // untouched.
    void Clear() {
        ogg_stream_clear(&os);
        vorbis_block_clear(&vb);
        vorbis_dsp_clear(&vd);
        vorbis_comment_clear(&vc);
        vorbis_info_clear(&vi);
    }
};

}  // namespace

std::string EncodeOgg(const std::vector<float>& samples, int channels, int rate, float quality, int serial) {
    OggWriter w;
    vorbis_info_init(&w.vi);
    if (vorbis_encode_init_vbr(&w.vi, channels, rate, quality) != 0) return "";
    w.Start(serial);
    // Counted in frames, one sample for each channel; an incomplete frame at the end is dropped.
    const size_t ch = size_t(channels), total = samples.size() / ch;
    size_t done = 0;
    bool eos = false;
    while (!eos) {
        // For 10000 frames the rounds take 4096, 4096, 1808 and then 0, and that 0 tells the
        // encoder the sound is over. An empty sound sends the 0 at once.
        size_t n = std::min<size_t>(4096, total - done);
        w.Write(samples, ch, done, n);
        done += n;
        eos = w.Drain();
        // If the end was signalled and no last page came out, the remainder is flushed and the
        // loop ends here, as another round would bring nothing new.
        if (n == 0 && !eos) {
            w.Flush();
            eos = true;
        }
    }
    w.Clear();
    // `out` is a member, so without the move the return would copy the whole stream.
    return std::move(w.out);
}

}  // namespace soundgen
