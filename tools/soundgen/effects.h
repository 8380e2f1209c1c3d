#pragma once

#include <string>
#include <utility>
#include <vector>

#include "audio.h"

namespace soundgen {

// Every effect with its path under data/res.
std::vector<std::pair<std::string, Audio>> MakeEffects();

}  // namespace soundgen
