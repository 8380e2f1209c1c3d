// The pictures of the game in play: the frame-rate display, the pause menu,
// the player's and the enemies' sheets, the field's edges, the banners, the
// score's digits, the stage backgrounds and the opening cut-in.
#include <cmath>
#include <string>

#include "canvas.h"
#include "core/sheets.h"
#include "picture_kit.h"
#include "picture_parts.h"
#include "shot_radii.h"

namespace assetgen {

using namespace palette;
using namespace core::sheets;

namespace {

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

// A beam's piece of the sheet, across (horizontal) or down: its band of light.
void BeamBand(Canvas& c, bool horizontal) {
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
}

}  // namespace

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
    o.Png(c, kFps);
}

// A calm backdrop the game draws its own lettering over (the score screens
// and the pause menu over the system one, the settings over the config one):
// stars only outside the `lettering` boxes, the moon in the corner.
void Backdrop(Out& o, const Sheet& sheet, unsigned seed, unsigned top, unsigned bottom,
              std::initializer_list<std::array<double, 4>> lettering) {
    Canvas c(640, 480);
    for (const auto& [x0, y0, x1, y1] : lettering) c.KeepStarsOut(x0, y0, x1, y1);
    Sky(c, seed, top, bottom, 220);
    // The moon sits below the frame-rate display's corner.
    c.Glow(600, 80, 200, Hex(kSilver), 0.12);
    c.Crescent(604, 80, 24, Hex(kMoon), 0.55);
    o.Jpeg(c, sheet);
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
    o.Png(c, kPause);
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
        c.Disc(cx, cy, radii::kPointRim, Hex(kMoon));
        c.Disc(cx, cy, radii::kPointDark, Hex(kNight));
        c.Disc(cx, cy, radii::kPointHeart, kWhite);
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
    o.Png(c, kPlayerSheet);
}

void EnemySheet(Out& o) {
    Canvas c(kEnemy.w, kEnemy.h);
    // Shots carry a dark rim of their own: the sparks of a graze pile up
    // bright around the player, and a shot must still stand out of them.
    // The big ball: a shard of the moon's core, gold with a white heart.
    const double ball_x = kBall.x + kBall.w / 2.0, ball_y = kBall.y + kBall.h / 2.0;
    c.Glow(ball_x, ball_y, kBall.w / 2.0 - 4, Hex(kAmber), 0.9);
    c.Disc(ball_x, ball_y, radii::kBallNight, Hex(kNight));
    c.Disc(ball_x, ball_y, radii::kBallGold, Hex(kGold));
    c.Glow(ball_x, ball_y, 44, kWhite, 0.9);
    c.Ring(ball_x, ball_y, 44.5, 3, kWhite, 0.9);
    // The pellet: a white spark in a cyan rim, ringed in night. Its aura is
    // a deep blue: pellets crowd together in the Warden's volleys, and a
    // bright aura would light the field around each of its neighbours.
    const double pellet_x = kPellet.x + kPellet.w / 2.0, pellet_y = kPellet.y + kPellet.h / 2.0;
    c.Glow(pellet_x, pellet_y, kPellet.w / 2.0 - 2, Hex(0x2A3C9C), 0.9);
    // The night ring is wide and the heart small, so that where pellets
    // crowd, the field around each is mostly their night, not their light.
    c.Disc(pellet_x, pellet_y, radii::kPelletNight, Hex(kNight));
    c.Disc(pellet_x, pellet_y, radii::kPelletHeart, kWhite);
    c.Ring(pellet_x, pellet_y, radii::kPelletCyan, radii::kPelletCyanWidth, Hex(kCyan));
    // The same heart alone: the game draws it again over every pellet once
    // all are down, so a pellet's night never covers its neighbour's heart.
    const double heart_x = kPelletHeart.x + kPelletHeart.w / 2.0, heart_y = kPelletHeart.y + kPelletHeart.h / 2.0;
    c.Disc(heart_x, heart_y, radii::kPelletHeart, kWhite);
    c.Ring(heart_x, heart_y, radii::kPelletCyan, radii::kPelletCyanWidth, Hex(kCyan));
    // The graze mark: a small white point with a short soft fall-off; the game
    // tints it and adds it to the screen. Faint: a long graze heaps hundreds
    // of them around the player and the shots near it.
    const double spark_x = kSpark.x + kSpark.w / 2.0, spark_y = kSpark.y + kSpark.h / 2.0;
    c.Glow(spark_x, spark_y, 7, kWhite, 0.5);
    // The hit's light: a round glow fading to nothing at its square's edges,
    // as the sky's own glows do; the game stretches it over each shard.
    c.Glow(kShard.x + kShard.w / 2.0, kShard.y + kShard.h / 2.0, kShard.w / 2.0 - 1, kWhite, 1);
    // Beams: a band of rose light with a white core, 128 of 160 pixels thick.
    BeamBand(c, true);
    BeamBand(c, false);
    // The Moon Warden: a masked moon, three frames of its slow breath.
    for (int f = 0; f < 3; ++f) Warden(c, kBoss.w * f + kBoss.w / 2, kBoss.y + kBoss.h / 2, 1, f);
    // The dash: the Warden as a streak of violet light.
    cairo_t* cr = c.cr();
    const Piece dash = kBoss.At(3, kBoss.w, 0);
    const double dash_x = dash.x + 40, dash_y = dash.y + dash.h / 2.0;
    for (int k = 0; k < 6; ++k) c.Glow(dash_x + k * 8, dash_y, 34 - 4 * k, Hex(kViolet), 0.35);
    c.Glow(dash_x, dash_y, 28, Hex(kRose), 0.9);
    c.Disc(dash_x, dash_y, 12, Hex(kMoon));
    (void)cr;
    o.Png(c, kEnemy);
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
    o.Png(h, kLineH);
    o.Png(v, kLineV);
}

void Banners(Out& o, const Texts& t) {
    Canvas c(kBanners.w, kBanners.h);
    const unsigned accents[4] = {kAmber, kCyan, kRose, kGold};
    for (int k = 0; k < 4; ++k) {
        Panel(c, 1, kBannerRow.h * k + 1, kBannerRow.w - 2, kBannerRow.h - 2, 0.8);
        c.Text(t["banner" + std::to_string(k)], kBannerRow.w / 2, kBannerRow.h * k + 24, 15, Hex(accents[k]),
               Canvas::kCentre, true);
    }
    o.Png(c, kBanners);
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
    o.Png(c, kScoreGlyphs);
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
    o.Jpeg(c, kStageBackground[stage]);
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
    o.Png(c, kCaptions);
}

}  // namespace assetgen
