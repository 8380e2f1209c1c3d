// Opens arbitrary bytes as a resource archive and reads every file in it.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "archive/archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::string path = "/tmp/fuzz-archive-" + std::to_string(getpid()) + ".qv";
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return 0;
    fwrite(data, 1, size, f);
    fclose(f);
    for (const char* key : {"k907lamp", static_cast<const char*>(nullptr)}) {
        auto a = archive::OpenArchiveFile(path, "FUZZ.qv", key);
        if (!a) continue;
        for (auto& [inner, info] : archive::ListFiles(*a)) {
            std::vector<uint8_t> bytes;
            archive::ReadEntry(*a, info, &bytes);
            std::string upper = inner;
            for (char& c : upper) c = c == '/' ? '\\' : c;
            archive::EntryInfo found;
            archive::FindEntry(*a, upper, &found);
        }
    }
    return 0;
}
