// A game state on its own, with no stage script loaded, for driving the
// simulation frame by frame in tests.
#pragma once

#include "core/core.h"
#include "input_reset.h"
#include "records/records.h"
#include "stage/stage.h"

namespace stage {

struct Sim {
    GameState g;
    Sim() {
        core::FillSineTable();
        g.stage_load = false;
        g.clock = 1000;
        g.quiet = true;
        fixtures::ResetInput();
    }
    size_t Count(Behaviour b) const {
        size_t n = 0;
        for (auto& o : g.objects) n += o.behaviour == b;
        return n;
    }
    void Pass() {
        g.player.graze = false;
        RunObjects(g);
        g.clock++;
    }
};

}  // namespace stage
