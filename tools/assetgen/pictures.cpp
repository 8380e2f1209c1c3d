// Every picture of the game, drawn to the exact sheet layouts the game cuts
// its sub-images from. The look: a night sky lit by a cracked moon; luminous
// shots in gold, cyan and rose on deep, calm blues.
#include "pictures.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <vector>

#include "canvas.h"
#include "core/sheets.h"

namespace assetgen {

using namespace palette;

namespace {

using namespace core::sheets;

const Colour kWhite = {1, 1, 1};

std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out;
    size_t p = 0;
    for (;;) {
        size_t q = s.find(sep, p);
        out.push_back(s.substr(p, q == std::string::npos ? std::string::npos : q - p));
        if (q == std::string::npos) return out;
        p = q + 1;
    }
}

// Lines of a source file, without its leading comment block ("# " lines).
std::vector<std::string> Body(const std::string& path) {
    std::vector<std::string> out;
    std::ifstream in(path);
    std::string line;
    bool head = true;
    while (std::getline(in, line)) {
        if (head && line.rfind("# ", 0) == 0) continue;
        head = false;
        out.push_back(line);
    }
    return out;
}

// The night sky every full-screen picture starts from.
void Sky(Canvas& c, unsigned seed, unsigned top, unsigned bottom, int stars) {
    c.VerticalGradient(0, c.h(), Hex(top), Hex(bottom));
    c.Stars(seed, stars, 0, c.h(), false);
}

void Moon(Canvas& c, double x, double y, double r, double crack) {
    c.Glow(x, y, r * 3.2, Hex(kSilver), 0.35);
    c.Disc(x, y, r, Hex(kMoon));
    // Soft maria.
    c.Disc(x - r * 0.3, y - r * 0.2, r * 0.28, Hex(kSilver), 0.5);
    c.Disc(x + r * 0.25, y + r * 0.3, r * 0.2, Hex(kSilver), 0.45);
    if (crack > 0) {
        cairo_t* cr = c.cr();
        cairo_save(cr);
        cairo_set_source_rgba(cr, 0.1, 0.12, 0.3, 0.8);
        cairo_set_line_width(cr, r * 0.04);
        cairo_move_to(cr, x - r * 0.1, y - r);
        cairo_line_to(cr, x + r * 0.15 * crack, y - r * 0.3);
        cairo_line_to(cr, x - r * 0.2 * crack, y + r * 0.2);
        cairo_line_to(cr, x + r * 0.3, y + r * 0.95);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
}

// Shards of falling light, for the story and the backgrounds.
void Shards(Canvas& c, unsigned seed, int count, double y0, double height, bool wrap, double alpha) {
    Dice d(seed);
    for (int i = 0; i < count; ++i) {
        double x = d.Range(0, c.w()), y = d.Range(0, height), len = d.Range(20, 60);
        Colour col = Hex(d.Next() < 0.5 ? kGold : kCyan);
        for (int copy = wrap ? -1 : 0; copy <= (wrap ? 1 : 0); ++copy) {
            c.Streak(x, y0 + y + copy * height, len, col, alpha);
        }
    }
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// A rounded panel with a thin moonlit border.
void Panel(Canvas& c, double x, double y, double w, double h, double alpha = 0.75) {
    cairo_t* cr = c.cr();
    cairo_save(cr);
    RoundedRect(cr, x, y, w, h, 10);
    Colour n = Hex(kNight);
    cairo_set_source_rgba(cr, n.r, n.g, n.b, alpha);
    cairo_fill_preserve(cr);
    Colour s = Hex(kSilver);
    cairo_set_source_rgba(cr, s.r, s.g, s.b, 0.7);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// A small crescent pointing right: the cursor of every menu.
void Cursor(Canvas& c, double x, double y, double w, double h) {
    // The glow ends a pixel inside the piece: no halo cut square at its edge.
    c.Glow(x + w / 2, y + h / 2, std::min(w, h) / 2 - 1, Hex(kGold), 0.6);
    c.Crescent(x + w * 0.42, y + h / 2, std::min(w, h) * 0.36, Hex(kGold));
}

// The Moon Warden, a masked moon, at `scale` times its size in the game; `f`
// is the frame of its slow breath (0 to 2).
void Warden(Canvas& c, double cx, double cy, double scale, int f) {
    const double pulse = 1 + 0.06 * std::sin(f * 2 * M_PI / 3);
    c.Glow(cx, cy, 44 * pulse * scale, Hex(kViolet), 0.9);
    c.Disc(cx, cy, 30 * scale, Hex(kSilver));
    c.Crescent(cx - 4 * scale, cy, 30 * scale, Hex(kMoon));
    c.Disc(cx - 10 * scale, cy - 4 * scale, 4 * scale, Hex(kNight));
    c.Disc(cx + 10 * scale, cy - 4 * scale, 4 * scale, Hex(kNight));
    c.Ring(cx, cy, (36 + 2 * f) * scale, 2 * scale, Hex(kRose), 0.7);
}

// Where a sheet of the table goes under root, the staged data/res tree.
std::string Rel(const Sheet& s) {
    const std::string path = s.path, res = "data/res/";
    return path.rfind(res, 0) == 0 ? path.substr(res.size()) : path;
}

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

// A dark plate filling x0 ... x1 of a piece's rows y0 ... y1, rounded at the
// ends that are the display's own ends.
void Plate(Canvas& c, double x0, double y0, double x1, double y1, bool round_left, bool round_right) {
    cairo_t* cr = c.cr();
    const double r = 6;
    cairo_save(cr);
    cairo_new_sub_path(cr);
    if (round_right) {
        cairo_arc(cr, x1 - r, y0 + r, r, -M_PI / 2, 0);
        cairo_arc(cr, x1 - r, y1 - r, r, 0, M_PI / 2);
    } else {
        cairo_line_to(cr, x1, y0);
        cairo_line_to(cr, x1, y1);
    }
    if (round_left) {
        cairo_arc(cr, x0 + r, y1 - r, r, M_PI / 2, M_PI);
        cairo_arc(cr, x0 + r, y0 + r, r, M_PI, 3 * M_PI / 2);
    } else {
        cairo_line_to(cr, x0, y1);
        cairo_line_to(cr, x0, y0);
    }
    cairo_close_path(cr);
    const Colour n = Hex(kNight);
    cairo_set_source_rgb(cr, n.r, n.g, n.b);
    cairo_fill(cr);
    cairo_restore(cr);
}

void Fps(Out& o, const Texts& t) {
    Canvas c(kFps.w, kFps.h);
    // The display carries its own dark plate, so it reads over the logo's
    // white as well as over the night. The game draws the label at x 520, the
    // digits 15 apart from 563 and the suffix at 608, a pixel lower: each
    // piece's plate covers just its share of that row, so the plates meet
    // into one without overlapping.
    for (int d = 0; d < 10; ++d) Plate(c, kFpsDigit.w * d + 2, 0, kFpsDigit.w * d + 17, kFpsDigit.h, false, false);
    Plate(c, kFpsLabel.x, kFpsLabel.y, kFpsLabel.x + kFpsLabel.w, kFpsLabel.y + kFpsLabel.h, true, false);
    Plate(c, kFpsSuffix.x + 2, kFpsSuffix.y, kFpsSuffix.x + kFpsSuffix.w, kFpsSuffix.y + kFpsSuffix.h, false, true);
    for (int d = 0; d < 10; ++d)
        c.OutlinedText(std::to_string(d), kFpsDigit.w * d + 9.5, 22, 20, Hex(kMoon), Hex(kNight), Canvas::kCentre,
                       true);
    // A dark edge on every letter keeps even their soft rims off the ground.
    c.OutlinedText(t["fps.label"], 23, 52, 17, Hex(kCyan), Hex(kNight), Canvas::kCentre, true);
    c.OutlinedText(t["fps.suffix"], 71, 53, 18, Hex(kMoon), Hex(kNight), Canvas::kCentre, true);
    o.Png(c, "fps/fps.png");
}

// A calm backdrop the game draws its own lettering over (the score screens
// and the pause menu over the system one, the settings over the config one):
// stars only outside `lettering`, the moon in the corner.
void Backdrop(Out& o, const std::string& rel, unsigned seed, unsigned top, unsigned bottom, const double lettering[4]) {
    Canvas c(640, 480);
    c.KeepStarsOut(lettering[0], lettering[1], lettering[2], lettering[3]);
    Sky(c, seed, top, bottom, 220);
    // The moon sits below the frame-rate display's corner.
    c.Glow(600, 80, 200, Hex(kSilver), 0.12);
    c.Crescent(604, 80, 24, Hex(kMoon), 0.55);
    o.Jpeg(c, rel);
}

void Pause(Out& o, const Texts& t) {
    Canvas c(kPause.w, kPause.h);
    // The menu draws the heading at x 125.5 and the items' panel at 278: the
    // heading's lettering stands over the panel's middle, not the piece's.
    const double panel_middle = 278 + kPauseItems.w / 2.0 - 125.5;
    c.GlowText(t["pause.heading"], panel_middle, 44, 40, Hex(kMoon), Hex(kCyan), Canvas::kCentre);
    Panel(c, kPauseItems.x, kPauseItems.y, kPauseItems.w, kPauseItems.h, 0.6);
    for (int k = 0; k < 3; ++k)
        c.Text(t["pause.item" + std::to_string(k)], 20, kPauseItems.y + 28 + 58 * k, 20, Hex(kMoon));
    Cursor(c, kPauseCursor.x, kPauseCursor.y, kPauseCursor.w, kPauseCursor.h);
    o.Png(c, "pause/pause.png");
}

void PlayerSheet(Out& o) {
    Canvas c(kPlayerSheet.w, kPlayerSheet.h);
    for (int f = 0; f < 3; ++f) {
        double cx = kPlayer.w * f + kPlayer.w / 2, cy = kPlayer.h / 2, pulse = 1 + 0.12 * std::sin(f * 2 * M_PI / 3);
        // The player is drawn over the shots around it: its light stays close,
        // so it veils no shot that comes near.
        c.Glow(cx, cy, 20 * pulse, Hex(kCyan), 0.35);
        // Four petals of light turning with the frame.
        for (int k = 0; k < 4; ++k) {
            double a = k * M_PI / 2 + f * M_PI / 6;
            c.Glow(cx + std::cos(a) * 12, cy + std::sin(a) * 12, 7, Hex(kMoon), 0.35);
        }
        // The point that can be hit: white in a dark ring in a lit rim, so it
        // stands out of its own glow and out of any sparks around it.
        c.Disc(cx, cy, 8.5, Hex(kMoon));
        c.Disc(cx, cy, 6.5, Hex(kNight));
        c.Disc(cx, cy, 3, kWhite);
    }
    const double ring_x = kRing.x + kRing.w / 2, ring_y = kRing.y + kRing.h / 2;
    c.Ring(ring_x, ring_y, 58, 2, Hex(kCyan), 0.9);
    c.Ring(ring_x, ring_y, 54, 1, Hex(kMoon), 0.5);
    const double sat_x = kSatellite.x + kSatellite.w / 2, sat_y = kSatellite.y + kSatellite.h / 2;
    c.Glow(sat_x, sat_y, kSatellite.w / 2.0 - 1, Hex(kGold), 0.8);
    c.Disc(sat_x, sat_y, 4, kWhite);
    for (int f = 0; f < 3; ++f) {
        double cy = kLife.h * f + kLife.h / 2, cx = kLife.x + kLife.w / 2;
        c.Glow(cx, cy, 26 + 2 * f, Hex(kCyan), 0.5);
        c.Crescent(cx - 2, cy, 16, Hex(kMoon));
    }
    o.Png(c, "game/foone.png");
}

void EnemySheet(Out& o) {
    Canvas c(kEnemy.w, kEnemy.h);
    // Shots carry a dark rim of their own: the sparks of a graze pile up
    // bright around the player, and a shot must still stand out of them.
    // The big ball: a shard of the moon's core, gold with a white heart.
    const double ball_x = kBall.x + kBall.w / 2.0, ball_y = kBall.y + kBall.h / 2.0;
    c.Glow(ball_x, ball_y, kBall.w / 2.0 - 4, Hex(kAmber), 0.9);
    c.Disc(ball_x, ball_y, 51, Hex(kNight));
    c.Disc(ball_x, ball_y, 46, Hex(kGold));
    c.Glow(ball_x, ball_y, 44, kWhite, 0.9);
    c.Ring(ball_x, ball_y, 44.5, 3, kWhite, 0.9);
    // The pellet: a white spark in a cyan rim, ringed in night. Its aura is
    // a deep blue: pellets crowd together in the Warden's volleys, and a
    // bright aura would light the field around each of its neighbours.
    const double pellet_x = kPellet.x + kPellet.w / 2.0, pellet_y = kPellet.y + kPellet.h / 2.0;
    c.Glow(pellet_x, pellet_y, kPellet.w / 2.0 - 2, Hex(0x2A3C9C), 0.9);
    // The night ring is wide and the heart small, so that where pellets
    // crowd, the field around each is mostly their night, not their light.
    c.Disc(pellet_x, pellet_y, 14, Hex(kNight));
    c.Disc(pellet_x, pellet_y, 8.25, kWhite);
    c.Ring(pellet_x, pellet_y, 7.5, 1.5, Hex(kCyan));
    // The same heart alone: the game draws it again over every pellet once
    // all are down, so a pellet's night never covers its neighbour's heart.
    const double heart_x = kPelletHeart.x + kPelletHeart.w / 2.0, heart_y = kPelletHeart.y + kPelletHeart.h / 2.0;
    c.Disc(heart_x, heart_y, 8.25, kWhite);
    c.Ring(heart_x, heart_y, 7.5, 1.5, Hex(kCyan));
    // The graze mark: a small white point with a short soft fall-off; the game
    // tints it and adds it to the screen. Faint: a long graze heaps hundreds
    // of them around the player and the shots near it.
    const double spark_x = kSpark.x + kSpark.w / 2.0, spark_y = kSpark.y + kSpark.h / 2.0;
    c.Glow(spark_x, spark_y, 7, kWhite, 0.5);
    // Beams: a band of rose light with a white core, 128 of 160 pixels thick.
    auto band = [&](bool horizontal) {
        const Piece& piece = horizontal ? kHBeam : kVBeam;
        double x0 = piece.x, y0 = piece.y;
        cairo_t* cr = c.cr();
        cairo_pattern_t* p = horizontal ? cairo_pattern_create_linear(0, y0, 0, y0 + piece.h)
                                        : cairo_pattern_create_linear(x0, 0, x0 + piece.w, 0);
        Colour rose = Hex(kRose);
        cairo_pattern_add_color_stop_rgba(p, 0.00, rose.r, rose.g, rose.b, 0);
        cairo_pattern_add_color_stop_rgba(p, 0.10, rose.r, rose.g, rose.b, 0.55);
        cairo_pattern_add_color_stop_rgba(p, 0.30, rose.r, rose.g, rose.b, 0.95);
        cairo_pattern_add_color_stop_rgba(p, 0.45, 1, 1, 1, 1);
        cairo_pattern_add_color_stop_rgba(p, 0.55, 1, 1, 1, 1);
        cairo_pattern_add_color_stop_rgba(p, 0.70, rose.r, rose.g, rose.b, 0.95);
        cairo_pattern_add_color_stop_rgba(p, 0.90, rose.r, rose.g, rose.b, 0.55);
        cairo_pattern_add_color_stop_rgba(p, 1.00, rose.r, rose.g, rose.b, 0);
        cairo_save(cr);
        cairo_rectangle(cr, x0, y0, piece.w, piece.h);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_restore(cr);
        cairo_pattern_destroy(p);
    };
    band(true);
    band(false);
    // The Moon Warden: a masked moon, three frames of its slow breath.
    for (int f = 0; f < 3; ++f)
        Warden(c, kBoss.w * f + kBoss.w / 2, kBoss.y + kBoss.h / 2, 1, f);
    // The dash: the Warden as a streak of violet light.
    cairo_t* cr = c.cr();
    const Piece dash = kBoss.At(3, kBoss.w, 0);
    const double dash_x = dash.x + 40, dash_y = dash.y + dash.h / 2.0;
    for (int k = 0; k < 6; ++k) c.Glow(dash_x + k * 8, dash_y, 34 - 4 * k, Hex(kViolet), 0.35);
    c.Glow(dash_x, dash_y, 28, Hex(kRose), 0.9);
    c.Disc(dash_x, dash_y, 12, Hex(kMoon));
    (void)cr;
    o.Png(c, "game/enemy.png");
}

void BoundLines(Out& o) {
    Canvas h(kLineH.w, kLineH.h), v(kLineV.w, kLineV.h);
    for (Canvas* c : {&h, &v}) {
        bool horizontal = c == &h;
        cairo_t* cr = c->cr();
        cairo_pattern_t* p =
            horizontal ? cairo_pattern_create_linear(0, 0, 0, 14) : cairo_pattern_create_linear(0, 0, 14, 0);
        Colour cy = Hex(kCyan);
        cairo_pattern_add_color_stop_rgba(p, 0, cy.r, cy.g, cy.b, 0);
        cairo_pattern_add_color_stop_rgba(p, 0.5, 1, 1, 1, 1);
        cairo_pattern_add_color_stop_rgba(p, 1, cy.r, cy.g, cy.b, 0);
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
    }
    o.Png(h, "game/lineh.png");
    o.Png(v, "game/linev.png");
}

void Banners(Out& o, const Texts& t) {
    Canvas c(kBanners.w, kBanners.h);
    const unsigned accents[4] = {kAmber, kCyan, kRose, kGold};
    for (int k = 0; k < 4; ++k) {
        Panel(c, 1, kBannerRow.h * k + 1, kBannerRow.w - 2, kBannerRow.h - 2, 0.8);
        c.Text(t["banner" + std::to_string(k)], kBannerRow.w / 2, kBannerRow.h * k + 24, 15, Hex(accents[k]), Canvas::kCentre,
               true);
    }
    o.Png(c, "game/tips.png");
}

// Sets the bold face the number pictures are drawn in (at 40 px, scaled to
// their cells after) and measures its "0", the cell-filling glyph.
cairo_text_extents_t BoldDigitFont(cairo_t* cr) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 40);
    cairo_text_extents_t zero;
    cairo_text_extents(cr, "0", &zero);
    return zero;
}

// The HUD's number: every glyph stands in its own 31-pixel slot, so the
// digits are drawn as wide as the slot allows (the bold "0" stretched to
// 25 x 24) and a number reads as one word. A dark edge, not a glow, keeps them
// legible over the field and ends well inside the slot.
void ScoreGlyphs(Out& o) {
    Canvas c(kScoreGlyphs.w, kScoreGlyphs.h);
    cairo_t* cr = c.cr();
    cairo_save(cr);
    const cairo_text_extents_t zero = BoldDigitFont(cr);
    const double sx = 25 / zero.width, sy = 24 / zero.height;
    const Colour moon = Hex(kMoon), night = Hex(kNight);
    for (int k = 0; k < 11; ++k) {
        const std::string s = k < 10 ? std::to_string(k) : ",";
        cairo_text_extents_t e;
        cairo_text_extents(cr, s.c_str(), &e);
        // Digits stand on the slot's baseline (y 28); the separator's tail
        // ends there instead.
        const double baseline = k < 10 ? 28 : 28 - (e.y_bearing + e.height) * sy;
        cairo_save(cr);
        cairo_translate(cr, kGlyph.w * k + kGlyph.w / 2.0 - (e.x_bearing + e.width / 2) * sx, baseline);
        cairo_scale(cr, sx, sy);
        cairo_move_to(cr, 0, 0);
        cairo_text_path(cr, s.c_str());
        cairo_restore(cr);
        cairo_set_line_width(cr, 2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_source_rgb(cr, night.r, night.g, night.b);
        cairo_stroke_preserve(cr);
        cairo_set_source_rgb(cr, moon.r, moon.g, moon.b);
        cairo_fill(cr);
    }
    cairo_restore(cr);
    o.Png(c, "game/score.png");
}

// A stage background: 640 x 1024, repeating seamlessly from bottom to top.
void StageBackground(Out& o, int stage) {
    const unsigned tops[3] = {0x0A1030, 0x140A2E, 0x1E0814};
    const unsigned bottoms[3] = {0x18306A, 0x3A1858, 0x4A1420};
    const unsigned clouds[3] = {kDusk, kViolet, kEmber};
    Canvas c(640, 1024);
    // The gradient runs down and back up, so the top and bottom rows meet.
    cairo_t* cr = c.cr();
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, 1024);
    Colour a = Hex(tops[stage]), b = Hex(bottoms[stage]);
    cairo_pattern_add_color_stop_rgb(p, 0, a.r, a.g, a.b);
    cairo_pattern_add_color_stop_rgb(p, 0.5, b.r, b.g, b.b);
    cairo_pattern_add_color_stop_rgb(p, 1, a.r, a.g, a.b);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    Dice d(100 + unsigned(stage));
    for (int i = 0; i < 14; ++i) {
        double x = d.Range(0, 640), y = d.Range(0, 1024), r = d.Range(80, 200);
        for (int copy = -1; copy <= 1; ++copy) c.Glow(x, y + 1024 * copy, r, Hex(clouds[stage]), 0.25);
    }
    c.Stars(200 + unsigned(stage), 260, 0, 1024, true, 0.7);
    Shards(c, 300 + unsigned(stage), 18, 0, 1024, true, 0.25);
    o.Jpeg(c, Rel(kStageBackground[stage]));
}

// The opening cut-in cross-fades picture 1 into 2 and 2 into 3 while the
// frame (picture 0) holds still, all sliding under the opening wipe. A line
// that lived in one picture alone would be legible for a handful of frames,
// so the three calls all stand in the frame, where nothing fades them, and
// the cross-fading pictures carry only the light that moves from call to
// call: the same line again in gold, over the very same letters, with a gold
// crescent before it. Lines start 56 pixels in, where the wipe has cleared
// them a few frames into the slide.
void CutIn(Out& o, const Texts& t) {
    Canvas c(kCaptions.w, kCaptions.h);
    const double left = 56, right = kCaption.w - 12, first = 74, pitch = 62;
    double size = 22;
    for (int k = 1; k < 4; ++k)
        while (size > 14 && c.TextWidth(t["catch" + std::to_string(k)], size, true) > right - left) size -= 0.5;
    Panel(c, 4, 12, kCaption.w - 8, kCaption.h - 24, 0.6);
    const Colour night = Hex(kNight);
    for (int k = 1; k < 4; ++k) {
        const double y = first + pitch * (k - 1);
        c.Crescent(36, y - size * 0.35, size * 0.4, Hex(kSilver));
        c.OutlinedText(t["catch" + std::to_string(k)], left, y, size, Hex(kMoon), night, Canvas::kLeft, true);
        const double x0 = (k % 2) * kCaption.w, y0 = (k / 2) * kCaption.h;
        c.Crescent(x0 + 36, y0 + y - size * 0.35, size * 0.4, Hex(kGold));
        c.OutlinedText(t["catch" + std::to_string(k)], x0 + left, y0 + y, size, Hex(kGold), night, Canvas::kLeft, true);
    }
    o.Png(c, "game/catch.png");
}

// Where the title's menu box opens: (175, 128) to (465, 352). The picture
// keeps that area open sky, faint stars only, so the menu reads over it.
constexpr double kMenuBox[4] = {175, 128, 465, 352};

void Title(Out& o, const Texts& t) {
    Canvas c(640, 480);
    // No star where lettering goes: the name, the tagline, the blinking
    // prompt, and the rows the menu's items and cursor take once it opens.
    c.KeepStarsOut(20, 30, 620, 110);
    c.KeepStarsOut(170, 364, 470, 394);
    c.KeepStarsOut(80, 400, 560, 440);
    for (int k = 0; k < 5; ++k) c.KeepStarsOut(210, 141 + 43 * k, 405, 171 + 43 * k);
    // Faint stars only over the menu's box: it reads as the same sky, and the
    // box's darkening leaves nothing bright behind the menu.
    c.KeepBrightStarsOut(kMenuBox[0], kMenuBox[1], kMenuBox[2], kMenuBox[3]);
    Sky(c, 11, kNight, kDusk, 320);
    // The cracked moon rises at the right, clear of the box; light falls at the sides.
    Moon(c, 548, 196, 58, 1);
    Dice d(12);
    for (int i = 0; i < 60; ++i) {
        const double x = d.Range(0, 640), y = d.Range(150, 470), len = d.Range(20, 60);
        if (x > kMenuBox[0] - 12 && x < kMenuBox[2] + 12 && y > kMenuBox[1] - 8 && y - len < kMenuBox[3] + 8) continue;
        if (x > 70 && x < 570 && y > 360 && y - len < 444) continue;  // the tagline and the prompt
        c.Streak(x, y, len, Hex(d.Next() < 0.5 ? kGold : kCyan), 0.7);
    }
    // The box's area stays open sky, the same as around it: the game darkens
    // it itself when the menu opens.
    c.GlowText(t["title.name"], 320, 92, 60, Hex(kMoon), Hex(kCyan), Canvas::kCentre);
    c.Text(t["title.tagline"], 320, 384, 18, Hex(kSilver), Canvas::kCentre);
    o.Jpeg(c, Rel(kTitlePicture));

    Canvas m(kTitleMenu.w, kTitleMenu.h);
    m.GlowText(t["title.prompt"], kTitlePrompt.w / 2, 29, 24, Hex(kGold), Hex(kAmber), Canvas::kCentre);
    for (int k = 0; k < 5; ++k)
        m.Text(t["menu" + std::to_string(k)], 6, kTitlePanel.y + 12 + 43 * k + 19, 22, Hex(kMoon), Canvas::kLeft, true);
    Cursor(m, kTitleCursor.x, kTitleCursor.y, kTitleCursor.w, kTitleCursor.h);
    o.Png(m, "title/menu.png");
}

// Keeps the stars off a line of lettering centred at x with its baseline at
// y, and 20 pixels clear of it: nearer, a star reads as a stray mark of the
// line's.
void KeepOffLine(Canvas& c, const std::string& s, double x, double y, double size, bool bold) {
    if (s.empty()) return;
    const double w = c.TextWidth(s, size, bold), clear = 20;
    c.KeepStarsOut(x - w / 2 - clear, y - size - clear, x + w / 2 + clear, y + size * 0.35 + clear);
}

void TextPage(Out& o, const std::string& rel, const std::string& heading, const std::string& text, unsigned seed) {
    Canvas c(640, 480);
    const std::vector<std::string> lines = Split(text, '|');
    // Each line's baseline: an empty line (a paragraph gap) takes less room.
    std::vector<double> ys;
    double y = 140;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) y += lines[i].empty() ? 14 : 26;
        ys.push_back(y);
    }
    auto size = [&](size_t i) { return i + 1 == lines.size() ? 18 : 19; };
    KeepOffLine(c, heading, 320, 80, 36, true);
    for (size_t i = 0; i < lines.size(); ++i) KeepOffLine(c, lines[i], 320, ys[i], size(i), i + 1 == lines.size());
    Sky(c, seed, kNight, kDeep, 160);
    c.Crescent(560, 70, 26, Hex(kMoon), 0.8);
    c.GlowText(heading, 320, 80, 36, Hex(kMoon), Hex(kCyan), Canvas::kCentre);
    for (size_t i = 0; i < lines.size(); ++i) {
        const bool last = i + 1 == lines.size();
        c.Text(lines[i], 320, ys[i], size(i), Hex(last ? kGold : kMoon), Canvas::kCentre, last);
    }
    o.Jpeg(c, rel);
}

// A digit drawn to fill a w x h cell: every digit at one scale, the one that
// makes the tallest and widest of them fill it, so they read as one number on
// the table's 20-pixel pitch and the round ones keep the overshoot below
// their baseline.
void CellDigits(Canvas& c, double x0, double y0, double step, double w, double h, Colour colour) {
    cairo_t* cr = c.cr();
    cairo_save(cr);
    BoldDigitFont(cr);
    // Outlines as drawn, not fitted to the pixel grid: fitted, the round
    // digits' overshoot is snapped flat onto the baseline.
    cairo_font_options_t* outlines = cairo_font_options_create();
    cairo_font_options_set_hint_style(outlines, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(outlines, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, outlines);
    cairo_font_options_destroy(outlines);
    double top = 0, foot = 0, widest = 0;
    for (int d = 0; d < 10; ++d) {
        cairo_text_extents_t e;
        cairo_text_extents(cr, std::to_string(d).c_str(), &e);
        top = std::min(top, e.y_bearing);
        foot = std::max(foot, e.y_bearing + e.height);
        widest = std::max(widest, e.width);
    }
    const double sx = (w - 1) / widest, sy = (h - 1) / (foot - top);
    for (int d = 0; d < 10; ++d) {
        const std::string s = std::to_string(d);
        cairo_text_extents_t e;
        cairo_text_extents(cr, s.c_str(), &e);
        cairo_save(cr);
        // Centred in its cell, the lowest overshoot half a pixel above its foot.
        cairo_translate(cr, x0 + step * d + w / 2 - (e.x_bearing + e.width / 2) * sx, y0 + h - 0.5 - foot * sy);
        cairo_scale(cr, sx, sy);
        cairo_move_to(cr, 0, 0);
        cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
        cairo_show_text(cr, s.c_str());
        cairo_restore(cr);
    }
    cairo_restore(cr);
}

void ScoreScreens(Out& o, const Texts& t) {
    Canvas c(kScoreScreen.w, kScoreScreen.h);
    c.GlowText(t["score.title"], kScoreTitle.x + kScoreTitle.w / 2.0, kScoreTitle.y + 32, 30, Hex(kMoon), Hex(kCyan),
               Canvas::kCentre);
    // Every place in one colour: the screen's dimming alone shows which row is meant.
    for (int k = 0; k < 5; ++k)
        c.Text(t["score.place" + std::to_string(k)], kScoreLabel.w * k + kScoreLabel.w / 2.0, kScoreLabel.y + 19, 18,
               Hex(kSilver), Canvas::kCentre, true);
    Cursor(c, kScoreCursor.x, kScoreCursor.y, kScoreCursor.w, kScoreCursor.h);
    CellDigits(c, kScoreDigit.x, kScoreDigit.y, kScoreDigitStep, kScoreDigit.w, kScoreDigit.h, Hex(kMoon));
    c.Text(t["score.help"], kScoreHelp.x + kScoreHelp.w / 2.0, kScoreHelp.y + 19, 15, Hex(kSilver), Canvas::kCentre);
    for (int k = 0; k < 3; ++k)
        c.Text(t["score.video" + std::to_string(k)], kScoreVideo.x + kScoreVideo.w / 2.0,
               kScoreVideo.y + kScoreVideo.h * k + 19, 15, Hex(k == 2 ? kRose : kSilver), Canvas::kCentre);
    // The results banner, one per place: the best in gold, the others in moonlight.
    for (int k = 0; k < 5; ++k) {
        const Piece p = k == 0 ? kScoreBanner : kScorePlaceBanner.At(k - 1, 0, 64);
        const std::string line = t["score.banner" + std::to_string(k)];
        double size = 34;
        while (size > 16 && c.TextWidth(line, size, true) > p.w - 40) size -= 0.5;
        c.OutlinedText(line, p.x + p.w / 2.0, p.y + 44, size, Hex(k == 0 ? kGold : kMoon), Hex(kNight), Canvas::kCentre,
                       true);
    }
    c.Text(t["score.current"], kScoreCurrent.x + kScoreCurrent.w / 2.0, kScoreCurrent.y + 19, 18, Hex(kCyan),
           Canvas::kCentre, true);
    o.Png(c, "score/score.png");
    for (const char* kind : {"replay", "demo"}) {
        Canvas b(kBanner.w, kBanner.h);
        std::string k = kind;
        b.GlowText(t[k + ".text"], kBanner.w / 2.0, kBanner.y + 100, 64, Hex(kMoon), Hex(kRose), Canvas::kCentre);
        b.Text(t[k + ".hint"], kBanner.w / 2.0, kBanner.y + 140, 18, Hex(kSilver), Canvas::kCentre);
        o.Png(b, "replay/" + k + ".png");
    }
}

void Config(Out& o, const Texts& t) {
    const double lettering[4] = {64, 30, 576, 250};
    Backdrop(o, Rel(kConfigBack), 21, kNight, kViolet, lettering);
    Canvas c(kConfig.w, kConfig.h);
    c.GlowText(t["config.heading"], kConfigHeading.x + kConfigHeading.w / 2.0, kConfigHeading.y + 36, 34, Hex(kMoon),
               Hex(kCyan), Canvas::kCentre);
    for (int k = 0; k < 4; ++k)
        c.Text(t["config.line" + std::to_string(k)], kConfigLine.w / 2.0, kConfigLine.y + 25 * k + 17, 17,
               Hex(k < 2 ? kGold : kSilver), Canvas::kCentre, k < 2);
    o.Png(c, "config/config.png");
}

// Where the music room draws its strips: at x 192, rows 30 apart around y 228.
constexpr double kListenX = 192;

void MusicRoom(Out& o, const Texts& t, const std::string& assets) {
    Canvas b(640, 480);
    KeepOffLine(b, t["listen.heading"], 320, 80, 34, true);
    KeepOffLine(b, t["listen.hint"], 320, 440, 16, false);
    b.KeepStarsOut(kListenX - 8, 228 - 2 * 30 - 4, kListenX + kListenStrip.w + 8, 228 + 3 * 30 + 4);
    Sky(b, 31, kNight, kDeep, 200);
    b.Crescent(100, 90, 40, Hex(kMoon), 0.7);
    b.GlowText(t["listen.heading"], 320, 80, 34, Hex(kMoon), Hex(kCyan), Canvas::kCentre);
    b.Text(t["listen.hint"], 320, 440, 16, Hex(kSilver), Canvas::kCentre);
    o.Jpeg(b, Rel(kListenBack));
    std::vector<std::string> titles = Body(assets + "/tracks.txt");
    Canvas c(kListenStrip.w, kListenStep * int(titles.size()));
    for (size_t i = 0; i < titles.size(); ++i)
        c.Text(titles[i], kListenStrip.w / 2, kListenStep * double(i) + 20, 16, Hex(kMoon), Canvas::kCentre, true);
    o.Png(c, "listen/listen.png");
}

void Logo(Out& o, const Texts& t) {
    // Light pieces: plain they shine over black and red, dark they are silhouettes over white.
    Canvas c(kLogo.w, kLogo.h);
    const double middle = kLogoPiece.w / 2.0;
    c.Text(t["logo0"], middle, kLogoPiece.At(0, 0, kLogoPiece.h).y + 46, 40, kWhite, Canvas::kCentre);
    c.Text(t["logo1"], middle, kLogoPiece.At(1, 0, kLogoPiece.h).y + 48, 48, kWhite, Canvas::kCentre, true);
    c.Text(t["logo2"], middle, kLogoPiece.At(2, 0, kLogoPiece.h).y + 46, 40, kWhite, Canvas::kCentre);
    c.Crescent(180, kLogoLast.y + 64, 40, kWhite);
    c.Text(t["logo3"], 230, kLogoLast.y + 78, 36, kWhite, Canvas::kLeft, true);
    o.Png(c, "circle/circle.png");
}

void Story(Out& o, const std::string& assets) {
    std::vector<std::string> lines = Body(assets + "/story.txt");
    Canvas text(kStoryLine.w, kStoryLine.h * int(lines.size()));
    for (size_t i = 0; i < lines.size(); ++i) {
        double size = 15;
        while (size > 10 && text.TextWidth(lines[i], size) > 500) size -= 0.5;
        text.Text(lines[i], 0, kStoryLine.h * double(i) + 20, size, Hex(kMoon));
    }
    o.Png(text, "novel/novel.png");
    // s0: the moon keeps watch over the valley, its Warden beside it; s1: it
    // cracks and its light falls; s2: Lun among the shards; s3: the Warden
    // comes down for the falling light, Lun below.
    for (int s = 0; s < 4; ++s) {
        Canvas c(640, 480);
        c.KeepStarsOut(50, 405, 590, 450);  // the story's line of text
        Sky(c, 40 + unsigned(s), kNight, s == 3 ? kViolet : kDusk, 260);
        if (s < 3) Moon(c, 320 + (s == 2 ? 120 : 0), 150, s == 2 ? 60 : 90, s >= 1 ? 1 : 0);
        if (s == 0) Warden(c, 450, 110, 0.5, 0);
        if (s == 3) Moon(c, 150, 90, 40, 1);
        if (s >= 1) Shards(c, 50 + unsigned(s), 20 + 30 * s, 0, 480, false, 0.8);
        if (s == 3) Warden(c, 400, 170, 1.9, 1);
        // The valley: dark hills along the bottom.
        cairo_t* cr = c.cr();
        cairo_move_to(cr, 0, 480);
        for (int x = 0; x <= 640; x += 20)
            cairo_line_to(cr, x, 380 + 25 * std::sin(x / 70.0 + s) + 15 * std::sin(x / 23.0));
        cairo_line_to(cr, 640, 480);
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, 0.02, 0.03, 0.08);
        cairo_fill(cr);
        if (s >= 2) c.Glow(200, 350, 30, Hex(kCyan), 0.9);  // Lun
        o.Jpeg(c, Rel(kStoryPicture[s]));
    }
}

// A roll line's size: 15 for headings, 14 for the rest, smaller for a line
// that would not fit the 256-pixel column with its band.
double RollSize(Canvas& c, const std::string& s, bool heading) {
    double size = heading ? 15 : 14;
    while (size > 9 && c.TextWidth(s, size, heading) > kRollPart.w - 30) size -= 0.5;
    return size;
}

void Ending(Out& o, const std::string& assets) {
    Canvas c(640, 480);
    c.VerticalGradient(0, 480, Hex(0x243A7A), Hex(0xFFB36B));
    c.Stars(60, 80, 0, 200, false, 0.5);
    c.Glow(320, 470, 320, Hex(kGold), 0.7);
    c.Disc(320, 480, 60, Hex(0xFFF1C8));
    c.Glow(320, 330, 26, Hex(kCyan), 0.9);
    c.Disc(320, 330, 5, kWhite);
    o.Jpeg(c, Rel(kEndingPicture));
    // The roll: 2000 pixels of credits in two columns of 1000. It passes over
    // the pale sun, so it carries its own ground: a dark band behind every
    // row (the bands of neighbouring rows run together) and a dark edge on
    // every letter.
    std::vector<std::string> lines = Body(assets + "/credits.txt");
    Canvas tall(kRollPart.w, 2 * kRollPart.h);
    cairo_t* cr = tall.cr();
    const Colour night = Hex(kNight);
    double y = 16;
    for (const std::string& l : lines) {
        const bool heading = !l.empty() && l[0] == '#';
        const std::string s = heading ? l.substr(1) : l;
        if (!s.empty()) {
            const double w = tall.TextWidth(s, RollSize(tall, s, heading), heading);
            cairo_save(cr);
            RoundedRect(cr, 128 - w / 2 - 12, y - 17, w + 24, 24, 9);
            cairo_set_source_rgba(cr, night.r, night.g, night.b, 0.86);
            cairo_fill(cr);
            cairo_restore(cr);
        }
        y += 20;
    }
    y = 16;
    for (const std::string& l : lines) {
        const bool heading = !l.empty() && l[0] == '#';
        const std::string s = heading ? l.substr(1) : l;
        if (!s.empty())
            tall.OutlinedText(s, 128, y, RollSize(tall, s, heading), Hex(heading ? kGold : kMoon), night,
                              Canvas::kCentre, heading);
        y += 20;
    }
    Canvas roll(kRoll.w, kRoll.h);
    roll.Paste(tall, 0, 0);
    roll.Paste(tall, kRollPart.w, -kRollPart.h);
    o.Png(roll, "roll/roll.png");
}

}  // namespace

int DrawIcons(const std::string& dir, const std::string& name) {
    int written = 0;
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        // The game's mark: the cracked moon over a night disc, with the point
        // of light that is the player. A desktop panel may be dark or light,
        // so the disc's rim is a mid-tone that stands apart from both (about
        // 3.5 : 1 against near-black and near-white alike).
        const double u = size / 64.0, rim = std::max(2.5, 3 * u), radius = 31.5 * u;
        Canvas c(size, size);
        c.Disc(32 * u, 32 * u, radius, Hex(kNight));
        c.Ring(32 * u, 32 * u, radius - rim / 2, rim, Hex(0x6A78C0));
        c.Glow(28 * u, 30 * u, 24 * u, Hex(kSilver), 0.3);
        const double mx = 28 * u, my = 30 * u, mr = 19 * u;
        c.Crescent(mx, my, mr, Hex(kMoon));
        // The crack runs down the crescent's broad side, as on the moon of the story.
        cairo_t* cr = c.cr();
        const Colour night = Hex(kNight);
        cairo_save(cr);
        cairo_set_source_rgb(cr, night.r, night.g, night.b);
        cairo_set_line_width(cr, std::max(1.0, 1.8 * u));
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        cairo_move_to(cr, mx - 0.45 * mr, my - 0.85 * mr);
        cairo_line_to(cr, mx - 0.55 * mr, my - 0.3 * mr);
        cairo_line_to(cr, mx - 0.8 * mr, my + 0.05 * mr);
        cairo_line_to(cr, mx - 0.5 * mr, my + 0.45 * mr);
        cairo_line_to(cr, mx - 0.6 * mr, my + 0.8 * mr);
        cairo_stroke(cr);
        cairo_restore(cr);
        c.Glow(44 * u, 44 * u, 9 * u, Hex(kCyan), 0.9);
        c.Disc(44 * u, 44 * u, std::max(1.0, 2.5 * u), kWhite);
        const std::string folder = dir + "/" + std::to_string(size) + "x" + std::to_string(size);
        mkdir(folder.c_str(), 0755);
        mkdir((folder + "/apps").c_str(), 0755);
        written += c.WritePng(folder + "/apps/" + name + ".png") ? 1 : 0;
    }
    return written == 8 ? written : -1;
}

int DrawAllPictures(const std::string& root, const std::string& assets) {
    Texts t;
    if (!t.Load(assets + "/texts.txt")) {
        fprintf(stderr, "assetgen: cannot read %s/texts.txt\n", assets.c_str());
        return -1;
    }
    Out o{root};
    Fps(o, t);
    const double lettering[4] = {64, 40, 576, 456};
    Backdrop(o, Rel(kBackdrop), 1, kNight, kDeep, lettering);
    Pause(o, t);
    PlayerSheet(o);
    EnemySheet(o);
    BoundLines(o);
    Banners(o, t);
    ScoreGlyphs(o);
    for (int s = 0; s < 3; ++s) StageBackground(o, s);
    CutIn(o, t);
    Title(o, t);
    TextPage(o, Rel(kHowToPage), t["howto.heading"], t["howto.text"], 5);
    TextPage(o, Rel(kPurposePage), t["purpose.heading"], t["purpose.text"], 6);
    ScoreScreens(o, t);
    Config(o, t);
    MusicRoom(o, t, assets);
    Logo(o, t);
    Story(o, assets);
    Ending(o, assets);
    return o.written;
}

}  // namespace assetgen
