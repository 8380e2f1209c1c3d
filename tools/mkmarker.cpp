// Writes the start-up marker file: one 32-bit little-endian value.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: mkmarker VALUE PATH\n");
        return 2;
    }
    unsigned long v = strtoul(argv[1], nullptr, 0);
    unsigned char b[4] = {(unsigned char)v, (unsigned char)(v >> 8), (unsigned char)(v >> 16), (unsigned char)(v >> 24)};
    FILE* f = fopen(argv[2], "wb");
    if (!f || fwrite(b, 1, 4, f) != 4 || fclose(f) != 0) {
        fprintf(stderr, "mkmarker: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
