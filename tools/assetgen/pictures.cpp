// Every picture of the game, drawn to the exact sheet layouts the game cuts
// its sub-images from. The look: a night sky lit by a cracked moon; luminous
// shots in gold, cyan and rose on deep, calm blues.
#include "pictures.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "canvas.h"
#include "core/sheets.h"
#include "picture_kit.h"
#include "picture_parts.h"

namespace assetgen {

using namespace palette;
using namespace core::sheets;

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

bool DrawAllPictures(Out& o, const std::string& assets) {
    Texts t;
    if (!t.Load(assets + "/texts.txt")) {
        fprintf(stderr, "assetgen: cannot read %s/texts.txt\n", assets.c_str());
        return false;
    }
    Fps(o, t);
    Backdrop(o, kBackdrop, 1, kNight, kDeep, {{64, 40, 576, 456}});
    Pause(o, t);
    PlayerSheet(o);
    EnemySheet(o);
    BoundLines(o);
    Banners(o, t);
    ScoreGlyphs(o);
    for (int s = 0; s < 3; ++s) StageBackground(o, s);
    CutIn(o, t);
    Title(o, t);
    TextPage(o, kHowToPage, t["howto.heading"], t["howto.text"], 5);
    TextPage(o, kPurposePage, t["purpose.heading"], t["purpose.text"], 6);
    ScoreScreens(o, t);
    Config(o, t);
    MusicRoom(o, t, assets);
    Logo(o, t);
    Story(o, assets);
    Ending(o, assets);
    return !o.failed;
}

}  // namespace assetgen
