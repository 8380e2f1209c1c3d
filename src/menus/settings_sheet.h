// The settings screen's picture "data/res/settings/settings.png": where each
// piece lies on it. Shared by the screen and the picture generator that
// draws it (tools/assetgen/settings_art.cpp).
#pragma once

namespace menus::settings_sheet {

struct Piece { int x, y, w, h; };

constexpr int kWidth = 1152, kHeight = 600;

// Lines of text, one under the other from the top, each kLine high.
constexpr int kLine = 24;
constexpr Piece kHeading = {0, 0, 560, 48};
// The rows' labels: music, effects, the six keys, start, scaling, focus, back.
constexpr int kRows = 12;
constexpr Piece Label(int row) { return {0, 48 + kLine * row, 360, kLine}; }
// Values drawn as words: full screen, window, fill, whole multiples, on, off,
// the button's own keys.
enum Word { kFullScreen, kWindowed, kFill, kWhole, kOn, kOff, kOwnKeys, kWordCount };
constexpr Piece WordPiece(int word) { return {384, 48 + kLine * word, 360, kLine}; }
// "Press the key for ...", "That key is taken", the hint at the foot of
// the screen, and the configuration screen's hint line.
constexpr Piece kAsk = {0, 48 + kLine * 13, 560, kLine};
constexpr Piece kTaken = {0, 48 + kLine * 14, 560, kLine};
constexpr Piece kHint = {0, 48 + kLine * 15, 640, kLine};
constexpr Piece kConfigHint = {0, 48 + kLine * 16, 640, kLine};
// Glyphs of ASCII 32 ... 127 for key names and numbers, 48 a row.
constexpr int kGlyphW = 14, kGlyphH = 24, kGlyphTop = 48 + kLine * 18;
constexpr Piece Glyph(char c) {
    const int i = (c < 32 ? '?' : c) - 32;  // 127 is the last (char may be signed)
    return {kGlyphW * (i % 48), kGlyphTop + kGlyphH * (i / 48), kGlyphW, kGlyphH};
}

}  // namespace menus::settings_sheet
