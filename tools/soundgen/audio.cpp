#include "audio.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace soundgen {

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

void Normalise(Audio& a, double rms_db, double peak_db) {
    double rms = Rms(a);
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

std::string EncodeOgg(const std::vector<float>& samples, int channels, int rate, float quality, int serial) {
    std::string out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) return out;
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "TITLE", "Lun Tavo");
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);  // a fixed serial: the same sound, the same file
    ogg_packet h1, h2, h3;
    vorbis_analysis_headerout(&vd, &vc, &h1, &h2, &h3);
    ogg_stream_packetin(&os, &h1);
    ogg_stream_packetin(&os, &h2);
    ogg_stream_packetin(&os, &h3);
    ogg_page og;
    auto put = [&] {
        out.append(reinterpret_cast<const char*>(og.header), size_t(og.header_len));
        out.append(reinterpret_cast<const char*>(og.body), size_t(og.body_len));
    };
    while (ogg_stream_flush(&os, &og)) put();
    const size_t ch = size_t(channels), total = samples.size() / ch;
    size_t done = 0;
    bool eos = false;
    while (!eos) {
        size_t n = std::min<size_t>(4096, total - done);
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buf = vorbis_analysis_buffer(&vd, int(n));
            for (size_t i = 0; i < n; ++i)
                for (size_t c = 0; c < ch; ++c) buf[c][i] = samples[(done + i) * ch + c];
            vorbis_analysis_wrote(&vd, int(n));
            done += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) {
                    put();
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
        if (n == 0 && !eos) {
            while (ogg_stream_flush(&os, &og)) put();
            eos = true;
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

}  // namespace soundgen
