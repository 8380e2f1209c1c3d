// Every picture the game loads, with its size and the pieces it cuts from it:
// one definition shared by the game, the picture generator (tools/assetgen)
// and the asset tests. Sizes cover every piece; a row or column of equal
// pieces is one Piece and its step.
#pragma once

#include <iterator>

namespace core::sheets {

struct Piece {
    int x, y, w, h;
    // The k-th of a row (dx) or column (dy) of equal pieces.
    constexpr Piece At(int k, int dx, int dy) const { return {x + dx * k, y + dy * k, w, h}; }
};
struct Sheet {
    const char* path;
    int w, h;
};

// ---- the frame step and the pause menu ----
constexpr Sheet kFps{"data/res/fps/fps.png", 200, 60};
constexpr Piece kFpsDigit{0, 0, 20, 28};  // digit d at x + 20 d
constexpr Piece kFpsLabel{0, 32, 45, 28};
constexpr Piece kFpsSuffix{60, 32, 23, 28};
constexpr Sheet kPause{"data/res/pause/pause.png", 389, 273};
constexpr Piece kPauseHeading{0, 0, 389, 57};
constexpr Piece kPauseItems{0, 60, 230, 160};
constexpr Piece kPauseCursor{0, 240, 30, 33};
constexpr Sheet kReplayBanner{"data/res/replay/replay.png", 505, 173};
constexpr Sheet kDemoBanner{"data/res/replay/demo.png", 505, 173};
constexpr Piece kBanner{0, 0, 505, 173};

// ---- the game ----
constexpr Sheet kPlayerSheet{"data/res/game/foone.png", 414, 224};
constexpr Piece kPlayer{0, 0, 96, 96};  // frame k at x + 96 k
constexpr Piece kLife{350, 0, 64, 64};  // frame k at y + 64 k
constexpr Piece kRing{0, 100, 124, 124};
constexpr Piece kSatellite{200, 100, 32, 32};
constexpr Sheet kEnemy{"data/res/game/enemy.png", 384, 446};
constexpr Piece kBall{1, 1, 153, 154};
constexpr Piece kPellet{256, 1, 42, 42};
constexpr Piece kSpark{320, 1, 30, 30};        // the graze mark, drawn in the spark's box
constexpr Piece kPelletHeart{352, 1, 20, 20};  // the pellet's heart alone, for its second pass
constexpr Piece kShard{320, 160, 64, 64};      // the hit's light, a soft round glow stretched over a shard
constexpr Piece kHBeam{0, 155, 160, 160};
constexpr Piece kVBeam{160, 155, 160, 160};
constexpr Piece kBoss{0, 350, 96, 96};  // frame k at x + 96 k; 3 is the dash
constexpr Sheet kBanners{"data/res/game/tips.png", 272, 140};
constexpr Piece kBannerRow{0, 0, 272, 35};  // banner kind k at y + 35 k
constexpr Sheet kScoreGlyphs{"data/res/game/score.png", 341, 31};
constexpr Piece kGlyph{0, 0, 31, 31};  // digit d at x + 31 d; 10 is the separator
constexpr Sheet kCaptions{"data/res/game/catch.png", 720, 480};
constexpr Piece kCaption{0, 0, 360, 240};  // caption k at ((k % 2) 360, (k / 2) 240)
constexpr Sheet kLineH{"data/res/game/lineh.png", 640, 14};
constexpr Sheet kLineV{"data/res/game/linev.png", 14, 480};
constexpr Sheet kStoryText{"data/res/novel/novel.png", 512, 30 * 8 + 30};
constexpr Piece kStoryLine{0, 0, 512, 30};  // line k at y + 30 k
constexpr Sheet kRoll{"data/res/roll/roll.png", 512, 1000};
constexpr Piece kRollPart{0, 0, 256, 1000};  // part k at x + 256 k

// ---- the menus ----
constexpr Sheet kLogo{"data/res/circle/circle.png", 512, 320};
constexpr Piece kLogoPiece{0, 0, 512, 64};  // pieces 0 ... 2 at y + 64 k
constexpr Piece kLogoLast{0, 192, 512, 128};
constexpr Sheet kTitleMenu{"data/res/title/menu.png", 480, 505};
constexpr Piece kTitlePrompt{0, 0, 480, 40};
constexpr Piece kTitlePanel{0, 80, 220, 220};
// The menu's rows, kTitleRowStep apart from the top, and the item each one
// is (the title's result, and the text "menuN" it shows): practice is item 5,
// the number the title's results leave free, shown above the way out, which
// stays last (Up from the first row).
constexpr int kTitleRows = 6, kTitleRowStep = 36;
constexpr int kTitleRowItem[kTitleRows] = {0, 1, 2, 3, 5, 4};
constexpr Piece kTitleCursor{0, 480, 22, 25};
constexpr Sheet kScoreScreen{"data/res/score/score.png", 498, 376 + 4 * 64 + 3 * 26};
constexpr Piece kScoreTitle{0, 0, 375, 40};
constexpr Piece kScoreHelp{0, 140, 498, 26};
constexpr Piece kScoreBanner{0, 200, 379, 63};       // a new best
constexpr Piece kScorePlaceBanner{0, 376, 379, 63};  // place k (1 ... 4) at y + 64 (k - 1)
constexpr Piece kScoreLabel{0, 80, 55, 25};          // place k at x + 55 k
constexpr Piece kScoreCursor{275, 80, 17, 25};
constexpr Piece kScoreDigit{0, 110, 17, 23};  // digit d at x + 20 d
constexpr int kScoreDigitStep = 20;
constexpr Piece kScoreCurrent{1, 351, 78, 25};
constexpr Piece kScoreVideo{0, 376 + 4 * 64, 498, 26};  // saving, saved, failed at y + 26 k
constexpr Sheet kConfig{"data/res/config/config.png", 491, 148};
constexpr Piece kConfigHeading{0, 0, 232, 45};
constexpr Piece kConfigLine{0, 50, 491, 23};  // line k at y + 25 k
constexpr int kListenStep = 30;
constexpr Sheet kListen{"data/res/listen/listen.png", 256, kListenStep * 5 + 28};
constexpr Piece kListenStrip{0, 0, 256, 28};  // strip k at y + kListenStep k

// ---- the settings screen (and the configuration screen's hint line) ----
constexpr Sheet kSettingsBack{"data/res/settings/back.jpg", 640, 480};
// Lines of lettering one under the other, each kSettingsLine high; below them
// the glyphs key names are set in. The screen's lines come from the settings
// table (records::kSettingsScreenLines): the sheet holds room for as many
// labels and value words as the screen has room for lines.
constexpr int kSettingsLine = 24;
constexpr int kSettingsLabelRoom = 16;  // label k, and word k, at y + kSettingsLine k
constexpr Piece kSettingsHeading{0, 0, 560, 48};
constexpr Piece kSettingsLabel{0, 48, 360, kSettingsLine};
constexpr Piece kSettingsWord{384, 48, 360, kSettingsLine};
constexpr Piece kSettingsAsk{0, 48 + kSettingsLine*(kSettingsLabelRoom + 0), 560, kSettingsLine};
constexpr Piece kSettingsTaken{0, 48 + kSettingsLine*(kSettingsLabelRoom + 1), 560, kSettingsLine};
constexpr Piece kSettingsHint{0, 48 + kSettingsLine*(kSettingsLabelRoom + 2), 640, kSettingsLine};
constexpr Piece kConfigHint{0, 48 + kSettingsLine*(kSettingsLabelRoom + 3), 640, kSettingsLine};
constexpr Piece kSettingsAskHint{0, 48 + kSettingsLine*(kSettingsLabelRoom + 4), 640, kSettingsLine};
// The glyphs of key names: printable ASCII, then kKeyGlyphMore, each in a
// cell of its own, kKeyGlyphRow to a row; a glyph's origin is (2, 18) in its
// cell and the pen moves on by its advance (the face's own, in whole pixels).
constexpr char32_t kKeyGlyphMore[] = {
    0xA1,  0xA3,  0xA4,  0xA7,  0xA8,  0xAB,  0xAC,  0xB0,  0xB2,  0xB3,  0xB4,  0xB5,  0xB7,  0xBA,  0xBB,
    0xBD,  0xBF,  0xC0,  0xC1,  0xC2,  0xC3,  0xC4,  0xC5,  0xC6,  0xC7,  0xC8,  0xC9,  0xCA,  0xCB,  0xCC,
    0xCD,  0xCE,  0xCF,  0xD0,  0xD1,  0xD2,  0xD3,  0xD4,  0xD5,  0xD6,  0xD8,  0xD9,  0xDA,  0xDB,  0xDC,
    0xDD,  0xDE,  0xDF,  0x104, 0x106, 0x10C, 0x10E, 0x110, 0x118, 0x11A, 0x11E, 0x130, 0x139, 0x13D, 0x141,
    0x143, 0x147, 0x150, 0x158, 0x15A, 0x15E, 0x160, 0x164, 0x16E, 0x170, 0x179, 0x17B, 0x17D, 0x391, 0x392,
    0x393, 0x394, 0x395, 0x396, 0x397, 0x398, 0x399, 0x39A, 0x39B, 0x39C, 0x39D, 0x39E, 0x39F, 0x3A0, 0x3A1,
    0x3A3, 0x3A4, 0x3A5, 0x3A6, 0x3A7, 0x3A8, 0x3A9, 0x401, 0x404, 0x406, 0x407, 0x40E, 0x490, 0x410, 0x411,
    0x412, 0x413, 0x414, 0x415, 0x416, 0x417, 0x418, 0x419, 0x41A, 0x41B, 0x41C, 0x41D, 0x41E, 0x41F, 0x420,
    0x421, 0x422, 0x423, 0x424, 0x425, 0x426, 0x427, 0x428, 0x429, 0x42A, 0x42B, 0x42C, 0x42D, 0x42E, 0x42F,
};
constexpr int kKeyGlyphCount = 95 + int(sizeof kKeyGlyphMore / sizeof kKeyGlyphMore[0]);
constexpr unsigned char kKeyGlyphAdvance[kKeyGlyphCount] = {
    6,  8,  9,  14, 12, 17, 15, 5,  8,  8,  9,  14, 6,  7,  6,  6,  12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 7,  7,  14,
    14, 14, 10, 17, 13, 13, 12, 14, 12, 12, 14, 14, 6,  6,  13, 11, 17, 14, 14, 12, 14, 13, 12, 12, 14, 13, 19, 13, 12,
    12, 8,  6,  8,  14, 9,  9,  11, 12, 10, 12, 12, 7,  12, 12, 6,  6,  11, 6,  18, 12, 12, 12, 12, 8,  10, 8,  12, 11,
    16, 11, 11, 10, 12, 6,  12, 14, 8,  12, 11, 9,  9,  11, 14, 9,  7,  7,  9,  13, 6,  10, 11, 18, 10, 13, 13, 13, 13,
    13, 13, 18, 12, 12, 12, 12, 12, 6,  6,  6,  6,  14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 12, 13, 12, 13, 12,
    12, 14, 14, 12, 12, 14, 6,  11, 11, 11, 14, 14, 14, 13, 12, 12, 12, 12, 14, 14, 12, 12, 12, 13, 13, 11, 13, 12, 12,
    14, 14, 6,  13, 13, 17, 14, 11, 14, 14, 12, 12, 12, 12, 14, 13, 14, 14, 12, 12, 6,  6,  13, 11, 13, 13, 13, 11, 15,
    12, 21, 12, 14, 14, 14, 14, 17, 14, 14, 14, 12, 12, 12, 13, 17, 13, 16, 14, 21, 23, 16, 18, 13, 12, 20, 13,
};
constexpr int kKeyGlyphRow = 40;
constexpr Piece kKeyGlyph{0, 48 + kSettingsLine*(kSettingsLabelRoom + 7), 26,
                          24};  // glyph i at (26 (i % 40), y + 24 (i / 40))
constexpr int kKeyGlyphOriginX = 2, kKeyGlyphBaseline = 18;
constexpr Piece KeyGlyph(int i) {
    return kKeyGlyph.At(i % kKeyGlyphRow, kKeyGlyph.w, 0).At(i / kKeyGlyphRow, 0, kKeyGlyph.h);
}
// The glyph of a code point, or -1 when there is none.
constexpr int KeyGlyphIndex(char32_t c) {
    if (c >= 32 && c < 127) return int(c) - 32;
    for (int i = 0; i < kKeyGlyphCount - 95; ++i)
        if (kKeyGlyphMore[i] == c) return 95 + i;
    return -1;
}
// The practice screen and the end of a practice run, with the hint lines
// that name the pad's buttons while a pad is connected: lines of lettering
// kPracticeLine high, one under the other.
constexpr int kPracticeLine = 24;
constexpr int kPracticeRows = 6;   // stage 1, stage 2, stage 3 and the boss, speed, retry, back
constexpr int kPracticeWords = 5;  // full, 3/4, 1/2 speed, on, off
constexpr Sheet kPractice{"data/res/practice/practice.png", 640, 48 + kPracticeLine * 17};
constexpr Piece kPracticeHeading{0, 0, 560, 48};
constexpr Piece kPracticeLabel{0, 48, 360, kPracticeLine};   // row k at y + kPracticeLine k
constexpr Piece kPracticeWord{384, 48, 240, kPracticeLine};  // word k at y + kPracticeLine k
// Hint lines, each a kPracticeLine under the last from here: the practice
// screen (keys, pad), the end of a run (keys, pad), the run kept, not kept,
// and the pad's names for the configuration screen, the settings screen and
// the replay screen.
enum PracticeLine {
    kPracticeHintKeys,
    kPracticeHintPad,
    kPracticeOver,
    kPracticeKeepKeys,
    kPracticeKeepPad,
    kPracticeKept,
    kPracticeNotKept,
    kPadHintConfig,
    kPadHintSettings,
    kPadHintReplays,
    kPadHintViewer,
    kPracticeLineCount
};
constexpr Piece kPracticeHint{0, 48 + kPracticeLine* kPracticeRows, 640, kPracticeLine};
static_assert(kPracticeHint.y + kPracticeLine * kPracticeLineCount <= kPractice.h, "every line in the sheet");
constexpr int kKeyGlyphRows = (kKeyGlyphCount + kKeyGlyphRow - 1) / kKeyGlyphRow;
constexpr int kSettingsW = kKeyGlyphRow * kKeyGlyph.w, kSettingsH = kKeyGlyph.y + kKeyGlyphRows * kKeyGlyph.h;
constexpr Sheet kSettings{"data/res/settings/settings.png", kSettingsW, kSettingsH};

// ---- whole pictures, drawn uncut ----
constexpr Sheet kBackdrop{"data/res/system/back.jpg", 640, 480};  // behind the pause menu and the score screens
// Stage k's background: it scrolls, and repeats from bottom to top.
constexpr Sheet kStageBackground[] = {
    {"data/res/game/back0.jpg", 640, 1024},
    {"data/res/game/back1.jpg", 640, 1024},
    {"data/res/game/back2.jpg", 640, 1024},
};
constexpr Sheet kEndingPicture{"data/res/game/ed.jpg", 640, 480};
constexpr Sheet kTitlePicture{"data/res/title/title.jpg", 640, 480};
constexpr Sheet kPurposePage{"data/res/title/purpose.jpg", 640, 480};
constexpr Sheet kHowToPage{"data/res/title/howto.jpg", 640, 480};
constexpr Sheet kConfigBack{"data/res/config/back.jpg", 640, 480};
constexpr Sheet kListenBack{"data/res/listen/back.jpg", 640, 480};
// The story's pictures: named by its script (data/res/game/nv0.txt), not by the code.
constexpr Sheet kStoryPicture[] = {
    {"data/res/novel/s0.jpg", 640, 480},
    {"data/res/novel/s1.jpg", 640, 480},
    {"data/res/novel/s2.jpg", 640, 480},
    {"data/res/novel/s3.jpg", 640, 480},
};
constexpr Sheet kWindowIcon{"data/res/system/icon.png", 64, 64};

// Every picture the game names, with the size its pieces need.
constexpr Sheet kAll[] = {
    kFps,
    kPause,
    kReplayBanner,
    kDemoBanner,
    kPlayerSheet,
    kEnemy,
    kBanners,
    kScoreGlyphs,
    kCaptions,
    kLineH,
    kLineV,
    kStoryText,
    kRoll,
    kLogo,
    kTitleMenu,
    kScoreScreen,
    kConfig,
    kListen,
    kBackdrop,
    kStageBackground[0],
    kStageBackground[1],
    kStageBackground[2],
    kEndingPicture,
    kTitlePicture,
    kPurposePage,
    kHowToPage,
    kConfigBack,
    kListenBack,
    kStoryPicture[0],
    kStoryPicture[1],
    kStoryPicture[2],
    kStoryPicture[3],
    kWindowIcon,
    kSettings,
    kSettingsBack,
    kPractice,
};

// True when no two sheets of kAll name the same file.
constexpr bool EachFileOnce() {
    auto same = [](const char* a, const char* b) {
        for (; *a && *a == *b; ++a, ++b) {}
        return *a == *b;
    };
    for (const Sheet* a = kAll; a != std::end(kAll); ++a)
        for (const Sheet* b = kAll; b != a; ++b)
            if (same(a->path, b->path)) return false;
    return true;
}
static_assert(EachFileOnce(), "kAll names each file once");

}  // namespace core::sheets
