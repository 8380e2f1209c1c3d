// The drawing helpers the picture files share: the night sky, the Warden,
// falling light, the menus' cursor, the numbers' bold face, and where a
// picture is written.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "canvas.h"
#include "core/sheets.h"

namespace assetgen {

inline constexpr Colour kWhite = {1, 1, 1};

// Keeps the stars of a full-screen picture out of the frame-rate display's
// corner: its lettering runs from (520, 6) to (631, 34) on every screen, and
// no star comes within 20 pixels of it.
void KeepRateCornerClear(Canvas& c);
// The night sky every full-screen picture starts from, its rate corner clear.
void Sky(Canvas& c, unsigned seed, unsigned top, unsigned bottom, int stars);
// Shards of falling light, for the story and the backgrounds.
void Shards(Canvas& c, unsigned seed, int count, double y0, double height, bool wrap, double alpha);
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
// A small crescent pointing right: the cursor of every menu.
void Cursor(Canvas& c, double x, double y, double w, double h);
// The Moon Warden, a masked moon, at `scale` times its size in the game; `f`
// is the frame of its slow breath (0 to 2).
void Warden(Canvas& c, double cx, double cy, double scale, int f);
// Sets the bold face the number pictures are drawn in (at 40 px, scaled to
// their cells after) and measures its "0", the cell-filling glyph.
cairo_text_extents_t BoldDigitFont(cairo_t* cr);

// Where a sheet of the table goes under root, the staged data/res tree.
std::string Rel(const core::sheets::Sheet& s);

// Writes each sheet of the picture table to its own path under root (the
// staged data/res tree), making the folders it needs, and keeps what it
// wrote, so that every sheet of the table can be checked to be written once.
struct Out {
    std::string root;
    std::vector<const char*> written;  // the sheets' paths, in the order written
    bool failed = false;
    void Png(const Canvas& c, const core::sheets::Sheet& s) { Check(c.WritePng(Path(s)), s); }
    void Jpeg(const Canvas& c, const core::sheets::Sheet& s) { Check(c.WriteJpeg(Path(s)), s); }
    // Where sheet `s` goes, its folders made.
    std::string Path(const core::sheets::Sheet& s) const;
    void Check(bool ok, const core::sheets::Sheet& s);
    // True when every sheet of core::sheets::kAll was written exactly once,
    // and nothing else; each one that was not is named on stderr.
    bool WroteEverySheetOnce() const;
};

}  // namespace assetgen
