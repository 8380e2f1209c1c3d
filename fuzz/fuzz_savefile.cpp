// Unseals arbitrary bytes as a save file and reads them as a replay payload.
#include <cstdint>
#include <string>
#include <vector>

#include "records/records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);
    int32_t events = records::ReplayEventsFromSize(int64_t(size));
    for (size_t n : {size_t(8), size_t(140), events >= 0 ? 4 + 8 * size_t(events) : size_t(0)}) {
        std::vector<uint8_t> payload(n);
        std::string cause;
        records::UnsealPayload(file, n, payload.data(), &cause);
    }
    // Whatever is sealed must unseal to itself.
    std::vector<uint8_t> sealed = records::SealPayload(data, size, uint32_t(size));
    std::vector<uint8_t> back(size);
    std::string cause;
    if (!records::UnsealPayload(sealed, size, back.data(), &cause) || back != file) __builtin_trap();
    return 0;
}
