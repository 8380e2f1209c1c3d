// The replay viewer: while a replay plays, the keys a replay does not use
// control it. Space pauses with the picture kept, Right and Left move 5 s
// (one frame while paused), Page Down and Page Up 30 s, Up and Down change
// the speed, 1 to 3 go to a stage's start, Tab shows the buttons held,
// Return asks to take the replay over (the game's practice does it). Z
// still leaves and Escape still opens the pause menu.
//
// The frame step runs the viewer. A move to another game frame runs the game
// on unseen and unheard (drawing off, nothing started) until the frame before
// it, so the picture at a game frame is the one plain playback shows there
// however it was reached. A move back, or a long one forward, is the game
// scene's to make (from the start again or from a state it kept): the frame
// step then returns true, as on a leave request, with `unwind` set, until the
// scene takes the move (ViewerMoved).
#pragma once

#include <cstdint>
#include <functional>

namespace engine {

// The speeds, slowest first: game frames per shown picture when above 1,
// else pictures per game frame (negative: -4 is a quarter speed).
constexpr int kSpeeds[] = {-4, -2, 1, 2, 4, 8, 16};
constexpr int kSpeedCount = 7;
constexpr int kNormalSpeed = 2;
// Frames (31 ms) in the short and the long move.
constexpr uint32_t kShortMove = 161, kLongMove = 968;
// How long the timeline stays after the last key, in frame steps.
constexpr uint32_t kTimelineSteps = 97;
constexpr int kStageMarks = 3;

struct Viewer {
    bool active = false;  // a replay plays under the viewer
    bool keys = false;    // its keys are read (off while the game is surveyed)
    bool paused = false;
    int speed = kNormalSpeed;
    bool lamps = false;       // the input display
    bool other_data = false;  // the replay's record names other game data
    // The counter when the playback began; the replay's frames on screen are
    // first + 1 ... last (0: not known yet).
    uint32_t first = 0, last = 0;
    // Where each stage begins (0: not known).
    uint32_t marks[kStageMarks] = {};
    // The next game frame drawn and shown: the frames before it run unseen.
    uint32_t show_at = 0;
    // The game frame being run now is drawn.
    bool drawing = true;
    // The frame on screen (the counter it was run with).
    uint32_t shown = 0;
    // A move the scene must make: the frame to show.
    bool unwind = false;
    uint32_t target = 0;
    // Set by the game: whether it would rather make a forward move to
    // `target` itself (it kept a state far closer to it).
    std::function<bool(uint32_t target)> prefers_to_move;
    // An unseen run stops here (unwind set): a replay that never ends is
    // not run on for ever.
    uint32_t unseen_limit = UINT32_MAX;
    // The held mask of the replay's buttons on the frame on screen.
    int32_t buttons = 0;
    // Frame steps left with the timeline on screen.
    uint32_t timeline = 0;
    uint32_t keys_before = 0;  // viewer keys held on the step before
    bool base_nodraw = false;  // drawing was off for the whole run (--nodraw)
    bool silenced = false;
    // Return (or the pad's take-over button) asks for the replay to be
    // handed to the player; the counter it was handed over at, for the
    // timeline's mark (0: none).
    bool take_over = false;
    uint32_t taken_over_at = 0;
    int pad_sheet = -1, pad_hint = -1;  // the hint line naming the pad's buttons
};
extern Viewer g_viewer;

// Starts and ends the viewer around one playback (the playback banner is
// loaded apart). `keys`: the viewer's keys act.
void StartViewer(bool keys);
// The next playback's record names other game data: its viewer says so in
// one line while it plays.
void ViewerNextOtherData(bool other_data);
// The next playback starts with the input display on (an exported video's).
void ViewerNextLamps(bool on);
// The input display over a game being played: the buttons held in `mask`
// (records::Button bits) as lamps in the top left corner.
void DrawInputLamps(int32_t mask);
void EndViewer();
// The scene made the move (or starts over from the counter it set): the
// frames up to `target` run unseen.
void ViewerMoved();
// The replay begins again as it first began: its first frame step shows
// what was on screen before it, as a plain playback's does.
void ViewerFromStart();
// Asks for a move to game frame `frame` (clamped to the replay).
void ViewerSeek(uint32_t frame);
// The replay is in the player's hands from game frame `frame` on: the keys
// are the player's now, the speed normal, and the timeline shows for a
// while with the take-over's mark; again when the game is put back to the
// take-over (the frame counter set back), from where it goes on shown.
void ViewerTakenOver(uint32_t frame);
void ViewerBackTo();

// For the frame step.
// The viewer is on for this frame step (a replay plays, no pause menu open).
bool ViewerOn();
// The frame just run was not drawn: the frame step presents nothing.
bool ViewerUnseen();
// Draws the viewer's marks over the picture just finished, keeping the
// picture itself for the frames that show it again.
void ViewerBeforePresent();
// After the input step of a shown frame: reads the keys, holds the picture
// while paused or slow, and chooses what the next frame is. True when the
// scene must unwind.
bool ViewerAfterStep();
// After the input step of an unseen frame.
bool ViewerAfterUnseen();

// Pure rules, for tests: the speed after Up (+1) or Down (-1).
int NextSpeed(int speed, int step);

}  // namespace engine
