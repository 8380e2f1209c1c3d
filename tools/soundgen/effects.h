#pragma once

#include <string>
#include <vector>

#include "audio.h"

namespace soundgen {

struct Effect {
    std::string path;    // under data/res
    Audio audio;
    double loudness;     // LUFS (its loudest 400 ms) as the player hears it
    double playback_db;  // the volume the game plays it at
};

// Every effect of the game.
std::vector<Effect> MakeEffects();

}  // namespace soundgen
