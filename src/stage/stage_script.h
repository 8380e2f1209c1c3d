// Stage scripts: timed commands read once per stage into the event queue.
//
// The script is, in the game's text tokens (core.h): the command count N, the time multiplier M, then
// N commands of a delay (relative, times M, truncated), a letter, integer
// arguments and a terminator token starting with a lower-case 'e'.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace stage {

constexpr int kMaxArgs = 32;

// One parsed command.
struct StageEvent {
    int32_t frame;  // stage frame on which it runs
    char letter;
    int32_t count;   // number of arguments
    uint32_t first;  // index of its first argument in the script's pool
};

// A whole parsed script; never changes once read, so a copied game shares it.
struct StageScript {
    std::vector<StageEvent> events;
    std::vector<int32_t> args;
};

// The commands still waiting, in file order, and the stage frame counter.
struct EventQueue {
    std::shared_ptr<const StageScript> script;
    size_t next = 0;    // first event not yet run
    int32_t frame = 0;  // 0 when the script is loaded, +1 per dispatch
    bool empty() const { return !script || next >= script->events.size(); }
};

// Parses a script from an open file. A file that ends inside a command stops
// the reader and drops that command.
std::shared_ptr<const StageScript> ParseStageScript(int file);
// Replaces the queue's events with the script at path (an unreadable path
// gives an empty queue) and restarts its frame counter.
void LoadStageScript(EventQueue& queue, const char* path);

}  // namespace stage
