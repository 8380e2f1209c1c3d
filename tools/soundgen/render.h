/*
 * Turns a loaded piece into interleaved stereo samples.
 */
#pragma once

#include <string>

#include "audio.h"
#include "music.h"

namespace soundgen {

// On false, `error` is set and `out` is untouched.
bool RenderPiece(const Piece& p, const std::string& soundfont, Audio* out, std::string* error);

}  // namespace soundgen
