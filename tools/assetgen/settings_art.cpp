// The settings screen's pictures: its backdrop and one sheet of labels, value
// words, prompts and the glyphs key names are set in; and the window's icon,
// the same picture as the installed one.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <iterator>
#include <string>

#include "canvas.h"
#include "core/sheets.h"
#include "picture_kit.h"
#include "pictures.h"
#include "records/settings.h"

namespace assetgen {

namespace {

using namespace core::sheets;
using namespace palette;

// The size of every line's lettering, and of the glyphs key names are set in
// beside the value words: a key's name reads as one of them.
constexpr double kLetterSize = 17;

void Line(Canvas& c, const Piece& p, const std::string& s, unsigned colour, bool bold, Canvas::Align align) {
    const double x = align == Canvas::kCentre ? p.x + p.w / 2.0 : align == Canvas::kRight ? p.x + p.w - 4 : p.x + 4;
    c.Text(s, x, p.y + p.h - 6, kLetterSize, Hex(colour), align, bold);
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
        const double advance = c.Text(Utf8(code), g.x + kKeyGlyphOriginX, g.y + kKeyGlyphBaseline, kLetterSize,
                                      Hex(kMoon), Canvas::kLeft, true);
        if (int(advance + 0.5) != kKeyGlyphAdvance[i]) {
            fprintf(stderr, "assetgen: key glyph U+%04X advances %g, the table says %d\n", unsigned(code), advance,
                    kKeyGlyphAdvance[i]);
            same = false;
        }
    }
    return same;
}

// A line's words, or false (named on stderr) when texts.txt has none.
bool Say(Canvas& c, const Texts& t, const Piece& p, const std::string& key, unsigned colour, bool bold) {
    if (!t.Has(key)) {
        fprintf(stderr, "assetgen: assets/texts.txt has no %s for the settings screen\n", key.c_str());
        return false;
    }
    Line(c, p, t[key], colour, bold, Canvas::kLeft);
    return true;
}

// The lines the settings table gives the screen, each label in its row of
// the label column, and a switch's two words in the word column.
bool SettingsWords(Canvas& c, const Texts& t) {
    static_assert(records::kSettingsScreenLineCount <= kSettingsLabelRoom, "the settings picture holds every label");
    static_assert(records::kSettingsWordCount <= kSettingsLabelRoom, "the settings picture holds every word");
    bool said = true;
    for (int n = 0; n < records::kSettingsScreenLineCount; ++n) {
        const records::SettingsScreenLine& line = records::kSettingsScreenLines[size_t(n)];
        const bool back = line.row < 0 && std::string(line.key) == "back";
        // In moonlight: the screen dims every row's label but the chosen one's.
        said = Say(c, t, kSettingsLabel.At(n, 0, kSettingsLine), records::SettingsLabelText(line), back ? kGold : kMoon,
                   back) &&
               said;
        if (line.word < 0) continue;
        for (int k = 0; k < 2; ++k)
            said = Say(c, t, kSettingsWord.At(line.word + k, 0, kSettingsLine),
                       std::string("settings.") + line.key + (k ? ".yes" : ".no"), kMoon, true) &&
                   said;
    }
    said = Say(c, t, kSettingsWord.At(records::kSettingsWordCount - 1, 0, kSettingsLine), "settings.default_keys",
               kMoon, true) &&
           said;
    return said;
}

void Backdrop(Canvas& b) {
    b.VerticalGradient(0, 480, Hex(kNight), Hex(kDusk));
    // The rows, the prompts and the hint: calm sky under all of them.
    b.KeepStarsOut(28, 10, 630, 472);
    KeepRateCornerClear(b);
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
    if (!SettingsWords(c, t)) return false;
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
