/*
 * Draws and measures lines of text with 95 glyph images cut from one sheet. Draw needs Load first,
 * while Width needs no images; both step by the same advances, so they agree.
 */
#include "engine/glyph_text.h"

#include "core/pictures.h"
#include "media/media.h"

namespace engine {

namespace {

// Codes 32 to 126 become 0 to 94, so 'A' (65) gives 33; other bytes, negative ones included, give
// 31.
int GlyphOf(char c) { return c >= 32 && c < 127 ? c - 32 : '?' - 32; }

}  // namespace

void GlyphText::Load() {
    if (loaded()) return;
    using namespace core::sheets;
    media::SetColorKey(255, 0, 255);
    sheet_ = core::LoadSheet(kSettings);
    for (int g = 0; g < kCount; ++g) glyph_[g] = core::Cut(KeyGlyph(g), sheet_);
}

void GlyphText::Release() {
    if (!loaded()) return;
    for (int& h : glyph_) media::DeleteImage(h), h = -1;
    media::DeleteImage(sheet_);
    sheet_ = -1;
}

float GlyphText::Draw(float x, float y, const std::string& text) const {
    using namespace core::sheets;
    for (char c : text) {
        const int g = GlyphOf(c);
        media::DrawImage(x - kKeyGlyphOriginX, y, glyph_[g]);
        x += kKeyGlyphAdvance[g];
    }
    return x;
}

int GlyphText::Width(const std::string& text) {
    int w = 0;
    for (char c : text) w += core::sheets::kKeyGlyphAdvance[GlyphOf(c)];
    return w;
}

}  // namespace engine
