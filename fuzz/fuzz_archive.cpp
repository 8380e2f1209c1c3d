// Opens arbitrary bytes as a resource archive and reads every file in it.
#include <cstdint>
#include <string>

#include "archive/archive.h"
#include "core/core.h"
#include "fuzz_io.h"

// Writes the input to one scratch file and opens it twice, with the game's key and with a null
// key. Every listed entry is read, and a successful read must give exactly the listed size.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzzio::ScratchDir() + "/fuzz.qv";
    if (!fuzzio::WriteWhole(path, data, size)) return 0;
    for (const char* key : {core::kArchiveKey, static_cast<const char*>(nullptr)}) {
        auto a = archive::OpenArchiveFile(path, "FUZZ.qv", key);
        if (!a) continue;
        for (auto& [inner, info] : archive::ListFiles(*a)) {
            std::vector<uint8_t> bytes;
            if (archive::ReadEntry(*a, info, &bytes) && bytes.size() != info.size) __builtin_trap();
            std::string upper = inner;
            // Looks the entry up again with backslashes for slashes; the result is ignored, since
            // only a crash matters here.
            for (char& c : upper) c = c == '/' ? '\\' : c;
            archive::EntryInfo found;
            archive::FindEntry(*a, upper, &found);
        }
    }
    return 0;
}
