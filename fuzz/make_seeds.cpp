// Writes seed sounds for the Ogg fuzz target that the shipped files do not
// cover: a chained stream whose links change channel count and rate, and a
// stream of more than two channels; and, given a second folder, seed
// settings files that reach the warnings with values no warning may print
// whole: nesting thousands deep, a value of tens of kilobytes, control bytes.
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
    if (argc != 2 && argc != 3) {
        fprintf(stderr, "usage: make_seeds OGG_DIR [SETTINGS_DIR]\n");
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = Write(dir + "/chained.ogg", Tone(0.05, 2, 44100, 1) + Tone(0.05, 1, 22050, 2) + Tone(0.05, 2, 44100, 3));
    ok &= Write(dir + "/three-channels.ogg", Tone(0.05, 3, 44100, 4));
    ok &= Write(dir + "/mono.ogg", Tone(0.05, 1, 44100, 5));
    if (argc == 3) {
        const std::string settings = argv[2];
        const std::string deep = std::string(20000, '[') + std::string(20000, ']');
        ok &= Write(settings + "/deep-value", R"({"version": 1, "music_volume": )" + deep + "}");
        ok &= Write(settings + "/deep-keys", R"({"version": 1, "keys": {"z": )" + deep + "}}");
        ok &= Write(settings + "/long-value", R"({"version": 1, "scaling": ")" + std::string(30000, 'x') + "\"}");
        ok &= Write(settings + "/control-name", "{\"version\": 1, \"\\u001b[2J\\n\\u0085\": 1}");
        ok &= Write(settings + "/newer", R"({"version": 18446744073709551616, "keys": {"z": "Down"}})");
    }
    return ok ? 0 : 1;
}
