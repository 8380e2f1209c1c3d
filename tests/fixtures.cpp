#include "fixtures.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "audio.h"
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

std::string SineOgg(double freq, double seconds, double amplitude, int rate, int channels, int serial) {
    size_t n = size_t(seconds * rate);
    std::vector<float> samples(n * size_t(channels));
    for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c)
            samples[i * size_t(channels) + size_t(c)] = float(amplitude * std::sin(2 * M_PI * freq * double(i) / rate));
    return soundgen::EncodeOgg(samples, channels, rate, 0.5f, serial);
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

double Luminance(const uint8_t* p) {
    static const std::vector<double> lin = [] {
        std::vector<double> t(256);
        for (int v = 0; v < 256; ++v) {
            const double c = v / 255.0;
            t[size_t(v)] = c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return t;
    }();
    return 0.2126 * lin[p[0]] + 0.7152 * lin[p[1]] + 0.0722 * lin[p[2]];
}

double Contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

void LetteringSamples(const std::vector<double>& mask, const std::vector<double>& shown, int y0, int y1,
                      std::vector<double>* letters, std::vector<double>* around) {
    for (int y = std::max(y0, 0); y < std::min(y1, 480); ++y)
        for (int x = 0; x < 640; ++x) {
            const size_t i = size_t(y) * 640 + size_t(x);
            if (mask[i] >= 0.5) {
                letters->push_back(shown[i]);
                continue;
            }
            if (mask[i] >= 0.1) continue;  // the letters' soft edge: neither
            bool near = false;
            for (int dy = -3; dy <= 3 && !near; ++dy)
                for (int dx = -3; dx <= 3 && !near; ++dx) {
                    const int xx = x + dx, yy = y + dy;
                    near = xx >= 0 && xx < 640 && yy >= 0 && yy < 480 && mask[size_t(yy) * 640 + size_t(xx)] >= 0.5;
                }
            if (near) around->push_back(shown[i]);
        }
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
