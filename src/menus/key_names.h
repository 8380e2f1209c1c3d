// How the settings screen names a key: by what the player's layout prints on
// it, set in the glyphs of its picture, or by its place when the picture has
// no glyph for a letter of the label.
#pragma once

#include <string>
#include <vector>

namespace menus {

// The glyphs (core::sheets::KeyGlyph indices) of a UTF-8 name, a single
// small letter as its capital, as on a keycap; empty when a glyph is missing
// or the bytes are not UTF-8.
std::vector<int> NameGlyphs(const std::string& utf8);
// A key's name in glyphs: its label on the player's layout, or its place.
std::vector<int> KeyNameGlyphs(int raw_key);

}  // namespace menus
