// Decodes arbitrary bytes as a compressed block; the output is bounded by a
// capacity taken from the input's first bytes.
#include <cstdint>
#include <vector>

#include "archive/format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    size_t capacity = size_t(data[0]) << 8 | data[1];
    std::vector<uint8_t> out;
    if (archive::Decompress(data + 2, size - 2, capacity, &out) && out.size() > capacity) __builtin_trap();
    // Whatever compresses must come back unchanged.
    std::vector<uint8_t> packed = archive::Compress(data, size);
    if (!archive::Decompress(packed.data(), packed.size(), size, &out) ||
        out != std::vector<uint8_t>(data, data + size))
        __builtin_trap();
    return 0;
}
