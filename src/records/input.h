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

}  // namespace records
