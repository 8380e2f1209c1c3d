// The game: one play-through from the picture story through three stages to
// the game-over wipe or the ending and staff roll, with the HUD, the
// background, the opening cut-in, and the planner that can play it.
//
// Owns: g_game, the state of the game in progress (it stays for the --state
// report until the next game).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "stage/stage.h"

namespace game {

extern stage::GameState g_game;

// How a game scene is run. Every field has the value a player's game uses.
struct GameParams {
    int32_t start_stage = 0;
    // The game ends as soon as the start stage is over, and skips the story
    // (checking one stage).
    bool single_stage = false;
    // Called before every game frame's frame step with the state as it stands
    // (the autoplayer decides its buttons there).
    std::function<void(const stage::GameState&)> before_frame;
    // Called once after the last frame, while the game's pictures are still
    // loaded: the end of the game (settling the table, the results screen).
    std::function<void(const stage::GameState&)> on_end;
    // Called after every game frame: true ends the scene at once with
    // kCutShort (a kept practice run played to where the player left it).
    std::function<bool(const stage::GameState&)> cut_short;
    // Called after every game frame: true when the game is to be put back
    // to an earlier frame before the next one runs (practice starting its
    // stage again when a light is lost): the frame's end does not stand.
    std::function<bool(const stage::GameState&)> put_back;
    // A kept practice run taken over at this replay frame: the viewer's
    // timeline marks it (-1: none).
    int64_t taken_over_at = -1;
};

// How a game scene ended.
enum class GameOutcome { kLeft, kOver, kCleared, kStageDone, kCutShort };

// Plays one game (or shows a replay, when one is loaded).
GameOutcome GameScene(const GameParams& params);
// A game's summary line, as --replay prints it and the report keeps it:
// "frames=F score=S lives=L stage=K cleared=0|1".
std::string SummaryLine(uint32_t frames, const stage::GameState& g, GameOutcome outcome);

// The digest of the game data that decides a game's course (16 hex
// digits): a replay made with other data shows another game.
std::string CourseDigest();

// A fresh game: two lives, the player at its start, stage 0 to be loaded.
void ResetGame(stage::GameState& g);
void LoadStage(stage::GameState& g, int32_t index);

// What happens after the drawing of a game frame: the hit countdown and the
// ending fade. Returns kGoOn, or how the game loop ends.
enum class FrameEnd { kGoOn, kGameOver, kCleared };
FrameEnd AfterFrame(stage::GameState& g);
// One game frame's logic and drawing, after the frame step, with the
// direction buttons `held` (stage::HeldBit).
FrameEnd GameFrame(stage::GameState& g, uint8_t held);

// The screen around the simulation: background, cut-in and HUD.
void BackgroundStep(stage::GameState& g);
// One background layer's scroll position after a frame at `speed`: moved by
// trunc(speed * rate) (the layers' rates are 20 and 21), wrapping at 32 bits,
// then brought under 1024 from above (a backward scroll stays negative).
int32_t ScrollBy(int32_t position, float speed, float rate);
void LoadCutIn(stage::GameState& g);
void CutInStep(stage::GameState& g);
void ReleaseCutIn(stage::GameState& g);
// The opacity of the incoming caption on cut-in frame r of its 24-frame
// cross-fade (the outgoing one has 200 minus it).
int CutInFade(int32_t r);
void HudStep(stage::GameState& g);
// The slots of the score display, as the HUD draws them: glyph index per slot
// from the units digit leftwards, a separator after every three digits.
constexpr int kSeparatorGlyph = 10;
int ScoreSlots(int32_t score, int glyphs[12]);

// ---- a replay under the viewer (engine/viewer.h) ----

// Plays the loaded replay in the game scene under the viewer. With
// `viewer_keys` the viewer's keys act, and the replay is first run through
// unseen once (its length and its stages' starts for the timeline).
GameOutcome PlayReplay(const GameParams& params, bool viewer_keys);
// Runs the loaded replay through once, unseen and unheard, and returns its
// summary line (the list's figures); everything else is left as it was.
std::string MeasureLoadedReplay(const GameParams& params = {});
// For the game scene: keeps the state at the top of the game loop now and
// then, notes the stages' starts, and makes a move the viewer asked for
// from a kept state (false: only from the start again).
void KeepPlaybackState(const stage::GameState& g);
bool TakeViewerMove(stage::GameState& g);
void NoteStageLoaded(int32_t stage);

// ---- the picture story (runs inside the game scene; its frames are replayed) ----

// One command of the story script "data/res/game/nv0.txt".
struct StoryCommand {
    static constexpr int kPathSize = 32;
    static constexpr char kPicture = 'b', kLine = 'm';
    char letter = 0;
    char path[kPathSize] = {};  // kPicture: the picture to cross-fade to ("0..." fades to black)
    int32_t line = 0;           // kLine: the text line to show
};
// The script's commands (other letters are dropped); returns the count of
// text lines it declares.
int32_t ReadStoryScript(std::vector<StoryCommand>* commands);
void StoryScene();

// ---- the ending and staff roll ----

// The staff roll's timing; values missing from the file are 0.
struct RollTiming {
    int32_t hold = 0, duration = 0, rows = 0;
};
RollTiming ReadRollTiming();
// How far the roll has moved on roll frame j.
float RollOffset(const RollTiming& r, int32_t j);
void Ending();

}  // namespace game

#include "game/planner.h"
#include "game/practice.h"
