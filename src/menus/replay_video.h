// The replay screen's video export: V opens a small panel of choices for the
// chosen replay (type, size, quality, sound, the part of the game, the
// replay's banner), and V or Z there saves it as a video in the save
// folder's videos/. A headless copy of the program makes it (the command
// line's --replay --video), so the game on screen keeps its state and goes
// on answering; this side reads the copy's progress each frame, never
// waiting for it. The outcome names the file in full, or the reason it
// failed in words with how to mend it.
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"

namespace menus {

// What the panel offers, as the command line takes it.
struct VideoChoices {
    int type = 0;     // kVideoTypes
    int scale = 1;    // 1 or 2
    int quality = 1;  // small, standard, high
    bool sound = true;
    int from_seconds = 0;   // where the video starts in the replay
    int to_seconds = 0;     // where it ends; 0: the replay's end
    bool overlays = false;  // the replay banner and frame-rate plate
};
// The command line's options for `c` (after --video OUT).
std::vector<std::string> VideoOptions(const VideoChoices& c);
// The file the panel's type gives: ".webm" or ".mp4".
const char* VideoType(const VideoChoices& c);
// The words a failure's reason is mended with ("" when there is nothing to do).
std::string VideoMend(const std::string& reason);

class ReplayVideo {
public:
    enum class State { kIdle, kChoosing, kRunning, kSaved, kFailed };
    ReplayVideo();
    ~ReplayVideo();
    // Opens the panel for the replay named `name` (a table entry's name).
    void Choose(const char* name);
    // The panel's keys, once a frame while choosing: Up and Down pick a row,
    // Left and Right change it, V or Z saves, X closes the panel.
    void RunPanel(bool v_pressed);
    // Starts saving the replay named `name` with the panel's choices; false
    // when one is already being saved or the copy would not start.
    bool Start(const char* name);
    // Reads the copy's progress; call once a frame.
    void Poll();
    // Stops the copy (never waiting), which removes what it had written.
    void Cancel();
    // Puts an outcome shown on the screen away.
    void Dismiss();
    State state() const { return state_; }
    // Done so far, 0 to 1 (0 until the copy knows the length).
    double Fraction() const { return total_ > 0 ? double(done_) / double(total_) : 0; }
    // The panel, or the outcome's lines (the file, or the reason and its
    // mend), drawn under the hint line; nothing otherwise.
    void Draw() const;
    const std::string& saved_path() const { return path_; }
    const std::string& reason() const { return reason_; }

private:
    void Release();
    void Text(float x, float y, const std::string& text, int brightness = 255) const;
    void Lines(float y, const std::string& text, int brightness = 255) const;
    State state_ = State::kIdle;
    VideoChoices choices_;
    int row_ = 0;
    std::string name_;
    int copy_ = -1;
    long long done_ = 0, total_ = 0;
    std::string pending_;  // an unfinished line of the copy's
    std::string path_, reason_, last_error_, fatal_;
    bool saved_ = false;
    int shown_ = 0;
    int sheet_ = -1;
    std::vector<int> glyphs_;
    // The copy stopped and the glyphs released when the process ends here.
    engine::ExitHook hook_{[this] { Release(); }};
};

}  // namespace menus
