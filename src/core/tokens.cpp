/*
 * Splits script files into tokens one byte at a time and converts tokens to numbers; the position
 * in the open file is the only state carried between calls.
 */
#include <cstdlib>

#include "core/core.h"
#include "media/media.h"

namespace core {

bool IsSeparator(uint8_t c) { return c == 0 || c == 13 || c == 10 || c == 32 || c == 44; }

void ReadToken(int file, char* buf, size_t cap) {
    size_t n = 0;
    buf[0] = '\0';
    while (!media::FileEof(file)) {
        uint8_t c;
        if (media::FileRead(file, &c, 1) != 1) break;
        if (IsSeparator(c)) {
            // Leading separators are skipped, so runs of them never yield empty tokens.
            if (n == 0) continue;
            break;
        }
        // Keeps one byte free for the terminator: with cap 4, "abcdef" gives "abc".
        if (n + 1 < cap) buf[n++] = char(c);
    }
    buf[n] = '\0';
}

uint8_t ReadSymbol(int file) {
    uint8_t last = 0;
    while (!media::FileEof(file)) {
        if (media::FileRead(file, &last, 1) != 1) break;
        if (!IsSeparator(last)) return last;
    }
    return last;
}

int32_t ParseInt(const char* s) {
    long long v = strtoll(s, nullptr, 10);
    // strtoll saturates at 64 bits, so even longer digit strings clamp correctly here.
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return int32_t(v);
}

float ParseFloat(const char* s) { return float(strtod(s, nullptr)); }

}  // namespace core
