// The drawing helpers the picture files share: the night sky, the Warden,
// falling light, the menus' cursor, the numbers' bold face, and where a
// picture is written.
#pragma once

#include <cstdio>
#include <string>

#include "canvas.h"
#include "core/sheets.h"

namespace assetgen {

inline constexpr Colour kWhite = {1, 1, 1};

// The night sky every full-screen picture starts from.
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

// Writes pictures under root (the staged data/res tree) and counts them.
struct Out {
    std::string root;
    int written = 0;
    void Png(const Canvas& c, const std::string& rel) { Check(c.WritePng(root + "/" + rel), rel); }
    void Jpeg(const Canvas& c, const std::string& rel) { Check(c.WriteJpeg(root + "/" + rel), rel); }
    void Check(bool ok, const std::string& rel) {
        if (!ok) fprintf(stderr, "assetgen: cannot write %s\n", rel.c_str());
        written += ok;
    }
};

}  // namespace assetgen
