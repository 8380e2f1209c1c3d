#pragma once

#include <string>

#include "picture_kit.h"

namespace assetgen {

// Draws every picture through `o` (into the staged data/res tree) from the
// sources in `assets`; false when one could not be made.
bool DrawAllPictures(Out& o, const std::string& assets);
// The program's icon in the usual sizes, as dir/<n>x<n>/apps/<name>.png (an
// icon theme's layout); how many
// were written, or -1.
int DrawIcons(const std::string& dir, const std::string& name);
// The settings screen's pictures and the window's icon (settings_art.cpp).
bool DrawSettingsPictures(Out& o, const std::string& assets);
// The practice screen's sheet (practice_art.cpp).
bool DrawPracticePictures(Out& o, const std::string& assets);
// One PNG showing every picture under root with its name.
bool ContactSheet(const std::string& root, const std::string& out);

}  // namespace assetgen
