// Helpers for the fuzz targets: a scratch folder that goes away at exit, and
// whole-file writes into it.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace fuzzio {

// A fresh folder for this process, removed with everything in it at exit.
inline const std::string& ScratchDir() {
    static std::string dir = [] {
        char name[] = "/tmp/lt-fuzz-XXXXXX";
        std::string d = mkdtemp(name) ? name : "/tmp";
        static std::string removal = "rm -rf '" + d + "'";
        atexit([] {
            if (system(removal.c_str()) != 0) {}
        });
        return d;
    }();
    return dir;
}

inline bool WriteWhole(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(data, 1, size, f) == size;
    return fclose(f) == 0 && ok;
}

inline void MakeDirs(const std::string& path) {
    std::string cmd = "mkdir -p '" + path + "'";
    if (system(cmd.c_str()) != 0) {}
}

}  // namespace fuzzio
