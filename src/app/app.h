// The program: the command line, start-up, the scene dispatcher and the
// autoplayer's entry.
//
// Owns: g_options, the command line as parsed.
#pragma once

#include "app/options.h"
#include "game/game.h"

namespace app {

// Runs start-up, the logo and the title loop (or the one job the command line
// asks for); never returns.
[[noreturn]] void RunDispatcher();

// The autoplayer: a game started as the title's first item starts one, played
// by the planner, and written as an ordinary replay file to `out`.
game::GameOutcome RunAutoplay(const std::string& out, int32_t start_stage, bool single_stage);

}  // namespace app
