// The pictures around the game: the title and its menu, the text pages, the
// score screens, the config screen, the music room, the logo, the story and
// the ending with its roll.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "canvas.h"
#include "core/sheets.h"
#include "picture_kit.h"
#include "picture_parts.h"

namespace assetgen {

using namespace palette;
using namespace core::sheets;

namespace {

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

// Where the title's menu box opens: (175, 128) to (465, 352). The picture
// keeps that area open sky, faint stars only, so the menu reads over it.
constexpr double kMenuBox[4] = {175, 128, 465, 352};

// Keeps the stars off a line of lettering centred at x with its baseline at
// y, and 20 pixels clear of it: nearer, a star reads as a stray mark of the
// line's.
void KeepOffLine(Canvas& c, const std::string& s, double x, double y, double size, bool bold) {
    if (s.empty()) return;
    const double w = c.TextWidth(s, size, bold), clear = 20;
    c.KeepStarsOut(x - w / 2 - clear, y - size - clear, x + w / 2 + clear, y + size * 0.35 + clear);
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

// Where the music room draws its strips: at x 192, rows 30 apart around y 228.
constexpr double kListenX = 192;

// A roll line's size: 15 for headings, 14 for the rest, smaller for a line
// that would not fit the 256-pixel column with its band.
double RollSize(Canvas& c, const std::string& s, bool heading) {
    double size = heading ? 15 : 14;
    while (size > 9 && c.TextWidth(s, size, heading) > kRollPart.w - 30) size -= 0.5;
    return size;
}

}  // namespace

void Title(Out& o, const Texts& t) {
    Canvas c(640, 480);
    // No star where lettering goes: the name, the tagline, the blinking
    // prompt, and the rows the menu's items and cursor take once it opens.
    c.KeepStarsOut(20, 30, 620, 110);
    c.KeepStarsOut(170, 364, 470, 394);
    c.KeepStarsOut(80, 400, 560, 440);
    // The menu's box: its items and cursor fill it to within 20 pixels of
    // its edges, so no star at all under it, however faint.
    c.KeepStarsOut(kMenuBox[0], kMenuBox[1], kMenuBox[2], kMenuBox[3]);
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
    o.Jpeg(c, kTitlePicture);

    Canvas m(kTitleMenu.w, kTitleMenu.h);
    m.GlowText(t["title.prompt"], kTitlePrompt.w / 2, 29, 24, Hex(kGold), Hex(kAmber), Canvas::kCentre);
    for (int k = 0; k < kTitleRows; ++k)
        m.Text(t["menu" + std::to_string(kTitleRowItem[k])], 6, kTitlePanel.y + 12 + kTitleRowStep * k + 19, 22,
               Hex(kMoon), Canvas::kLeft, true);
    Cursor(m, kTitleCursor.x, kTitleCursor.y, kTitleCursor.w, kTitleCursor.h);
    o.Png(m, kTitleMenu);
}

void TextPage(Out& o, const Sheet& sheet, const std::string& heading, const std::string& text, unsigned seed) {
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
    o.Jpeg(c, sheet);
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
    o.Png(c, kScoreScreen);
    for (const auto& [kind, sheet] : {std::pair{"replay", kReplayBanner}, std::pair{"demo", kDemoBanner}}) {
        Canvas b(kBanner.w, kBanner.h);
        std::string k = kind;
        b.GlowText(t[k + ".text"], kBanner.w / 2.0, kBanner.y + 100, 64, Hex(kMoon), Hex(kRose), Canvas::kCentre);
        b.Text(t[k + ".hint"], kBanner.w / 2.0, kBanner.y + 140, 18, Hex(kSilver), Canvas::kCentre);
        o.Png(b, sheet);
    }
}

void Config(Out& o, const Texts& t) {
    // The heading and the lines, and the hint to the settings at the foot.
    Backdrop(o, kConfigBack, 21, kNight, kViolet, {{64, 30, 576, 250}, {190, 425, 450, 480}});
    Canvas c(kConfig.w, kConfig.h);
    c.GlowText(t["config.heading"], kConfigHeading.x + kConfigHeading.w / 2.0, kConfigHeading.y + 36, 34, Hex(kMoon),
               Hex(kCyan), Canvas::kCentre);
    for (int k = 0; k < 4; ++k)
        c.Text(t["config.line" + std::to_string(k)], kConfigLine.w / 2.0, kConfigLine.y + 25 * k + 17, 17,
               Hex(k < 2 ? kGold : kSilver), Canvas::kCentre, k < 2);
    o.Png(c, kConfig);
}

void MusicRoom(Out& o, const Texts& t, const std::string& assets) {
    Canvas b(640, 480);
    KeepOffLine(b, t["listen.heading"], 320, 80, 34, true);
    KeepOffLine(b, t["listen.hint"], 320, 440, 16, false);
    b.KeepStarsOut(kListenX - 8, 228 - 2 * 30 - 4, kListenX + kListenStrip.w + 8, 228 + 3 * 30 + 4);
    Sky(b, 31, kNight, kDeep, 200);
    b.Crescent(100, 90, 40, Hex(kMoon), 0.7);
    b.GlowText(t["listen.heading"], 320, 80, 34, Hex(kMoon), Hex(kCyan), Canvas::kCentre);
    b.Text(t["listen.hint"], 320, 440, 16, Hex(kSilver), Canvas::kCentre);
    o.Jpeg(b, kListenBack);
    std::vector<std::string> titles = Body(assets + "/tracks.txt");
    Canvas c(kListenStrip.w, kListenStep * int(titles.size()));
    for (size_t i = 0; i < titles.size(); ++i)
        c.Text(titles[i], kListenStrip.w / 2, kListenStep * double(i) + 20, 16, Hex(kMoon), Canvas::kCentre, true);
    o.Png(c, kListen);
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
    o.Png(c, kLogo);
}

void Story(Out& o, const std::string& assets) {
    std::vector<std::string> lines = Body(assets + "/story.txt");
    Canvas text(kStoryLine.w, kStoryLine.h * int(lines.size()));
    for (size_t i = 0; i < lines.size(); ++i) {
        double size = 15;
        while (size > 10 && text.TextWidth(lines[i], size) > 500) size -= 0.5;
        text.Text(lines[i], 0, kStoryLine.h * double(i) + 20, size, Hex(kMoon));
    }
    o.Png(text, kStoryText);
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
        o.Jpeg(c, kStoryPicture[s]);
    }
}

void Ending(Out& o, const std::string& assets) {
    Canvas c(640, 480);
    c.VerticalGradient(0, 480, Hex(0x243A7A), Hex(0xFFB36B));
    // The roll rises through the middle, centred: no star within 20 pixels
    // of its column, nor of the frame-rate display.
    const double column = (640 - kRollPart.w) / 2.0;
    c.KeepStarsOut(column - 20, 0, column + kRollPart.w + 20, 480);
    KeepRateCornerClear(c);
    c.Stars(60, 80, 0, 200, false, 0.5);
    c.Glow(320, 470, 320, Hex(kGold), 0.7);
    c.Disc(320, 480, 60, Hex(0xFFF1C8));
    c.Glow(320, 330, 26, Hex(kCyan), 0.9);
    c.Disc(320, 330, 5, kWhite);
    o.Jpeg(c, kEndingPicture);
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
    o.Png(roll, kRoll);
}

}  // namespace assetgen
