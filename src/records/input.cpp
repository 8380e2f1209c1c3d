/*
 * Turns the keyboard and joypad, or a recorded list of mask changes, into press states for the six
 * buttons. InputStep takes its mask from NextReplayMask during playback and from the input source
 * otherwise, updates the press states, and appends changed masks while recording. Playback and
 * recording share the replay frame and last mask in g_input.
 */
#include "media/media.h"
#include "records/records.h"

namespace records {

Input g_input;

namespace {

InputSource g_source = {media::KeyHeld, media::JoypadState};

bool PadBit(uint32_t pad, int32_t entry) { return (pad >> (uint32_t(entry) & 31u)) & 1u; }

}  // namespace

void SetInputSource(const InputSource& source) { g_source = source; }

int32_t NextReplayMask() {
    Input& in = g_input;
    // After the last event the mask stays and the frame counter stops.
    if (in.next_event >= in.events.size()) return in.last_mask;
    const ReplayEvent& e = in.events[in.next_event];
    // Events {0, 16} and {3, 0} give mask 16 on frames 0 to 2 and 0 from frame 3.
    if (e.frame == int32_t(in.replay_frame)) {
        in.last_mask = e.mask;
        in.next_event++;
        in.replay_frame++;
        return in.last_mask;
    }
    in.replay_frame++;
    return in.last_mask;
}

void InputStep() {
    Input& in = g_input;
    const bool playback = in.playing_back && !in.paused;
    int32_t replay_mask = playback ? NextReplayMask() : 0;
    in.pad_before = in.pad_now;
    in.pad_now = g_source.pad_state();
    uint32_t pad = playback ? 0 : in.pad_now;
    int32_t mask = 0;
    for (int i = 0; i < kButtonCount; ++i) {
        int32_t bit = 1 << i;
        bool held =
            playback ? (replay_mask & bit) != 0 : PadBit(pad, in.pad_bits[i]) || g_source.key_held(kButtons[i].code);
        if (held) {
            mask |= bit;
            in.press[i] = in.press[i] == kReleased ? kPressed : kHeld;
        } else {
            in.press[i] = kReleased;
        }
    }
    // Opposite directions cancel each other; the mask keeps both bits.
    if ((mask & 9) == 9) in.press[kDown] = in.press[kUp] = kReleased;
    if ((mask & 6) == 6) in.press[kLeft] = in.press[kRight] = kReleased;

    // A live Z held during playback reads as newly pressed on every step.
    if (playback && (PadBit(in.pad_now, in.pad_bits[kZ]) || g_source.key_held(media::kKeyZ))) {
        in.press[kZ] = kPressed;
        if (in.replay_frame >= 30) in.leave_playback = true;
    }

    if (in.recording && !in.paused && !in.frozen) {
        // The frame is stored before it is incremented, matching the comparison in NextReplayMask.
        if (mask != in.last_mask) {
            in.events.push_back({int32_t(in.replay_frame), mask});
            in.event_count++;
            in.last_mask = mask;
        }
        in.replay_frame++;
    }
}

}  // namespace records
