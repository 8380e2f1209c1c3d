// Picture decoding and encoding for the platform layer (PNG and JPEG).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace media {

struct Pixels {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;  // w * h * 4, row-major
};

// PNG or JPEG, told apart by their first bytes; false when neither decodes.
bool DecodeImage(const std::string& bytes, Pixels* out);
bool WritePng(const std::string& path, const Pixels& px);
// The PNG bytes of a picture; false when it cannot be encoded.
bool EncodePng(const Pixels& px, std::string* out);

}  // namespace media
