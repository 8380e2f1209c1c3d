// Short lines set at run time in the glyphs the key names use (the settings
// sheet): the viewer's notice, the rows of the replay list. Printable ASCII;
// any other byte is set as "?".
#pragma once

#include <string>

namespace engine {

class GlyphText {
public:
    GlyphText() = default;
    ~GlyphText() { Release(); }
    GlyphText(const GlyphText&) = delete;
    GlyphText& operator=(const GlyphText&) = delete;

    void Load();
    void Release();
    bool loaded() const { return sheet_ >= 0; }
    // Sets `text` with its left end at x and the glyphs' top at y; returns
    // where the pen ends.
    float Draw(float x, float y, const std::string& text) const;
    // The width `text` takes, in pixels.
    static int Width(const std::string& text);

private:
    static constexpr int kCount = 95;
    int sheet_ = -1;
    int glyph_[kCount] = {};
};

}  // namespace engine
