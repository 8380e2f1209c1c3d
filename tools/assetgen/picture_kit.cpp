// The shared drawing helpers (picture_kit.h).
#include "picture_kit.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace assetgen {

using namespace palette;
using namespace core::sheets;

// Draws the shared pieces onto a caller's Canvas and tracks which sheets reach disk. The drawing
// helpers keep no state of their own, and those that scatter things take a seed. Out does the
// bookkeeping: Png and Jpeg get a file name from Path, which makes the folders, then pass the
// result to Check. WroteEverySheetOnce compares that record with the table, so it belongs after
// the last sheet.
void KeepRateCornerClear(Canvas& c) { c.KeepStarsOut(500, 0, 640, 54); }

void Sky(Canvas& c, unsigned seed, unsigned top, unsigned bottom, int stars) {
    // Comes before Stars, which has to know the corner to leave empty while it scatters.
    KeepRateCornerClear(c);
    c.VerticalGradient(0, c.h(), Hex(top), Hex(bottom));
    c.Stars(seed, stars, 0, c.h(), false);
}

void Shards(Canvas& c, unsigned seed, int count, double y0, double height, bool wrap, double alpha) {
    Dice d(seed);
    for (int i = 0; i < count; ++i) {
        double x = d.Range(0, c.w()), y = d.Range(0, height), len = d.Range(20, 60);
        Colour col = Hex(d.Next() < 0.5 ? kGold : kCyan);
        // With wrap, each shard is also drawn one height above and below, so a streak cut at one
        // edge continues at the opposite one: for y0 0, height 480 and y 470, at -10, 470 and 950.
        for (int copy = wrap ? -1 : 0; copy <= (wrap ? 1 : 0); ++copy) {
            c.Streak(x, y0 + y + copy * height, len, col, alpha);
        }
    }
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Without a new sub-path, cairo would join any current point to the first arc with a line. The
    // path is only built here; the caller fills or strokes it.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void Cursor(Canvas& c, double x, double y, double w, double h) {
    // The glow ends a pixel inside the piece: no halo cut square at its edge.
    c.Glow(x + w / 2, y + h / 2, std::min(w, h) / 2 - 1, Hex(kGold), 0.6);
    c.Crescent(x + w * 0.42, y + h / 2, std::min(w, h) * 0.36, Hex(kGold));
}

void Warden(Canvas& c, double cx, double cy, double scale, int f) {
    // Frames 0, 1 and 2 give about 1, 1.05 and 0.95.
    const double pulse = 1 + 0.06 * std::sin(f * 2 * M_PI / 3);
    c.Glow(cx, cy, 44 * pulse * scale, Hex(kViolet), 0.9);
    c.Disc(cx, cy, 30 * scale, Hex(kSilver));
    c.Crescent(cx - 4 * scale, cy, 30 * scale, Hex(kMoon));
    c.Disc(cx - 10 * scale, cy - 4 * scale, 4 * scale, Hex(kNight));
    c.Disc(cx + 10 * scale, cy - 4 * scale, 4 * scale, Hex(kNight));
    c.Ring(cx, cy, (36 + 2 * f) * scale, 2 * scale, Hex(kRose), 0.7);
}

cairo_text_extents_t BoldDigitFont(cairo_t* cr) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 40);
    cairo_text_extents_t zero;
    cairo_text_extents(cr, "0", &zero);
    return zero;
}

std::string Rel(const Sheet& s) {
    const std::string path = s.path, res = "data/res/";
    return path.rfind(res, 0) == 0 ? path.substr(res.size()) : path;
}

std::string Out::Path(const Sheet& s) const {
    const std::string path = root + "/" + Rel(s);
    // Starting at 1 skips an absolute path's leading slash. Root "/out" with "a/b.png" makes
    // "/out", then "/out/a"; mkdir failing on an existing folder is expected.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0755);
    return path;
}

void Out::Check(bool ok, const Sheet& s) {
    if (!ok) fprintf(stderr, "assetgen: cannot write %s\n", s.path);
    failed = failed || !ok;
    // Keeps the pointer, not a copy, so the sheet's path text must outlive this Out.
    if (ok) written.push_back(s.path);
}

bool Out::WroteEverySheetOnce() const {
    bool once = !failed;
    for (const Sheet& s : kAll) {
        const auto n = std::count_if(written.begin(), written.end(), [&](const char* w) { return !strcmp(w, s.path); });
        if (n != 1) fprintf(stderr, "assetgen: %s written %d times\n", s.path, int(n));
        once = once && n == 1;
    }
    // The loop above only counts paths in the table; this one finds written paths outside it.
    for (const char* w : written)
        if (std::none_of(std::begin(kAll), std::end(kAll), [&](const Sheet& s) { return !strcmp(w, s.path); })) {
            fprintf(stderr, "assetgen: %s is in no sheet of the picture table\n", w);
            once = false;
        }
    return once;
}

}  // namespace assetgen
