// The six logical buttons, their press states, and the recording and playback
// of button-mask changes. The input step runs once per frame step, on every
// screen; it is the whole of the replay contract on the input side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "media/media.h"

namespace records {

// The six buttons in the rules' order, which is also their bits in a replay's
// mask; kButtons gives each its settings file name, the game's scan code and
// the name of the key at its own place, in the same order.
enum Button { kDown = 0, kLeft, kRight, kUp, kZ, kX, kButtonCount };
struct ButtonRow {
    const char* file_name;
    int code;
    const char* place;
};
inline constexpr ButtonRow kButtons[kButtonCount] = {
    {"down", media::kKeyDown, "Down"}, {"left", media::kKeyLeft, "Left"}, {"right", media::kKeyRight, "Right"},
    {"up", media::kKeyUp, "Up"},       {"z", media::kKeyZ, "Z"},          {"x", media::kKeyX, "X"}};
enum Press : uint8_t { kReleased = 0, kPressed = 1, kHeld = 2 };

// One recorded change: the replay frame on which the mask changed and the new
// mask (bits Down 1, Left 2, Right 4, Up 8, Z 16, X 32). 8 bytes, frames
// strictly increasing within a list.
struct ReplayEvent {
    int32_t frame;
    int32_t mask;
};

// Input state (process-wide, owned here).
struct Input {
    uint8_t press[kButtonCount] = {};
    int32_t pad_bits[kButtonCount] = {0, 1, 2, 3, 4, 5};  // joypad bit per button
    bool recording = false;
    // A recording whose game is over, kept for writing: nothing more is
    // appended (the screens after a practice run ask whether to keep it).
    bool frozen = false;
    bool playing_back = false;
    bool paused = false;
    bool leave_playback = false;
    uint32_t replay_frame = 0;
    int32_t last_mask = 0;
    // The replay event list: appended to while recording, walked from
    // next_event on while playing back.
    std::vector<ReplayEvent> events;
    size_t next_event = 0;
    int32_t event_count = 0;  // events appended while recording
    // The live pad on this frame step and the one before, for the pad's
    // buttons that stand for keys (pause, retry, take over): read on every
    // step, replays or not, and never recorded.
    uint32_t pad_now = 0, pad_before = 0;
};
extern Input g_input;

// Where the live buttons come from: the platform by default, a fake in tests.
struct InputSource {
    bool (*key_held)(int scan_code);
    uint32_t (*pad_state)();
};
void SetInputSource(const InputSource& source);

void InputStep();
int32_t NextReplayMask();
inline bool Pressed(Button b) { return g_input.press[b] == kPressed; }
inline bool Held(Button b) { return g_input.press[b] != kReleased; }
// The pad's buttons (joypad bits, 4 + k for button k, in the platform's order
// for a game controller) that stand for keys: Start for Escape (pause), Back
// for Backspace (retry), the north button for Return (take over), the west
// button for the screens' letter keys (S: settings, V: video, K: keep a
// practice run). Z and X are the configuration's (pad_bits).
enum PadKey { kPadMore = 6, kPadTakeOver = 7, kPadRetry = 10, kPadPause = 11 };
// True on the step the live pad's bit `bit` (4 + k for button k) starts to be held.
inline bool PadPressed(int bit) {
    if (bit < 0 || bit > 31) return false;
    const uint32_t m = 1u << bit;
    return (g_input.pad_now & m) && !(g_input.pad_before & m);
}

}  // namespace records
