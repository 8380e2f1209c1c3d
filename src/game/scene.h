// The game scene: one play-through, from the picture story through three
// stages to the game-over wipe or the white fade into the ending.
#pragma once

#include "game/game_state.h"

namespace game {

// The game scene's state, owned here for the length of one game.
extern GameState g_game;

// Plays one game (or shows a replay, when one is loaded).
void GameScene();
// The stage a new game starts on (0 unless a tool asks for another).
extern int32_t g_start_stage;
// When set, the game ends as soon as the start stage is over (checking one stage).
extern bool g_single_stage;
// Called before every game frame's frame step with the state as it stands
// (the autoplayer decides its buttons there); none by default.
using BeforeFrame = void (*)(const GameState& g);
extern BeforeFrame g_before_frame;
// How the last game scene ended.
enum class GameOutcome { kLeft, kOver, kCleared, kStageDone };
extern GameOutcome g_outcome;

// A fresh game: two lives, the player at (320, 300), stage 0 to be loaded.
void ResetGame(GameState& g);
void LoadStage(GameState& g, int32_t index);

// What happens after the drawing of a game frame: the hit countdown and the
// ending fade. Returns kGoOn, or how the game loop ends.
enum class FrameEnd { kGoOn, kGameOver, kCleared };
FrameEnd AfterFrame(GameState& g);
// One game frame's logic and drawing, after the frame step.
FrameEnd GameFrame(GameState& g);

// Drawing and per-frame rules of the game screen.
void DrawPlayer(const GameState& g);
void DrawBoundLines(const GameState& g);
void BackgroundStep(GameState& g);
void LoadCutIn(GameState& g);
void CutInStep(GameState& g);
void ReleaseCutIn(GameState& g);
// The opacity of the incoming caption on cut-in frame r of its 24-frame
// cross-fade (the outgoing one has 200 minus it).
int CutInFade(int32_t r);
void HudStep(GameState& g);

// The slots of the score display for a score, for tests: glyph index per slot
// from the units digit leftwards (10 is the separator).
int ScoreSlots(int32_t score, int glyphs[12]);

}  // namespace game
