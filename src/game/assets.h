// The game scene's pictures and sounds, loaded for each game and released at
// its end, and the switch that keeps a simulated game silent and undrawn.
#pragma once

namespace game {

enum Sound { kSeBall, kSeBeam, kSeFire, kSeHit, kSeWall, kSeGraze, kSeBanner, kSeLifeLost, kSoundCount };

struct GameAssets {
    int foone = -1, player[3] = {-1, -1, -1}, ring = -1, satellite = -1, life[3] = {-1, -1, -1};
    int enemy = -1, ball = -1, pellet = -1, hbeam = -1, vbeam = -1, boss[4] = {-1, -1, -1, -1};
    int lineh = -1, linev = -1;
    int tips = -1, banner[4] = {-1, -1, -1, -1};
    int score = -1, glyph[11] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int se[kSoundCount] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int background = -1;
    int catch_sheet = -1, catch_pic[4] = {-1, -1, -1, -1};
};
extern GameAssets g_assets;

// While set, the game's sounds do not play (drawing is switched off at the
// platform). A planner running copies of the game sets it.
extern bool g_quiet;

void LoadGameAssets();
void ReleaseGameAssets();
void PlaySe(Sound s);
// How many times each effect was asked for since the last reset (tests and
// the planner read it; quiet plays count too).
extern int g_se_count[kSoundCount];

}  // namespace game
