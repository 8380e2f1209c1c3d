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
constexpr Sheet kFoone{"data/res/game/foone.png", 414, 224};
constexpr Piece kPlayer{0, 0, 96, 96};  // frame k at x + 96 k
constexpr Piece kLife{350, 0, 64, 64};  // frame k at y + 64 k
constexpr Piece kRing{0, 100, 124, 124};
constexpr Piece kSatellite{200, 100, 32, 32};
constexpr Sheet kEnemy{"data/res/game/enemy.png", 384, 446};
constexpr Piece kBall{1, 1, 153, 154};
constexpr Piece kPellet{256, 1, 42, 42};
constexpr Piece kSpark{320, 1, 30, 30};  // the graze mark, drawn in the spark's box
constexpr Piece kHBeam{0, 155, 160, 160};
constexpr Piece kVBeam{160, 155, 160, 160};
constexpr Piece kBoss{0, 350, 96, 96};  // frame k at x + 96 k; 3 is the dash
constexpr Sheet kTips{"data/res/game/tips.png", 272, 140};
constexpr Piece kTip{0, 0, 272, 35};  // banner kind k at y + 35 k
constexpr Sheet kScoreGlyphs{"data/res/game/score.png", 341, 31};
constexpr Piece kGlyph{0, 0, 31, 31};  // digit d at x + 31 d; 10 is the separator
constexpr Sheet kCatch{"data/res/game/catch.png", 720, 480};
constexpr Piece kCaption{0, 0, 360, 240};  // caption k at ((k % 2) 360, (k / 2) 240)
constexpr Sheet kLineH{"data/res/game/lineh.png", 640, 14};
constexpr Sheet kLineV{"data/res/game/linev.png", 14, 480};
constexpr Sheet kStoryText{"data/res/novel/novel.png", 512, 30 * 8 + 30};
constexpr Piece kStoryLine{0, 0, 512, 30};  // line k at y + 30 k
constexpr Sheet kRoll{"data/res/roll/roll.png", 512, 1000};
constexpr Piece kRollPart{0, 0, 256, 1000};  // part k at x + 256 k

// ---- the menus ----
constexpr Sheet kCircle{"data/res/circle/circle.png", 512, 320};
constexpr Piece kLogoPiece{0, 0, 512, 64};   // pieces 0 ... 2 at y + 64 k
constexpr Piece kLogoLast{0, 192, 512, 128};
constexpr Sheet kTitleMenu{"data/res/title/menu.png", 480, 505};
constexpr Piece kTitlePrompt{0, 0, 480, 40};
constexpr Piece kTitlePanel{0, 80, 220, 220};
constexpr Piece kTitleCursor{0, 480, 22, 25};
constexpr Sheet kScoreScreen{"data/res/score/score.png", 498, 376 + 4 * 64 + 3 * 26};
constexpr Piece kScoreTitle{0, 0, 375, 40};
constexpr Piece kScoreHelp{0, 140, 498, 26};
constexpr Piece kScoreBanner{0, 200, 379, 63};       // a new best
constexpr Piece kScorePlaceBanner{0, 376, 379, 63};  // place k (1 ... 4) at y + 64 (k - 1)
constexpr Piece kScoreLabel{0, 80, 55, 25};  // place k at x + 55 k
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
    kFoone,
    kEnemy,
    kTips,
    kScoreGlyphs,
    kCatch,
    kLineH,
    kLineV,
    kStoryText,
    kRoll,
    kCircle,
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
