// The practice screen's sheet: its heading, rows and value words, the end of
// a run, and the hint lines that name the pad's buttons. It is drawn over the
// settings screen's backdrop, so the lettering is in the same hand.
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
    const double x = align == Canvas::kCentre ? p.x + p.w / 2.0 : p.x + 4;
    c.Text(s, x, p.y + p.h - 6, 17, Hex(colour), align, bold);
}

}  // namespace

bool DrawPracticePictures(Out& o, const std::string& assets) {
    Texts t;
    if (!t.Load(assets + "/texts.txt")) return false;
    Canvas c(kPractice.w, kPractice.h);  // transparent: the text's soft edges keep their alpha
    c.GlowText(t["practice.heading"], kPracticeHeading.x + kPracticeHeading.w / 2.0, 36, 28, Hex(kMoon), Hex(kCyan),
               Canvas::kCentre);
    for (int r = 0; r < kPracticeRows; ++r) {
        const bool back = r == kPracticeRows - 1;
        Line(c, kPracticeLabel.At(r, 0, kPracticeLine), t["practice.row" + std::to_string(r)], back ? kGold : kMoon,
             back, Canvas::kLeft);
    }
    for (int w = 0; w < kPracticeWords; ++w)
        Line(c, kPracticeWord.At(w, 0, kPracticeLine), t["practice.word" + std::to_string(w)], kMoon, true,
             Canvas::kLeft);
    for (int k = 0; k < kPracticeLineCount; ++k) {
        const bool notice = k == kPracticeOver || k == kPracticeKept;
        Line(c, kPracticeHint.At(k, 0, kPracticeLine), t["practice.line" + std::to_string(k)],
             k == kPracticeNotKept ? kRose
             : notice              ? kGold
                                   : kSilver,
             notice || k == kPracticeNotKept, Canvas::kCentre);
    }
    o.Png(c, kPractice);
    return !o.failed;
}

}  // namespace assetgen
