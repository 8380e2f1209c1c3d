// Practice: a stage played alone, again and again, or a replay taken over at
// any frame; slowed if the player likes. A practice run never enters or
// changes the score table; the player may keep it as a replay of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "records/records.h"
#include "stage/stage.h"

namespace game {

enum class GameOutcome;

// Where a practice run began: a stage played alone, or a replay taken over
// at a game frame; and the speed, in quarters.
struct PracticeStart {
    int32_t stage = -1;
    int64_t taken_over_at = -1;
    int quarters = 4;
};

// The practice in progress (owned here; `on` false when not practising).
struct Practice {
    bool on = false;
    PracticeStart start;
    bool retry_was_held = false;
    int again = 0;  // times put back to where it began
};
extern Practice g_practice;

// Enters practice (the --state report says where it began) and leaves it.
void BeginPractice(const PracticeStart& start);
void EndPractice();
// The frame period while practice plays at `quarters` of the speed: the
// frames are the same, only longer.
uint32_t PracticeFramePeriod(int quarters);
// Backspace, or the pad's retry button, pressed on this step (once a step).
bool RetryPressed();
// A life lost since the start (`lives_at_start`), once its countdown is over:
// where a practice stage starts again by itself when the player likes.
bool LifeLostAndCounted(const stage::GameState& g, int32_t lives_at_start);
// The report's text for a practice start: {"stage": K} or {"frame": F}, with
// "quarters" when slowed and "again" once put back to its start (the report
// is written afresh then, so that a driver can wait for it).
std::string PracticeReportJson(const PracticeStart& start, int again = 0);

// After a practice run: the player keeps it (records::KeepPracticeRun) or
// lets it go (records::DiscardRecording). Given the run's record.
using KeepQuestion = std::function<void(const records::PracticeRecord&, GameOutcome)>;
// Stage practice: stage `stage` (0-2) alone, the story skipped, put back to
// its first frame at once on the retry key and, with the setting, when a life
// is lost, until a run ends (lost, cleared, or left through the pause menu),
// which is then offered to `keep`. The return-to-title request of a run left
// that way is set again once `keep` is done.
void StagePractice(int32_t stage, const KeepQuestion& keep);

// Taking over a replay, and starting practice again. While a replay plays,
// Return (or the pad's take-over button) hands the controls to the player at
// that very frame: the frame runs on the replay's buttons, the next on the
// player's. After that, Backspace (or the pad's retry button) puts everything
// back as it was at the take-over, as often as the player likes; in stage
// practice, back to the stage's first frame (also when a light is lost, with
// the setting). Called by the game scene once a frame, after the frame step
// and before the frame's logic.
void PracticeStep(stage::GameState& g);
// Whether a take-over is in progress, and the replay frame the player took
// over at (the first frame on the player's buttons).
bool TakenOver();
int64_t TakeOverFrame();
// At the end of the game scene: a run taken over is offered to the question
// set here (the menus'), then practice ends.
void SetTakeOverQuestion(const KeepQuestion& keep);

// How the replay at `path` is played: as its record says a kept practice run
// began (a stage alone; a run left through the pause menu stops where it was
// left, unless taken over again; a take-over marked on the timeline), or as
// any replay.
struct GameParams;
GameParams PracticeReplayParams(const std::string& path);
void EndTakeOver(const stage::GameState& g, GameOutcome outcome, uint32_t frames);

}  // namespace game
