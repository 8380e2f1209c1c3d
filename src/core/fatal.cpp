#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/core.h"
#include "media/media.h"

namespace core {

namespace {

FatalHandler g_fatal_handler = nullptr;

}  // namespace

void SetFatalHandler(FatalHandler handler) { g_fatal_handler = handler; }

namespace {

// The length of the well-formed UTF-8 character that starts at `at`, or 0
// (a stray continuation byte, a cut-off, overlong or surrogate sequence, or
// a code point past U+10FFFF).
size_t CharacterLength(const std::string& text, size_t at) {
    const unsigned char lead = uint8_t(text[at]);
    const size_t n = lead < 0x80                    ? 1
                     : lead >= 0xC2 && lead <= 0xDF ? 2
                     : lead >= 0xE0 && lead <= 0xEF ? 3
                     : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                    : 0;
    if (n == 0 || at + n > text.size()) return 0;
    for (size_t i = 1; i < n; ++i)
        if ((uint8_t(text[at + i]) & 0xC0) != 0x80) return 0;
    const unsigned char second = n > 1 ? uint8_t(text[at + 1]) : 0;
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
        (lead == 0xF4 && second > 0x8F))
        return 0;
    return n;
}

void Escape(unsigned char c, std::string* out) {
    char esc[5];
    snprintf(esc, sizeof esc, "\\x%02x", c);
    *out += esc;
}

}  // namespace

std::string Printable(const std::string& text) {
    std::string out;
    for (size_t at = 0; at < text.size();) {
        const unsigned char c = uint8_t(text[at]);
        const size_t n = CharacterLength(text, at);
        // A terminal acts on the C1 controls (U+0080 to U+009F, written C2 80
        // to C2 9F) as on the C0 ones: CSI, U+009B, starts an escape sequence
        // on its own. Bytes that are no character at all are shown as bytes.
        const bool c1 = n == 2 && c == 0xC2 && uint8_t(text[at + 1]) <= 0x9F;
        if (n == 0) {
            Escape(c, &out);
            ++at;
        } else if (c < 0x20 || c == 0x7f || c == '\\' || c1) {
            for (size_t i = 0; i < n; ++i) Escape(uint8_t(text[at + i]), &out);
            at += n;
        } else {
            out.append(text, at, n);
            at += n;
        }
    }
    return out;
}

bool IsResourcePath(const char* path) {
    const std::string p = path ? path : "";
    for (unsigned char c : p)
        if (c < 0x20 || c == 0x7f) return false;
    // Judged as the archive layer resolves it, both separators and "..": a
    // path inside data/res whose normalising drops nothing (no ".", "..",
    // empty part or leading separator) opens the same file from the archive
    // and from a plain tree.
    const std::string normalised = media::NormaliseResourcePath(p);
    const std::string root = "\\DATA\\RES\\";
    return normalised.size() == p.size() + 1 && normalised.size() > root.size() &&
           normalised.compare(0, root.size(), root) == 0;
}

void Fatal(const std::string& file, const std::string& cause) {
    fprintf(stderr, "lun-tavo: %s: %s\n", Printable(file).c_str(), Printable(cause).c_str());
    if (g_fatal_handler) g_fatal_handler();
    exit(1);
}

}  // namespace core
