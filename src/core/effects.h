// The game's effects, numbered as the game counts them: what the simulation
// names when it plays one. Their files and loudness are in the sound table,
// core/sounds.h, which only the files that load sounds compile.
#pragma once

namespace core::sounds {

enum Effect { kSeBall, kSeBeam, kSeFire, kSeHit, kSeWall, kSeGraze, kSeBanner, kSeLifeLost, kEffectCount };

}  // namespace core::sounds
