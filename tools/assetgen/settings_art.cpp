// The settings screen's pictures: its backdrop and one sheet of labels, value
// words, prompts and a strip of glyphs for key names; and the window's icon,
// the same picture as the installed one.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "canvas.h"
#include "menus/settings_sheet.h"
#include "pictures.h"

namespace assetgen {

namespace {

using namespace menus::settings_sheet;
using namespace palette;

void Line(Canvas& c, const Piece& p, const std::string& s, unsigned colour, bool bold, Canvas::Align align) {
    const double x = align == Canvas::kCentre ? p.x + p.w / 2.0 : align == Canvas::kRight ? p.x + p.w - 4 : p.x + 4;
    c.Text(s, x, p.y + p.h - 6, 17, Hex(colour), align, bold);
}

}  // namespace

int DrawSettingsPictures(const std::string& root) {
    int written = 0;
    mkdir((root + "/settings").c_str(), 0755);
    {
        Canvas b(640, 480);
        b.VerticalGradient(0, 480, Hex(kNight), Hex(kDusk));
        b.Stars(47, 90, 0, 480, false, 0.7);
        b.Crescent(560, 70, 34, Hex(kMoon), 0.5);
        written += b.WriteJpeg(root + "/settings/back.jpg") ? 1 : 0;
    }
    Canvas c(kWidth, kHeight);  // transparent: the text's soft edges keep their alpha
    c.GlowText("Sound, screen and keys", kHeading.x + kHeading.w / 2.0, 36, 28, Hex(kMoon), Hex(kCyan),
               Canvas::kCentre);
    const char* labels[kRows] = {"Music volume", "Effect volume", "Key for Down", "Key for Left",
                                 "Key for Right", "Key for Up", "Key for Z", "Key for X",
                                 "Start in", "Picture", "Pause when the window loses focus", "Back"};
    for (int r = 0; r < kRows; ++r)
        Line(c, Label(r), labels[r], r == kRows - 1 ? kGold : kSilver, r == kRows - 1, Canvas::kLeft);
    const char* words[kWordCount] = {"full screen", "a window", "fill the screen", "whole multiples only",
                                     "on", "off", "its own keys"};
    for (int w = 0; w < kWordCount; ++w) Line(c, WordPiece(w), words[w], kMoon, true, Canvas::kLeft);
    Line(c, kAsk, "Press the key for ...", kGold, true, Canvas::kLeft);
    Line(c, kTaken, "That key is taken: press another", kRose, true, Canvas::kLeft);
    Line(c, kHint, "Up, Down: choose   Left, Right: change   Z: set a key   X: save and leave", kSilver, false,
         Canvas::kCentre);
    Line(c, kConfigHint, "S: sound, screen and keys", kSilver, false, Canvas::kCentre);
    for (int ch = 32; ch < 128; ++ch) {
        const Piece g = Glyph(char(ch));
        c.Text(std::string(1, ch == 127 ? '?' : char(ch)), g.x + g.w / 2.0, g.y + g.h - 6, 16, Hex(kMoon),
               Canvas::kCentre, true);
    }
    written += c.WritePng(root + "/settings/settings.png") ? 1 : 0;

    // The window's icon: the installed icon's 64-pixel picture.
    const std::string scratch = root + "/settings/.icons";
    mkdir(scratch.c_str(), 0755);
    if (DrawIcons(scratch, "icon") > 0 &&
        rename((scratch + "/64x64/apps/icon.png").c_str(), (root + "/system/icon.png").c_str()) == 0)
        ++written;
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        const std::string folder = scratch + "/" + std::to_string(size) + "x" + std::to_string(size);
        unlink((folder + "/apps/icon.png").c_str());
        rmdir((folder + "/apps").c_str());
        rmdir(folder.c_str());
    }
    rmdir(scratch.c_str());
    return written == 3 ? written : -1;
}

}  // namespace assetgen
