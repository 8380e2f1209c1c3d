// Writes the start-up marker file: the game's marker value, 32-bit little-endian.
#include <cstdio>

#include "core/core.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: mkmarker PATH\n");
        return 2;
    }
    unsigned char b[4];
    core::Put32(b, core::kMarkerValue);
    FILE* f = fopen(argv[1], "wb");
    if (!f || fwrite(b, 1, 4, f) != 4 || fclose(f) != 0) {
        fprintf(stderr, "mkmarker: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
