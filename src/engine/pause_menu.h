#pragma once

namespace engine {

// The pause menu: continue, return to the title, quit. Runs its own frame
// steps; returns true when quit was chosen. Returns false at once when it is
// already open, so it never nests.
bool PauseMenu();

}  // namespace engine
