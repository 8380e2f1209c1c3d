// The autoplayer's planner: it copies the game state, plays each copy forward
// under every move for a few dozen frames (a beam search over the nine moves),
// and picks the move that keeps the player alive, away from danger and, when
// it is safe, grazing. It reads the game only through the copied state.
#pragma once

#include <cstdint>

#include "stage/stage.h"

namespace game {

// Button mask bits (Down 1, Left 2, Right 4, Up 8).
constexpr uint8_t kMoves[9] = {0, 1, 2, 4, 8, 1 | 2, 1 | 4, 8 | 2, 8 | 4};

struct PlannerSettings {
    int chunk = 4;    // frames a move is held
    int levels = 14;  // chunks looked ahead
    int beam = 8;     // nodes kept per level
};

class Planner {
public:
    explicit Planner(PlannerSettings s = {}) : s_(s) {}
    // The mask to hold on the next frame of the game whose state is g.
    uint8_t NextMask(const stage::GameState& g);
    int64_t simulated_frames() const { return simulated_; }

private:
    uint8_t Decide(const stage::GameState& g);
    PlannerSettings s_;
    uint8_t move_ = 0;
    int left_ = 0;  // frames of the current move still to play
    int64_t simulated_ = 0;
};

// One frame of the game's rules on a copy, with the given buttons held and
// nothing drawn or heard. False when the frame would load a stage (the copy
// cannot go on past that).
bool SimulateFrame(stage::GameState& g, uint8_t mask);

}  // namespace game
