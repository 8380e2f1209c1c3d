// The replay screen's video export: V saves the chosen replay as a video in
// the save folder's videos/. A headless copy of the program makes it (the
// command line's --replay --video), so the game on screen keeps its state
// and goes on answering; this side reads the copy's progress each frame.
#pragma once

#include <string>

namespace menus {

class ReplayVideo {
public:
    enum class State { kIdle, kRunning, kSaved, kFailed };
    ~ReplayVideo() { Cancel(); }
    // Starts saving the replay named `name` (a table entry's name); false
    // when one is already being saved or the copy would not start.
    bool Start(const char* name);
    // Reads the copy's progress; call once a frame.
    void Poll();
    // Stops the copy, which removes what it had written.
    void Cancel();
    State state() const { return state_; }
    // Done so far, 0 to 1 (0 until the copy knows the length).
    double Fraction() const { return total_ > 0 ? double(done_) / double(total_) : 0; }
    // Frames left to show the outcome (saved or failed).
    int shown() const { return shown_; }

private:
    State state_ = State::kIdle;
    int copy_ = -1;
    long long done_ = 0, total_ = 0;
    std::string pending_;  // an unfinished progress line
    int shown_ = 0;
};

}  // namespace menus
