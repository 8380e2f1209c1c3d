// The game scene's pictures and sounds, loaded for each game and released at
// its end.
#pragma once

#include <vector>

#include "core/effects.h"

namespace stage {

// The effects, numbered in core/effects.h and filed in core/sounds.h.
using core::sounds::Effect;
using enum core::sounds::Effect;

struct GameAssets {
    int player_sheet = -1, player[3] = {-1, -1, -1}, ring = -1, satellite = -1, life[3] = {-1, -1, -1};
    int enemy = -1, ball = -1, pellet = -1, pellet_heart = -1, spark = -1, shard = -1, hbeam = -1, vbeam = -1,
        boss[4] = {-1, -1, -1, -1};
    int lineh = -1, linev = -1;
    int banners = -1, banner[4] = {-1, -1, -1, -1};
    int score = -1, glyph[11] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int se[kEffectCount] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int background = -1;
    int caption_sheet = -1, caption[4] = {-1, -1, -1, -1};
    // The shots' pictures of the object pass under way, drawn when it ends.
    struct ShotDraw {
        int clip[4];
        float x, y;
        int image;
    };
    std::vector<ShotDraw> shot_draws;
};
extern GameAssets g_assets;

void LoadGameAssets();
void ReleaseGameAssets();
struct GameState;
// Counts the effect in the game's state and plays it unless the game is quiet.
void PlaySe(GameState& g, Effect s);

}  // namespace stage
