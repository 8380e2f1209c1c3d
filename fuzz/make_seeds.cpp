// Writes seed sounds for the Ogg fuzz target that the shipped files do not
// cover: a chained stream whose links change channel count and rate, and a
// stream of more than two channels.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "audio.h"

namespace {

std::string Tone(double seconds, int channels, int rate, int serial) {
    std::vector<float> s(size_t(seconds * rate) * size_t(channels));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = float(0.3 * std::sin(2 * M_PI * 440.0 * double(i / size_t(channels)) / rate));
    return soundgen::EncodeOgg(s, channels, rate, 0.1f, serial);
}

bool Write(const std::string& path, const std::string& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: make_seeds DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = Write(dir + "/chained.ogg", Tone(0.05, 2, 44100, 1) + Tone(0.05, 1, 22050, 2) + Tone(0.05, 2, 44100, 3));
    ok &= Write(dir + "/three-channels.ogg", Tone(0.05, 3, 44100, 4));
    ok &= Write(dir + "/mono.ogg", Tone(0.05, 1, 44100, 5));
    return ok ? 0 : 1;
}
