// Drawing helpers for the picture generator: a Cairo canvas with the game's
// palette, glows, stars, text, and writers for PNG (with alpha) and JPEG.
#pragma once

#include <cairo.h>

#include <map>
#include <string>
#include <vector>

namespace assetgen {

struct Colour {
    double r, g, b;
};
Colour Hex(unsigned rgb);
Colour Mix(Colour a, Colour b, double t);

// The palette: a night sky lit by the moon.
namespace palette {
constexpr unsigned kNight = 0x080C22, kDeep = 0x141E4A, kDusk = 0x2A2F6E, kViolet = 0x4B2C7A;
constexpr unsigned kMoon = 0xEEF2FF, kSilver = 0xB8C4E8, kGold = 0xFFD36B, kAmber = 0xFF9E3D;
constexpr unsigned kCyan = 0x7FE8FF, kRose = 0xFF6FB0, kEmber = 0xFF5A3C;
}  // namespace palette

class Canvas {
public:
    Canvas(int w, int h);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return cr_; }
    int w() const { return w_; }
    int h() const { return h_; }

    void Fill(Colour c, double alpha = 1);
    void VerticalGradient(double y0, double y1, Colour top, Colour bottom);
    // A radial glow: full colour at the centre fading to nothing at radius r.
    void Glow(double x, double y, double r, Colour c, double alpha = 1);
    void Disc(double x, double y, double r, Colour c, double alpha = 1);
    void Ring(double x, double y, double r, double width, Colour c, double alpha = 1);
    // Scattered stars, wrapping vertically within [y0, y0 + height) when wrap.
    // No star (nor its glow) lands in a box given to KeepStarsOut: lettering
    // goes there, on this picture or drawn over it by the game.
    void KeepStarsOut(double x0, double y0, double x1, double y1) { keep_out_.push_back({x0, y0, x1, y1}); }
    // Only faint stars (no glow) land in a box given here.
    void KeepBrightStarsOut(double x0, double y0, double x1, double y1) {
        keep_bright_out_.push_back({x0, y0, x1, y1});
    }
    void Stars(unsigned seed, int count, double y0, double height, bool wrap, double brightness = 1);
    void Crescent(double x, double y, double r, Colour c, double alpha = 1);

    enum Align { kLeft, kCentre, kRight };
    // Text with its baseline at y; returns its width.
    double Text(const std::string& s, double x, double y, double size, Colour c, Align align = kLeft, bool bold = false,
                double alpha = 1);
    // Text with a soft glow behind it.
    void GlowText(const std::string& s, double x, double y, double size, Colour c, Colour glow, Align align,
                  bool bold = true);
    // Text with a dark edge of its own (1.5 pixels), readable over anything.
    void OutlinedText(const std::string& s, double x, double y, double size, Colour c, Colour edge, Align align,
                      bool bold = false);
    double TextWidth(const std::string& s, double size, bool bold = false);
    // A falling streak of light ending at (x, y), `len` long.
    void Streak(double x, double y, double len, Colour c, double alpha);

    // Draws another canvas at (x, y).
    void Paste(const Canvas& other, double x, double y, double alpha = 1);

    bool WritePng(const std::string& path) const;
    bool WriteJpeg(const std::string& path, int quality = 92) const;

private:
    // Where text aligned at x starts.
    double Left(const std::string& s, double x, double size, bool bold, Align align);
    // The outline of text, stroked `width` wide.
    void StrokeText(const std::string& s, double left, double y, double size, bool bold, double width, Colour c,
                    double alpha);

    struct Box {
        double x0, y0, x1, y1;
    };
    static bool In(const std::vector<Box>& boxes, double x, double y, double r);

    cairo_surface_t* surface_;
    cairo_t* cr_;
    int w_, h_;
    std::vector<Box> keep_out_, keep_bright_out_;
};

// A small deterministic generator for placing stars and clouds.
class Dice {
public:
    explicit Dice(unsigned seed) : s_(seed * 2654435761u + 1) {}
    double Next();  // [0, 1)
    double Range(double lo, double hi) { return lo + (hi - lo) * Next(); }

private:
    unsigned s_;
};

// The texts of the pictures, from assets/texts.txt ("|" is a line break).
class Texts {
public:
    bool Load(const std::string& path);
    std::string operator[](const std::string& key) const;
    bool Has(const std::string& key) const { return values_.count(key) != 0; }

private:
    std::map<std::string, std::string> values_;
};

}  // namespace assetgen
