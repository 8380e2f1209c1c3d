// The settings screen's pictures: its backdrop and one sheet of labels, value
// words, prompts and the glyphs key names are set in; and the window's icon,
// the same picture as the installed one.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "canvas.h"
#include "core/sheets.h"
#include "picture_kit.h"
#include "pictures.h"

namespace assetgen {

namespace {

using namespace core::sheets;
using namespace palette;

void Line(Canvas& c, const Piece& p, const std::string& s, unsigned colour, bool bold, Canvas::Align align) {
    const double x = align == Canvas::kCentre ? p.x + p.w / 2.0 : align == Canvas::kRight ? p.x + p.w - 4 : p.x + 4;
    c.Text(s, x, p.y + p.h - 6, 17, Hex(colour), align, bold);
}

std::string Utf8(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += char(c);
    } else if (c < 0x800) {
        s += char(0xC0 | (c >> 6));
        s += char(0x80 | (c & 63));
    } else {
        s += char(0xE0 | (c >> 12));
        s += char(0x80 | ((c >> 6) & 63));
        s += char(0x80 | (c & 63));
    }
    return s;
}

// Each glyph at its cell's origin; the screen moves its pen on by the
// advance the table gives, so the table must be the face's own.
bool KeyGlyphs(Canvas& c) {
    bool same = true;
    for (int i = 0; i < kKeyGlyphCount; ++i) {
        const char32_t code = i < 95 ? char32_t(32 + i) : kKeyGlyphMore[i - 95];
        const Piece g = KeyGlyph(i);
        const double advance =
            c.Text(Utf8(code), g.x + kKeyGlyphOriginX, g.y + kKeyGlyphBaseline, 16, Hex(kMoon), Canvas::kLeft, true);
        if (int(advance + 0.5) != kKeyGlyphAdvance[i]) {
            fprintf(stderr, "assetgen: key glyph U+%04X advances %g, the table says %d\n", unsigned(code), advance,
                    kKeyGlyphAdvance[i]);
            same = false;
        }
    }
    return same;
}

void Backdrop(Canvas& b) {
    b.VerticalGradient(0, 480, Hex(kNight), Hex(kDusk));
    // The rows, the prompts and the hint: calm sky under all of them.
    b.KeepStarsOut(28, 10, 630, 472);
    b.Stars(47, 90, 0, 480, false, 0.7);
    b.Crescent(24, 40, 14, Hex(kMoon), 0.5);  // clear of the rate display's corner
}

}  // namespace

bool DrawSettingsPictures(Out& o, const std::string& assets) {
    Texts t;
    if (!t.Load(assets + "/texts.txt")) return false;
    {
        Canvas b(kSettingsBack.w, kSettingsBack.h);
        Backdrop(b);
        o.Jpeg(b, kSettingsBack);
    }
    Canvas c(kSettings.w, kSettings.h);  // transparent: the text's soft edges keep their alpha
    c.GlowText(t["settings.heading"], kSettingsHeading.x + kSettingsHeading.w / 2.0, 36, 28, Hex(kMoon), Hex(kCyan),
               Canvas::kCentre);
    for (int r = 0; r < kSettingsRows; ++r) {
        const bool back = r == kSettingsRows - 1;
        // In moonlight: the screen dims every row's label but the chosen one's.
        Line(c, kSettingsLabel.At(r, 0, kSettingsLine), t["settings.row" + std::to_string(r)], back ? kGold : kMoon,
             back, Canvas::kLeft);
    }
    for (int w = 0; w < kSettingsWords; ++w)
        Line(c, kSettingsWord.At(w, 0, kSettingsLine), t["settings.word" + std::to_string(w)], kMoon, true,
             Canvas::kLeft);
    Line(c, kSettingsAsk, t["settings.ask"], kGold, true, Canvas::kLeft);
    Line(c, kSettingsTaken, t["settings.taken"], kRose, true, Canvas::kLeft);
    Line(c, kSettingsHint, t["settings.hint"], kSilver, false, Canvas::kCentre);
    Line(c, kSettingsAskHint, t["settings.askhint"], kSilver, false, Canvas::kCentre);
    Line(c, kConfigHint, t["config.hint"], kSilver, false, Canvas::kCentre);
    if (!KeyGlyphs(c)) return false;
    o.Png(c, kSettings);

    // The window's icon: the installed icon's 64-pixel picture.
    const std::string scratch = o.root + "/settings/.icons";
    mkdir(scratch.c_str(), 0755);
    o.Check(DrawIcons(scratch, "icon") > 0 &&
                rename((scratch + "/64x64/apps/icon.png").c_str(), o.Path(kWindowIcon).c_str()) == 0,
            kWindowIcon);
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        const std::string folder = scratch + "/" + std::to_string(size) + "x" + std::to_string(size);
        unlink((folder + "/apps/icon.png").c_str());
        rmdir((folder + "/apps").c_str());
        rmdir(folder.c_str());
    }
    rmdir(scratch.c_str());
    return !o.failed;
}

}  // namespace assetgen
