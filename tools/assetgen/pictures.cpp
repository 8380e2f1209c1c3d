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
    c.Glow(x + w / 2, y + h / 2, std::min(w, h) * 0.7, Hex(kGold), 0.6);
    c.Crescent(x + w * 0.42, y + h / 2, std::min(w, h) * 0.36, Hex(kGold));
}

// The Moon Warden, a masked moon, at `scale` times its size in the game; `f`
// is the frame of its slow breath (0 to 2).
void Warden(Canvas& c, double cx, double cy, double scale, int f) {
    const double pulse = 1 + 0.06 * std::sin(f * 2 * M_PI / 3);
    c.Glow(cx, cy, 46 * pulse * scale, Hex(kViolet), 0.9);
    c.Disc(cx, cy, 30 * scale, Hex(kSilver));
    c.Crescent(cx - 4 * scale, cy, 30 * scale, Hex(kMoon));
    c.Disc(cx - 10 * scale, cy - 4 * scale, 4 * scale, Hex(kNight));
    c.Disc(cx + 10 * scale, cy - 4 * scale, 4 * scale, Hex(kNight));
    c.Ring(cx, cy, (36 + 2 * f) * scale, 2 * scale, Hex(kRose), 0.7);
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

void Fps(Out& o, const Texts& t) {
    Canvas c(kFps.w, kFps.h);
    for (int d = 0; d < 10; ++d) c.Text(std::to_string(d), kFpsDigit.w * d + kFpsDigit.w / 2, 22, 20, Hex(kCyan), Canvas::kCentre, true);
    c.Text(t["fps.label"], 22, 54, 17, Hex(kSilver), Canvas::kCentre, true);
    c.Text(t["fps.suffix"], 71, 54, 18, Hex(kSilver), Canvas::kCentre, true);
    o.Png(c, "fps/fps.png");
}

void Backdrop(Out& o, const std::string& rel, unsigned seed, unsigned top, unsigned bottom) {
    Canvas c(640, 480);
    Sky(c, seed, top, bottom, 220);
    c.Glow(520, 90, 260, Hex(kSilver), 0.12);
    c.Crescent(520, 90, 34, Hex(kMoon), 0.55);
    o.Jpeg(c, rel);
}

void Pause(Out& o, const Texts& t) {
    Canvas c(kPause.w, kPause.h);
    c.GlowText(t["pause.heading"], kPauseHeading.w / 2.0, 44, 40, Hex(kMoon), Hex(kCyan), Canvas::kCentre);
    Panel(c, kPauseItems.x, kPauseItems.y, kPauseItems.w, kPauseItems.h, 0.6);
    for (int k = 0; k < 3; ++k)
        c.Text(t["pause.item" + std::to_string(k)], 20, kPauseItems.y + 28 + 58 * k, 20, Hex(kMoon));
    Cursor(c, kPauseCursor.x, kPauseCursor.y, kPauseCursor.w, kPauseCursor.h);
    o.Png(c, "pause/pause.png");
}

void PlayerSheet(Out& o) {
    Canvas c(kFoone.w, kFoone.h);
    for (int f = 0; f < 3; ++f) {
        double cx = kPlayer.w * f + kPlayer.w / 2, cy = kPlayer.h / 2, pulse = 1 + 0.12 * std::sin(f * 2 * M_PI / 3);
        c.Glow(cx, cy, 40 * pulse, Hex(kCyan), 0.55);
        // Four petals of light turning with the frame.
        for (int k = 0; k < 4; ++k) {
            double a = k * M_PI / 2 + f * M_PI / 6;
            c.Glow(cx + std::cos(a) * 16, cy + std::sin(a) * 16, 12, Hex(kMoon), 0.55);
        }
        c.Disc(cx, cy, 7, Hex(kMoon));
        c.Disc(cx, cy, 3, kWhite);  // the point that can be hit
    }
    const double ring_x = kRing.x + kRing.w / 2, ring_y = kRing.y + kRing.h / 2;
    c.Ring(ring_x, ring_y, 58, 2, Hex(kCyan), 0.9);
    c.Ring(ring_x, ring_y, 54, 1, Hex(kMoon), 0.5);
    const double sat_x = kSatellite.x + kSatellite.w / 2, sat_y = kSatellite.y + kSatellite.h / 2;
    c.Glow(sat_x, sat_y, 16, Hex(kGold), 0.8);
    c.Disc(sat_x, sat_y, 4, kWhite);
    for (int f = 0; f < 3; ++f) {
        double cy = kLife.h * f + kLife.h / 2, cx = kLife.x + kLife.w / 2;
        c.Glow(cx, cy, 28 + 2 * f, Hex(kCyan), 0.5);
        c.Crescent(cx - 2, cy, 16, Hex(kMoon));
    }
    o.Png(c, "game/foone.png");
}

void EnemySheet(Out& o) {
    Canvas c(kEnemy.w, kEnemy.h);
    // The big ball: a shard of the moon's core, gold with a white heart.
    c.Glow(77.5, 78, 76, Hex(kAmber), 0.9);
    c.Disc(77.5, 78, 46, Hex(kGold));
    c.Glow(77.5, 78, 44, kWhite, 0.9);
    c.Ring(77.5, 78, 46, 3, kWhite, 0.9);
    // The pellet: a cold cyan spark with a white rim.
    c.Glow(277, 22, 21, Hex(kCyan), 0.9);
    c.Disc(277, 22, 11, kWhite);
    c.Ring(277, 22, 11, 2.5, Hex(kCyan));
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
    for (int k = 0; k < 6; ++k) c.Glow(288 + 30 + k * 8, 398, 34 - 4 * k, Hex(kViolet), 0.35);
    c.Glow(288 + 40, 398, 28, Hex(kRose), 0.9);
    c.Disc(288 + 40, 398, 12, Hex(kMoon));
    (void)cr;
    o.Png(c, "game/enemy.png");
}

void BoundLines(Out& o) {
    Canvas h(kLineH.w, kLineH.h), v(kLineV.w, kLineV.h);
    for (Canvas* c : {&h, &v}) {
        bool horizontal = c == &h;
        cairo_t* cr = c->cr();
        cairo_pattern_t* p = horizontal ? cairo_pattern_create_linear(0, 0, 0, 14) : cairo_pattern_create_linear(0, 0, 14, 0);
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
    Canvas c(kTips.w, kTips.h);
    const unsigned accents[4] = {kAmber, kCyan, kRose, kGold};
    for (int k = 0; k < 4; ++k) {
        Panel(c, 1, kTip.h * k + 1, kTip.w - 2, kTip.h - 2, 0.8);
        c.Text(t["banner" + std::to_string(k)], kTip.w / 2, kTip.h * k + 24, 15, Hex(accents[k]), Canvas::kCentre, true);
    }
    o.Png(c, "game/tips.png");
}

void ScoreGlyphs(Out& o) {
    Canvas c(kScoreGlyphs.w, kScoreGlyphs.h);
    for (int k = 0; k < 11; ++k) {
        std::string s = k < 10 ? std::to_string(k) : ",";
        c.GlowText(s, kGlyph.w * k + kGlyph.w / 2.0, 25, 26, Hex(kMoon), Hex(kCyan), Canvas::kCentre);
    }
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
    char rel[32];
    snprintf(rel, sizeof rel, "game/back%d.jpg", stage);
    o.Jpeg(c, rel);
}

void CutIn(Out& o, const Texts& t) {
    Canvas c(kCatch.w, kCatch.h);
    // Picture 0: the frame every caption sits in.
    Panel(c, 4, 60, 352, 120, 0.55);
    c.Crescent(40, 120, 22, Hex(kMoon));
    // Captions cross-fade in turn (1 into 2, 2 into 3), so consecutive ones
    // take the frame's two rows and never overlap: 1 and 3 above, 2 below.
    for (int k = 1; k < 4; ++k) {
        double x = (k % 2) * kCaption.w, y = (k / 2) * kCaption.h;
        const std::string line = t["catch" + std::to_string(k)];
        double size = 20;
        while (size > 12 && c.TextWidth(line, size, true) > 268) size -= 0.5;
        const double baseline = k == 2 ? 156 : 104;
        c.GlowText(line, x + 76, y + baseline, size, Hex(k == 3 ? kGold : kMoon), Hex(k == 3 ? kAmber : kCyan),
                   Canvas::kLeft);
    }
    o.Png(c, "game/catch.png");
}

// Where the title's menu box opens: (175, 128) to (465, 352). The picture
// keeps that area calm, plain sky, so the menu reads over it.
constexpr double kMenuBox[4] = {175, 128, 465, 352};

void Title(Out& o, const Texts& t) {
    Canvas c(640, 480);
    Sky(c, 11, kNight, kDusk, 320);
    // The cracked moon rises at the right, clear of the box; light falls at the sides.
    Moon(c, 548, 196, 58, 1);
    Dice d(12);
    for (int i = 0; i < 60; ++i) {
        const double x = d.Range(0, 640), y = d.Range(150, 470), len = d.Range(20, 60);
        if (x > kMenuBox[0] - 12 && x < kMenuBox[2] + 12 && y > kMenuBox[1] - 8 && y - len < kMenuBox[3] + 8) continue;
        c.Streak(x, y, len, Hex(d.Next() < 0.5 ? kGold : kCyan), 0.7);
    }
    // The box's area: the stars there dimmed to a calm sky, the dimming
    // fading out over its edge in steps.
    cairo_t* cr = c.cr();
    const Colour n = Hex(kNight);
    for (int k = 0; k < 6; ++k) {
        const double grow = 18 - 4 * k;
        cairo_save(cr);
        RoundedRect(cr, kMenuBox[0] - grow, kMenuBox[1] - grow, kMenuBox[2] - kMenuBox[0] + 2 * grow,
                    kMenuBox[3] - kMenuBox[1] + 2 * grow, 14 + grow);
        cairo_set_source_rgba(cr, n.r, n.g, n.b, 0.1);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    c.GlowText(t["title.name"], 320, 92, 60, Hex(kMoon), Hex(kCyan), Canvas::kCentre);
    c.Text(t["title.tagline"], 320, 384, 18, Hex(kSilver), Canvas::kCentre);
    o.Jpeg(c, "title/title.jpg");

    Canvas m(kTitleMenu.w, kTitleMenu.h);
    m.GlowText(t["title.prompt"], kTitlePrompt.w / 2, 29, 24, Hex(kGold), Hex(kAmber), Canvas::kCentre);
    for (int k = 0; k < 5; ++k) m.Text(t["menu" + std::to_string(k)], 6, kTitlePanel.y + 12 + 43 * k + 19, 22, Hex(kMoon), Canvas::kLeft, true);
    Cursor(m, kTitleCursor.x, kTitleCursor.y, kTitleCursor.w, kTitleCursor.h);
    o.Png(m, "title/menu.png");
}

void TextPage(Out& o, const std::string& rel, const std::string& heading, const std::string& text, unsigned seed) {
    Canvas c(640, 480);
    Sky(c, seed, kNight, kDeep, 160);
    c.Crescent(560, 70, 26, Hex(kMoon), 0.8);
    c.GlowText(heading, 320, 80, 36, Hex(kMoon), Hex(kCyan), Canvas::kCentre);
    std::vector<std::string> lines = Split(text, '|');
    double y = 140;
    for (size_t i = 0; i < lines.size(); ++i) {
        bool last = i + 1 == lines.size();
        c.Text(lines[i], 320, y, last ? 18 : 19, Hex(last ? kGold : kMoon), Canvas::kCentre, last);
        y += lines[i].empty() ? 14 : 26;
    }
    o.Jpeg(c, rel);
}

// A digit drawn to fill a w x h cell: every digit at the scale that makes
// "0" fill it, so they read as one number on the table's 20-pixel pitch.
void CellDigits(Canvas& c, double x0, double y0, double step, double w, double h, Colour colour) {
    cairo_t* cr = c.cr();
    cairo_save(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 40);
    cairo_text_extents_t zero;
    cairo_text_extents(cr, "0", &zero);
    const double sx = (w - 1) / zero.width, sy = (h - 1) / zero.height;
    for (int d = 0; d < 10; ++d) {
        const std::string s = std::to_string(d);
        cairo_text_extents_t e;
        cairo_text_extents(cr, s.c_str(), &e);
        cairo_save(cr);
        // Centred in its cell, the baseline on the cell's foot.
        cairo_translate(cr, x0 + step * d + w / 2 - (e.x_bearing + e.width / 2) * sx, y0 + h - 0.5);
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
    c.GlowText(t["score.title"], 187.5, 32, 30, Hex(kMoon), Hex(kCyan), Canvas::kCentre);
    // Every place in one colour: the screen's dimming alone shows which row is meant.
    for (int k = 0; k < 5; ++k)
        c.Text(t["score.place" + std::to_string(k)], kScoreLabel.w * k + kScoreLabel.w / 2.0, kScoreLabel.y + 19, 18,
               Hex(kSilver), Canvas::kCentre, true);
    Cursor(c, kScoreCursor.x, kScoreCursor.y, kScoreCursor.w, kScoreCursor.h);
    CellDigits(c, kScoreDigit.x, kScoreDigit.y, kScoreDigitStep, kScoreDigit.w, kScoreDigit.h, Hex(kMoon));
    c.Text(t["score.help"], 249, 140 + 19, 15, Hex(kSilver), Canvas::kCentre);
    c.GlowText(t["score.banner"], 189.5, 200 + 44, 34, Hex(kGold), Hex(kAmber), Canvas::kCentre);
    c.Text(t["score.current"], 40, 351 + 19, 18, Hex(kCyan), Canvas::kCentre, true);
    o.Png(c, "score/score.png");
    for (const char* kind : {"replay", "demo"}) {
        Canvas b(kBanner.w, kBanner.h);
        std::string k = kind;
        b.GlowText(t[k + ".text"], 252.5, 100, 64, Hex(kMoon), Hex(kRose), Canvas::kCentre);
        b.Text(t[k + ".hint"], 252.5, 140, 18, Hex(kSilver), Canvas::kCentre);
        o.Png(b, "replay/" + k + ".png");
    }
}

void Config(Out& o, const Texts& t) {
    Backdrop(o, "config/back.jpg", 21, kNight, kViolet);
    Canvas c(kConfig.w, kConfig.h);
    c.GlowText(t["config.heading"], 116, 36, 34, Hex(kMoon), Hex(kCyan), Canvas::kCentre);
    for (int k = 0; k < 4; ++k)
        c.Text(t["config.line" + std::to_string(k)], kConfigLine.w / 2.0, kConfigLine.y + 25 * k + 17, 17, Hex(k < 2 ? kGold : kSilver), Canvas::kCentre, k < 2);
    o.Png(c, "config/config.png");
}

void MusicRoom(Out& o, const Texts& t, const std::string& assets) {
    Canvas b(640, 480);
    Sky(b, 31, kNight, kDeep, 200);
    b.Crescent(100, 90, 40, Hex(kMoon), 0.7);
    b.GlowText(t["listen.heading"], 320, 80, 34, Hex(kMoon), Hex(kCyan), Canvas::kCentre);
    b.Text(t["listen.hint"], 320, 440, 16, Hex(kSilver), Canvas::kCentre);
    o.Jpeg(b, "listen/back.jpg");
    std::vector<std::string> titles = Body(assets + "/tracks.txt");
    Canvas c(kListenStrip.w, 30 * int(titles.size()));
    for (size_t i = 0; i < titles.size(); ++i) c.Text(titles[i], kListenStrip.w / 2, 30 * double(i) + 20, 16, Hex(kMoon), Canvas::kCentre, true);
    o.Png(c, "listen/listen.png");
}

void Logo(Out& o, const Texts& t) {
    // Light pieces: plain they shine over black and red, dark they are silhouettes over white.
    Canvas c(kCircle.w, kCircle.h);
    c.Text(t["logo0"], 256, 46, 40, kWhite, Canvas::kCentre);
    c.Text(t["logo1"], 256, 64 + 48, 48, kWhite, Canvas::kCentre, true);
    c.Text(t["logo2"], 256, 128 + 46, 40, kWhite, Canvas::kCentre);
    c.Crescent(180, 192 + 64, 40, kWhite);
    c.Text(t["logo3"], 230, 192 + 78, 36, kWhite, Canvas::kLeft, true);
    o.Png(c, "circle/circle.png");
}

void Story(Out& o, const std::string& assets) {
    std::vector<std::string> lines = Body(assets + "/story.txt");
    Canvas text(kStoryLine.w, kStoryLine.h * int(lines.size()));
    for (size_t i = 0; i < lines.size(); ++i) {
        double size = 15;
        while (size > 10 && text.TextWidth(lines[i], size) > 500) size -= 0.5;
        text.Text(lines[i], 0, 30 * double(i) + 20, size, Hex(kMoon));
    }
    o.Png(text, "novel/novel.png");
    // s0: the moon keeps watch over the valley, its Warden beside it; s1: it
    // cracks and its light falls; s2: Lun among the shards; s3: the Warden
    // comes down for the falling light, Lun below.
    for (int s = 0; s < 4; ++s) {
        Canvas c(640, 480);
        Sky(c, 40 + unsigned(s), kNight, s == 3 ? kViolet : kDusk, 260);
        if (s < 3) Moon(c, 320 + (s == 2 ? 120 : 0), 150, s == 2 ? 60 : 90, s >= 1 ? 1 : 0);
        if (s == 0) Warden(c, 450, 110, 0.5, 0);
        if (s == 3) Moon(c, 150, 90, 40, 1);
        if (s >= 1) Shards(c, 50 + unsigned(s), 20 + 30 * s, 0, 480, false, 0.8);
        if (s == 3) Warden(c, 400, 170, 1.9, 1);
        // The valley: dark hills along the bottom.
        cairo_t* cr = c.cr();
        cairo_move_to(cr, 0, 480);
        for (int x = 0; x <= 640; x += 20) cairo_line_to(cr, x, 380 + 25 * std::sin(x / 70.0 + s) + 15 * std::sin(x / 23.0));
        cairo_line_to(cr, 640, 480);
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, 0.02, 0.03, 0.08);
        cairo_fill(cr);
        if (s >= 2) c.Glow(200, 350, 30, Hex(kCyan), 0.9);  // Lun
        char rel[32];
        snprintf(rel, sizeof rel, "novel/s%d.jpg", s);
        o.Jpeg(c, rel);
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
    o.Jpeg(c, "game/ed.jpg");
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
            tall.OutlinedText(s, 128, y, RollSize(tall, s, heading), Hex(heading ? kGold : kMoon), night, Canvas::kCentre,
                              heading);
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
        // The game's mark: the cracked moon's crescent over a night disc, with
        // the point of light that is the player.
        const double u = size / 64.0;
        Canvas c(size, size);
        c.Disc(32 * u, 32 * u, 31 * u, Hex(kNight));
        c.Ring(32 * u, 32 * u, 30 * u, std::max(1.0, 1.5 * u), Hex(kViolet), 0.9);
        c.Glow(30 * u, 30 * u, 26 * u, Hex(kSilver), 0.35);
        c.Crescent(28 * u, 30 * u, 19 * u, Hex(kMoon));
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
    Backdrop(o, "system/back.jpg", 1, kNight, kDeep);
    Pause(o, t);
    PlayerSheet(o);
    EnemySheet(o);
    BoundLines(o);
    Banners(o, t);
    ScoreGlyphs(o);
    for (int s = 0; s < 3; ++s) StageBackground(o, s);
    CutIn(o, t);
    Title(o, t);
    TextPage(o, "title/howto.jpg", t["howto.heading"], t["howto.text"], 5);
    TextPage(o, "title/purpose.jpg", t["purpose.heading"], t["purpose.text"], 6);
    ScoreScreens(o, t);
    Config(o, t);
    MusicRoom(o, t, assets);
    Logo(o, t);
    Story(o, assets);
    Ending(o, assets);
    return o.written;
}

}  // namespace assetgen
