// The autoplayer: a game started as the title's first item starts one, played
// by the planner, and written as an ordinary replay file.
#pragma once

#include <cstdint>
#include <string>

namespace app {

void RunAutoplay(const std::string& out, int32_t start_stage);

}  // namespace app
