// The simulation: the whole state of a game as one value (GameState), the
// stage scripts and their dispatch, the live objects with their behaviours
// and the boss, the geometry and contact rules, and the player's rules. It
// draws what it simulates through the platform, and reads no input: the
// caller passes the buttons held.
//
// Owns: the game's pictures and sounds (g_assets), loaded for each game.
#pragma once

#include "stage/assets.h"
#include "stage/game_state.h"
#include "stage/geometry.h"
#include "stage/objects.h"
#include "stage/stage_script.h"
