// The volume curve: how loud the game plays a sound of a given loudness. On
// its own so that the sound tool, which levels every file for it, compiles
// this and not the rest of core.
#pragma once

namespace core {

// volume(x) = trunc((1 - (1 - x)^4) * 10000) for a loudness fraction x,
// intermediate steps in single precision; the platform's units, 0 ... 10000.
int VolumeCurve(float x);

}  // namespace core
