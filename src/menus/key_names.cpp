#include "menus/key_names.h"

#include "core/pictures.h"
#include "media/media.h"

namespace menus {

namespace {

// The next code point of `s` from `at`, or -1 for bytes that are not UTF-8
// (overlong forms and code points past the glyphs' planes included).
long NextCodePoint(const std::string& s, size_t* at) {
    const auto byte = [&](size_t i) { return i < s.size() ? (unsigned char)s[i] : 0u; };
    const unsigned b0 = byte(*at);
    int extra = b0 < 0x80 ? 0 : (b0 & 0xE0) == 0xC0 ? 1 : (b0 & 0xF0) == 0xE0 ? 2 : -1;
    if (extra < 0) return -1;
    long c = extra == 0 ? b0 : extra == 1 ? b0 & 0x1F : b0 & 0x0F;
    for (int k = 1; k <= extra; ++k) {
        const unsigned b = byte(*at + size_t(k));
        if ((b & 0xC0) != 0x80) return -1;
        c = (c << 6) | (b & 0x3F);
    }
    if ((extra == 1 && c < 0x80) || (extra == 2 && c < 0x800)) return -1;
    *at += size_t(extra) + 1;
    return c;
}

// The capital of a small letter of the scripts the glyphs cover.
char32_t Capital(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;  // Latin-1
    if (c == 0x131) return 'I';                                // dotless i
    if (c >= 0x100 && c < 0x180 && core::sheets::KeyGlyphIndex(c) < 0 && core::sheets::KeyGlyphIndex(c - 1) >= 0)
        return c - 1;                               // Latin Extended-A pairs, capital first
    if (c == 0x3C2) return 0x3A3;                   // final sigma
    if (c >= 0x3B1 && c <= 0x3C9) return c - 0x20;  // Greek
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;  // Cyrillic
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    if (c == 0x491) return 0x490;
    return c;
}

}  // namespace

std::vector<int> NameGlyphs(const std::string& utf8) {
    std::vector<long> codes;
    for (size_t at = 0; at < utf8.size();) {
        codes.push_back(NextCodePoint(utf8, &at));
        if (codes.back() < 0) return {};
    }
    std::vector<int> glyphs;
    for (long c : codes) {
        // A letter key's label alone is set as its keycap shows it; names
        // ("Down", "Left Shift") as they are written.
        const int g = core::sheets::KeyGlyphIndex(codes.size() == 1 ? Capital(char32_t(c)) : char32_t(c));
        if (g < 0) return {};
        glyphs.push_back(g);
    }
    return glyphs;
}

std::vector<int> KeyNameGlyphs(int raw_key) {
    std::vector<int> glyphs = NameGlyphs(media::RawKeyLabel(raw_key));
    return glyphs.empty() ? NameGlyphs(media::RawKeyName(raw_key)) : glyphs;
}

}  // namespace menus
