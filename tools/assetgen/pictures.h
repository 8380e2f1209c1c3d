#pragma once

#include <string>

namespace assetgen {

// Draws every picture into root (the staged data/res tree) from the sources in
// `assets`; returns how many files were written, or -1.
int DrawAllPictures(const std::string& root, const std::string& assets);
// One PNG showing every picture under root with its name.
bool ContactSheet(const std::string& root, const std::string& out);

}  // namespace assetgen
