// The whole state of a game in progress, as one value: copy it and the copy
// runs on exactly as the game would (tools that plan and check stages do so).
// Pictures and sounds are not part of it (see GameAssets).
#pragma once

#include <cstdint>

#include "core/core.h"
#include "media/media.h"
#include "stage/assets.h"
#include "stage/objects.h"
#include "stage/stage_script.h"

namespace stage {

// The stages are numbered from 0; clearing the last ends the game.
constexpr int32_t kLastStage = 2;

enum Wall { kLeftWall = 0, kTopWall = 1, kRightWall = 2, kBottomWall = 3 };
// Direction bits of a held-button mask.
enum HeldBit : uint8_t { kHeldDown = 1, kHeldLeft = 2, kHeldRight = 4, kHeldUp = 8 };

// Where the player starts a game, and comes back to after a hit.
constexpr float kPlayerStartX = 320, kPlayerStartY = 300;

struct Player {
    float x = kPlayerStartX, y = kPlayerStartY;
    float speed = 8;
    // 128 ... 64 hidden and frozen after a hit, 63 ... 1 back but untouchable, 0 normal.
    int32_t invulnerable = 0;
    bool graze = false;  // set by the first graze of a frame
};

struct Background {
    int32_t a = 0, b = 0;  // scroll positions of the base and the additive layer
    float speed = 1, target = 1, step = 0;
    int32_t flash = 0;  // the white flash that opens a stage, 64 down to 0
};

struct Hud {
    char text[10] = "         ";
    char previous[9] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    int32_t jump[9] = {};
};

struct CutIn {
    bool running = false;
    int32_t c = 0;
};

struct GameState {
    uint32_t clock = 0;  // the global frame counter, as of this frame
    Player player;
    core::Masked lives{2};
    core::Masked score{0};
    float bounds[4] = {0, 0, media::kScreenW, media::kScreenH};  // left, top, right, bottom
    int32_t stage = 0;                                           // 0 ... kLastStage
    bool stage_load = true;
    int32_t hit_countdown = -1;
    int32_t ending_fade = -1;
    Background bg;
    Hud hud;
    CutIn cutin;
    EventQueue queue;
    ObjectList objects;
    // A planner's copy runs silent: its effects are counted, never heard.
    bool quiet = false;
    int32_t se_count[kEffectCount] = {};  // effects asked for (tests and tools read them)
};

// Player rules. `held` is the mask of direction buttons held this frame
// (Down 1, Left 2, Right 4, Up 8, as a replay stores them).
void PlayerUpdate(GameState& g, uint8_t held);
void PlayerHit(GameState& g);
void ScoreStep(GameState& g);
// The player's graze ring and satellites, drawn as the object pass ends,
// under the shots; then its picture and cross-hair over them; the four
// bound lines.
void DrawPlayerUnderShots(const GameState& g);
void DrawPlayer(const GameState& g);
void DrawBoundLines(const GameState& g);

}  // namespace stage
