/*
 * Draws shapes, stars and lettering onto one Cairo image surface, then encodes its pixels as PNG
 * or JPEG. Calls share a single context and paint over whatever is already there, so call order
 * decides what ends up on top. Source, font, line width and operator are set between cairo_save
 * and cairo_restore, so one call's settings do not reach the next. The larger effects are built
 * from the simpler ones: stars from glows and discs, glowing and outlined text from strokes under
 * a plain fill. Boxes that keep stars away must be registered before Stars runs, because it reads
 * them while drawing.
 */
#include "canvas.h"

#include <cmath>
#include <cstdio>

#include <jpeglib.h>
#include <fstream>
#include <vector>

namespace assetgen {

// Channels become 0 to 1 and bits above the low 24 are ignored: 0xFF9E3D gives about 1.0, 0.62,
// 0.24.
Colour Hex(unsigned rgb) { return {((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0}; }
// t is not clamped: 0 gives a, 1 gives b, and values outside that range extrapolate.
Colour Mix(Colour a, Colour b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// A xorshift step: the sequence depends only on the seed, so changing the shifts or their order
// moves everything placed with it.
double Dice::Next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    // The low 24 bits over 2^24 give at most 0xFFFFFF / 0x1000000, so 1 is never returned.
    return (s_ & 0xFFFFFF) / double(0x1000000);
}

// A new ARGB32 surface starts fully transparent, so areas nobody paints stay transparent in the
// PNG.
Canvas::Canvas(int w, int h) : w_(w), h_(h) {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cr_ = cairo_create(surface_);
}

Canvas::~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

void Canvas::Fill(Colour c, double alpha) {
    cairo_save(cr_);
    cairo_set_source_rgba(cr_, c.r, c.g, c.b, alpha);
    cairo_paint(cr_);
    cairo_restore(cr_);
}

void Canvas::VerticalGradient(double y0, double y1, Colour top, Colour bottom) {
    // The context takes its own reference in cairo_set_source, so the destroy at the end drops
    // only the one created here.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    cairo_save(cr_);
    cairo_rectangle(cr_, 0, y0, w_, y1 - y0);
    cairo_set_source(cr_, p);
    cairo_fill(cr_);
    cairo_restore(cr_);
    cairo_pattern_destroy(p);
}

void Canvas::Glow(double x, double y, double r, Colour c, double alpha) {
    cairo_pattern_t* p = cairo_pattern_create_radial(x, y, 0, x, y, r);
    cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, alpha);
    // A straight fade would still have 65% of alpha here; 45% makes the light drop quickly near
    // the centre and trail off softly.
    cairo_pattern_add_color_stop_rgba(p, 0.35, c.r, c.g, c.b, alpha * 0.45);
    cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
    cairo_save(cr_);
    cairo_arc(cr_, x, y, r, 0, 2 * M_PI);
    cairo_set_source(cr_, p);
    cairo_fill(cr_);
    cairo_restore(cr_);
    cairo_pattern_destroy(p);
}

void Canvas::Disc(double x, double y, double r, Colour c, double alpha) {
    cairo_save(cr_);
    cairo_arc(cr_, x, y, r, 0, 2 * M_PI);
    cairo_set_source_rgba(cr_, c.r, c.g, c.b, alpha);
    cairo_fill(cr_);
    cairo_restore(cr_);
}

// The stroke is centred on r, covering r - width / 2 to r + width / 2.
void Canvas::Ring(double x, double y, double r, double width, Colour c, double alpha) {
    cairo_save(cr_);
    cairo_arc(cr_, x, y, r, 0, 2 * M_PI);
    cairo_set_line_width(cr_, width);
    cairo_set_source_rgba(cr_, c.r, c.g, c.b, alpha);
    cairo_stroke(cr_);
    cairo_restore(cr_);
}

// Each star takes six draws from the generator before any box is tested, so adding a box removes
// stars without moving the others. Keep the tests after the draws to preserve that.
void Canvas::Stars(unsigned seed, int count, double y0, double height, bool wrap, double brightness) {
    Dice d(seed);
    for (int i = 0; i < count; ++i) {
        double x = d.Range(0, w_), y = d.Range(0, height), size = d.Next();
        Colour c = Mix(Hex(palette::kMoon), Hex(d.Next() < 0.5 ? palette::kCyan : palette::kGold), d.Next() * 0.4);
        double a = (0.25 + 0.75 * d.Next()) * brightness;
        // With wrap, a star is also drawn one height above and below, so a glow cut by one edge
        // continues at the other. For y0 0, height 100 and y 2, the copies lie at -98, 2 and 102,
        // and the last one's glow reaches back above 100.
        for (int copy = wrap ? -1 : 0; copy <= (wrap ? 1 : 0); ++copy) {
            double yy = y0 + y + copy * height;
            const bool bright = size > 0.93;
            // The radius tested covers what is drawn: the full glow for a bright star (11.7 at
            // size 0.95), or 1.5 for a faint one, whose disc stays below 1.43. Each copy is tested
            // at its own height.
            if (In(keep_out_, x, yy, bright ? 6 + 6 * size : 1.5) ||
                (bright && In(keep_bright_out_, x, yy, 6 + 6 * size)))
                continue;
            if (size > 0.93) {
                Glow(x, yy, 6 + 6 * size, c, a * 0.6);
                Disc(x, yy, 1.4, c, a);
            } else {
                Disc(x, yy, 0.5 + size, c, a);
            }
        }
    }
}

// Tests the square around the circle, so a circle just off a box corner can still count as inside.
// Merely touching an edge does not count, and an empty list gives false.
bool Canvas::In(const std::vector<Box>& boxes, double x, double y, double r) {
    for (const Box& b : boxes)
        if (x + r > b.x0 && x - r < b.x1 && y + r > b.y0 && y - r < b.y1) return true;
    return false;
}

void Canvas::Crescent(double x, double y, double r, Colour c, double alpha) {
    cairo_save(cr_);
    // The group is a separate layer, so the CLEAR below erases only the disc just drawn and not
    // the sky behind it. Popping it also brings back the operator in force before the push.
    cairo_push_group(cr_);
    cairo_arc(cr_, x, y, r, 0, 2 * M_PI);
    cairo_set_source_rgba(cr_, c.r, c.g, c.b, 1);
    cairo_fill(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
    // For r 100 the cutting circle has radius 85 and sits 45 right and 20 up, reaching past the
    // disc's right side and leaving a crescent lit on the left.
    cairo_arc(cr_, x + r * 0.45, y - r * 0.2, r * 0.85, 0, 2 * M_PI);
    cairo_fill(cr_);
    cairo_pop_group_to_source(cr_);
    cairo_paint_with_alpha(cr_, alpha);
    cairo_restore(cr_);
}

namespace {

void Font(cairo_t* cr, double size, bool bold) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

}  // namespace

double Canvas::TextWidth(const std::string& s, double size, bool bold) {
    cairo_save(cr_);
    Font(cr_, size, bold);
    cairo_text_extents_t e;
    cairo_text_extents(cr_, s.c_str(), &e);
    cairo_restore(cr_);
    // This is the pen advance, not the inked width, so trailing spaces count.
    return e.x_advance;
}

double Canvas::Text(const std::string& s, double x, double y, double size, Colour c, Align align, bool bold,
                    double alpha) {
    double w = TextWidth(s, size, bold);
    if (align == kCentre) x -= w / 2;
    if (align == kRight) x -= w;
    cairo_save(cr_);
    Font(cr_, size, bold);
    cairo_move_to(cr_, x, y);
    cairo_set_source_rgba(cr_, c.r, c.g, c.b, alpha);
    cairo_show_text(cr_, s.c_str());
    cairo_restore(cr_);
    return w;
}

double Canvas::Left(const std::string& s, double x, double size, bool bold, Align align) {
    const double w = TextWidth(s, size, bold);
    return align == kCentre ? x - w / 2 : align == kRight ? x - w : x;
}

void Canvas::StrokeText(const std::string& s, double left, double y, double size, bool bold, double width, Colour c,
                        double alpha) {
    cairo_save(cr_);
    Font(cr_, size, bold);
    cairo_move_to(cr_, left, y);
    cairo_text_path(cr_, s.c_str());
    cairo_set_line_width(cr_, width);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_source_rgba(cr_, c.r, c.g, c.b, alpha);
    cairo_stroke(cr_);
    cairo_restore(cr_);
}

void Canvas::GlowText(const std::string& s, double x, double y, double size, Colour c, Colour glow, Align align,
                      bool bold) {
    // A halo from the text's own outline, widened in steps.
    const double left = Left(s, x, size, bold, align);
    // Widths run from 0.36 down to 0.09 of the size. Half of each stroke falls outside the letter,
    // so size 50 glows 9 pixels out. The layers overlap near the letter, where four at 0.16 build
    // up to about 0.5.
    for (int k = 4; k >= 1; --k) StrokeText(s, left, y, size, bold, size * 0.09 * k, glow, 0.16);
    // left is already aligned, so kLeft keeps Text from shifting it a second time.
    Text(s, left, y, size, c, kLeft, bold);
}

void Canvas::OutlinedText(const std::string& s, double x, double y, double size, Colour c, Colour edge, Align align,
                          bool bold) {
    const double left = Left(s, x, size, bold, align);
    // The stroke straddles the outline; the fill drawn next hides its inner half.
    StrokeText(s, left, y, size, bold, 3, edge, 1);
    Text(s, left, y, size, c, kLeft, bold);
}

void Canvas::Streak(double x, double y, double len, Colour col, double alpha) {
    cairo_pattern_t* p = cairo_pattern_create_linear(x, y - len, x, y);
    cairo_pattern_add_color_stop_rgba(p, 0, col.r, col.g, col.b, 0);
    cairo_pattern_add_color_stop_rgba(p, 1, col.r, col.g, col.b, alpha);
    cairo_save(cr_);
    cairo_set_source(cr_, p);
    cairo_set_line_width(cr_, 2);
    cairo_move_to(cr_, x, y - len);
    cairo_line_to(cr_, x, y);
    cairo_stroke(cr_);
    cairo_restore(cr_);
    cairo_pattern_destroy(p);
    Disc(x, y, 1.6, col, alpha);
}

void Canvas::Paste(const Canvas& other, double x, double y, double alpha) {
    cairo_save(cr_);
    cairo_set_source_surface(cr_, other.surface_, x, y);
    cairo_paint_with_alpha(cr_, alpha);
    cairo_restore(cr_);
}

bool Canvas::WritePng(const std::string& path) const {
    cairo_surface_flush(surface_);
    return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

bool Canvas::WriteJpeg(const std::string& path, int quality) const {
    // Pending drawing must reach the pixel memory before it is read directly.
    cairo_surface_flush(surface_);
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = JDIMENSION(w_);
    c.image_height = JDIMENSION(h_);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space and also reset the quality, so they belong between
    // those two settings.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    int stride = cairo_image_surface_get_stride(surface_);
    std::vector<unsigned char> row(size_t(w_) * 3);
    while (c.next_scanline < c.image_height) {
        // Rows are stride bytes apart, which need not equal the pixel width. Colours are stored
        // already multiplied by alpha, so dropping the top byte is the blend over black:
        // half-transparent white, 0x80808080, becomes grey 128.
        const uint32_t* px = reinterpret_cast<const uint32_t*>(data + size_t(c.next_scanline) * size_t(stride));
        for (int x = 0; x < w_; ++x) {
            // Full-screen pictures are opaque: composite over black.
            row[3 * size_t(x)] = (px[x] >> 16) & 255;
            row[3 * size_t(x) + 1] = (px[x] >> 8) & 255;
            row[3 * size_t(x) + 2] = px[x] & 255;
        }
        JSAMPROW r[1] = {row.data()};
        jpeg_write_scanlines(&c, r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    // Closing writes out buffered bytes, so a failure here means the file is incomplete.
    return fclose(f) == 0;
}

bool Texts::Load(const std::string& path) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        // Splits at the first separator, so "a = b = c" stores "b = c" under "a". Nothing is
        // trimmed, lines without a separator are skipped, and a repeated key keeps its last value.
        size_t eq = line.find(" = ");
        if (eq == std::string::npos) continue;
        values_[line.substr(0, eq)] = line.substr(eq + 3);
    }
    return true;
}

// A missing key is reported and drawn as "?", so one absent text does not stop the run.
std::string Texts::operator[](const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) {
        fprintf(stderr, "assetgen: no text for %s\n", key.c_str());
        return "?";
    }
    return it->second;
}

}  // namespace assetgen
