#pragma once

#include <string>
#include <vector>

#include "audio.h"
#include "core/sounds.h"

namespace soundgen {

struct Effect {
    const core::sounds::Sound* sound;  // its file and the volume the game plays it at
    Audio audio;
    double loudness;  // LUFS (its loudest 400 ms) as the player hears it
};

// The level in dB the game plays a sound at: its volume on the game's own
// curve, in the platform's units (hundredths of a dB below full).
double PlaybackDb(const core::sounds::Sound& s);

// Every effect of the game.
std::vector<Effect> MakeEffects();

}  // namespace soundgen
