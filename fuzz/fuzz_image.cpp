// PNG and JPEG decoding of arbitrary bytes, and the same bytes loaded as a
// picture with an alpha-mask companion, the way the game loads pictures.
#include <cstdint>
#include <string>

#include "fuzz_io.h"
#include "media/codec.h"
#include "media/media.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = [] {
        media::Config c;
        c.headless = true;
        return media::Start(c) == media::StartResult::kOk;
    }();
    if (!started) return 0;
    media::Pixels px;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (media::DecodeImage(bytes, &px) && px.rgba.size() != size_t(px.w) * size_t(px.h) * 4) __builtin_trap();
    static const std::string dir = fuzzio::ScratchDir();
    if (!fuzzio::WriteWhole(dir + "/p.png", data, size) || !fuzzio::WriteWhole(dir + "/p_a.png", data, size)) return 0;
    media::SetColorKey(255, 0, 255);
    int image = media::LoadImage((dir + "/p.png").c_str());
    int part = media::SubImage(1, 1, 7, 7, image);
    media::DrawImage(10.5f, 20.25f, part);
    media::DrawImageStretched(0, 0, 33, 17, image);
    media::DeleteImage(part);
    media::DeleteImage(image);
    return 0;
}
