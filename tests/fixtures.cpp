#include "fixtures.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "media/codec.h"

namespace fixtures {

Picture::Picture(int w_, int h_, uint32_t rgb) : w(w_), h(h_), rgba(size_t(w_) * size_t(h_) * 4) {
    Fill(0, 0, w, h, rgb);
}

void Picture::Fill(int x0, int y0, int fw, int fh, uint32_t rgb, uint8_t alpha) {
    for (int y = y0; y < y0 + fh && y < h; ++y)
        for (int x = x0; x < x0 + fw && x < w; ++x) {
            uint8_t* p = rgba.data() + (size_t(y) * size_t(w) + size_t(x)) * 4;
            p[0] = uint8_t(rgb >> 16);
            p[1] = uint8_t(rgb >> 8);
            p[2] = uint8_t(rgb);
            p[3] = alpha;
        }
}

void WritePicture(const std::string& path, const Picture& p) {
    media::Pixels px;
    px.w = p.w;
    px.h = p.h;
    px.rgba = p.rgba;
    MakeDirs(path.substr(0, path.rfind('/')));
    if (!media::WritePng(path, px)) abort();
}

std::string SineOgg(double freq, double seconds, double amplitude, int rate, int channels) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    vorbis_encode_init_vbr(&vi, channels, rate, 0.5f);
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1);
    std::string out;
    ogg_packet h1, h2, h3;
    vorbis_analysis_headerout(&vd, &vc, &h1, &h2, &h3);
    ogg_stream_packetin(&os, &h1);
    ogg_stream_packetin(&os, &h2);
    ogg_stream_packetin(&os, &h3);
    ogg_page og;
    while (ogg_stream_flush(&os, &og)) {
        out.append(reinterpret_cast<char*>(og.header), size_t(og.header_len));
        out.append(reinterpret_cast<char*>(og.body), size_t(og.body_len));
    }
    long total = long(seconds * rate), done = 0;
    bool eos = false;
    while (!eos) {
        long n = std::min(1024L, total - done);
        if (n > 0) {
            float** buf = vorbis_analysis_buffer(&vd, int(n));
            for (long i = 0; i < n; ++i) {
                float v = float(amplitude * std::sin(2 * M_PI * freq * double(done + i) / rate));
                for (int c = 0; c < channels; ++c) buf[c][i] = v;
            }
            vorbis_analysis_wrote(&vd, int(n));
            done += n;
        } else {
            vorbis_analysis_wrote(&vd, 0);
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) {
                    out.append(reinterpret_cast<char*>(og.header), size_t(og.header_len));
                    out.append(reinterpret_cast<char*>(og.body), size_t(og.body_len));
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
        if (n <= 0 && !eos) {
            while (ogg_stream_flush(&os, &og)) {
                out.append(reinterpret_cast<char*>(og.header), size_t(og.header_len));
                out.append(reinterpret_cast<char*>(og.body), size_t(og.body_len));
            }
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

void MakeDirs(const std::string& path) {
    for (size_t p = 1; p <= path.size(); ++p)
        if (p == path.size() || path[p] == '/') mkdir(path.substr(0, p).c_str(), 0755);
}

void WriteFile(const std::string& path, const std::string& bytes) {
    if (path.rfind('/') != std::string::npos) MakeDirs(path.substr(0, path.rfind('/')));
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string TempDir(const std::string& tag) {
    std::string base = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/lt-" + tag + "-XXXXXX";
    std::vector<char> buf(base.begin(), base.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) abort();
    return buf.data();
}

int Run(const std::string& command, std::string* out, std::string* err) {
    std::string dir = TempDir("run");
    std::string full = command + " >" + dir + "/out 2>" + dir + "/err";
    int status = system(full.c_str());
    if (out) *out = ReadFile(dir + "/out");
    if (err) *err = ReadFile(dir + "/err");
    system(("rm -rf " + dir).c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace fixtures
