// The six logical buttons, their press states, and the recording and playback
// of button-mask changes. The input step runs once per frame step, on every
// screen; it is the whole of the replay contract on the input side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace records {

enum Button { kDown = 0, kLeft, kRight, kUp, kZ, kX, kButtonCount };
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
