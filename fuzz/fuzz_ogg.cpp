// Arbitrary bytes as Ogg Vorbis sounds, decoded whole and streamed, and mixed
// for a short while (chained streams whose links differ included).
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "media/mixer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    media::Mixer mixer;
    int whole = mixer.LoadMemory(bytes, 3);
    int stream = mixer.LoadStream(bytes, 2);
    mixer.Play(whole, false);
    mixer.Play(stream, true);
    mixer.Play(stream, false);
    std::vector<float> out(2 * 1024);
    // A second of sound at most: enough to pass a link boundary and a loop.
    for (int block = 0; block < 43; ++block) {
        mixer.Mix(out.data(), 1024);
        for (float v : out)
            if (!(std::fabs(v) <= 1.0f)) __builtin_trap();
    }
    mixer.Delete(whole);
    mixer.Delete(stream);
    return 0;
}
