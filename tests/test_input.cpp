// Logical buttons, press states, recording and playback.
#include <gtest/gtest.h>

#include "input_reset.h"
#include "media/media.h"
#include "records/records.h"

namespace {

using namespace records;

// The live devices, faked.
uint32_t g_keys_down_mask = 0;  // bit i: the keyboard key of button i
uint32_t g_pad = 0;

// Maps a key code back to its button's bit. The table order must match the button numbers, since
// tests build masks as 1u << kLeft: left is entry 1, so it answers for bit 1. Other codes read as
// not down.
bool FakeKey(int code) {
    const int keys[] = {media::kKeyDown, media::kKeyLeft, media::kKeyRight, media::kKeyUp, media::kKeyZ, media::kKeyX};
    for (int i = 0; i < 6; ++i)
        if (keys[i] == code) return (g_keys_down_mask >> i) & 1;
    return false;
}
uint32_t FakePad() { return g_pad; }

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_keys_down_mask = 0;
        g_pad = 0;
        // The fakes are cleared first, so keys left down by one test cannot show up in the next
        // one's first frame.
        fixtures::ResetInput({FakeKey, FakePad});
    }
    void TearDown() override { fixtures::ResetInput(); }
    // Runs one input frame with exactly these keys down. The mask must be set before InputStep,
    // which reads it through FakeKey; g_pad keeps what the test gave it.
    void Step(uint32_t keys) {
        g_keys_down_mask = keys;
        InputStep();
    }
};

TEST_F(InputTest, PressStatesAndOppositeDirections) {
    Step(1u << kZ);
    EXPECT_EQ(g_input.press[kZ], kPressed);
    Step(1u << kZ);
    EXPECT_EQ(g_input.press[kZ], kHeld);
    Step(1u << kZ);
    EXPECT_EQ(g_input.press[kZ], kHeld);
    Step(0);
    EXPECT_EQ(g_input.press[kZ], kReleased);
    Step((1u << kLeft) | (1u << kRight) | (1u << kUp));
    EXPECT_EQ(g_input.press[kLeft], kReleased);
    EXPECT_EQ(g_input.press[kRight], kReleased);
    EXPECT_EQ(g_input.press[kUp], kPressed);
    Step((1u << kUp) | (1u << kDown));
    EXPECT_EQ(g_input.press[kUp], kReleased);
    EXPECT_EQ(g_input.press[kDown], kReleased);
}

TEST_F(InputTest, JoypadAndKeyboardCountOnceAndTheMappingIsModulo32) {
    g_pad = 1u << 4;
    Step(1u << kZ);
    EXPECT_EQ(g_input.press[kZ], kPressed);
    g_input.pad_bits[kX] = 32 + 7;  // only the low five bits count
    g_pad = 1u << 7;
    // 39 modulo 32 is 7, so pad bit 7 alone now presses kX, with no key down.
    Step(0);
    EXPECT_EQ(g_input.press[kX], kPressed);
    EXPECT_EQ(g_input.press[kZ], kReleased);
}

TEST_F(InputTest, RecordsOneEventPerChangeAndPlaysItBack) {
    g_input.recording = true;
    const uint32_t script[] = {0, 0, 1u << kLeft, 1u << kLeft, (1u << kLeft) | (1u << kRight), 0, 0};
    for (uint32_t k : script) Step(k);
    EXPECT_EQ(g_input.replay_frame, 7u);
    ASSERT_EQ(g_input.event_count, 3);
    const std::vector<ReplayEvent> events = g_input.events;
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].frame, 2);
    EXPECT_EQ(events[0].mask, 2);
    EXPECT_EQ(events[1].frame, 4);
    // 6 is left (2) plus right (4): the mask is recorded before opposite directions cancel.
    EXPECT_EQ(events[1].mask, 6);
    EXPECT_EQ(events[2].frame, 5);
    EXPECT_EQ(events[2].mask, 0);

    // Pausing records nothing and counts no frame.
    g_input.paused = true;
    Step(1u << kUp);
    EXPECT_EQ(g_input.event_count, 3);
    EXPECT_EQ(g_input.replay_frame, 7u);
    g_input.paused = false;

    // Playback: live keys are ignored, the recorded masks come back frame by frame.
    g_input.recording = false;
    g_input.playing_back = true;
    // Rewinds to the first event by hand; the recorded events themselves stay in g_input.
    g_input.replay_frame = 0;
    g_input.last_mask = 0;
    g_input.next_event = 0;
    std::vector<uint8_t> left;
    for (int f = 0; f < 7; ++f) {
        Step(1u << kDown);
        left.push_back(g_input.press[kLeft]);
        EXPECT_EQ(g_input.press[kDown], kReleased);
    }
    // Frame 2 presses left and frame 3 holds it. Frame 4 replays mask 6, where left and right
    // cancel, so left is already released there.
    EXPECT_EQ(left, (std::vector<uint8_t>{0, 0, 1, 2, 0, 0, 0}));
    // Events used up: the last mask stays and the counter stops.
    uint32_t stopped = g_input.replay_frame;
    Step(0);
    EXPECT_EQ(g_input.replay_frame, stopped);
}

TEST_F(InputTest, ZLeavesAReplayOnlyFromItsThirtiethFrame) {
    // An event as late as frame 100 keeps the playback from running out during the thirty steps
    // below.
    g_input.events = {{100, 0}};
    g_input.playing_back = true;
    for (int f = 1; f <= 29; ++f) Step(f == 29 ? 1u << kZ : 0);
    EXPECT_EQ(g_input.press[kZ], kPressed);  // forced, but too early to leave
    EXPECT_FALSE(g_input.leave_playback);
    // Z has been down since step 29, so leaving does not need a new press.
    Step(1u << kZ);
    EXPECT_EQ(g_input.replay_frame, 30u);
    EXPECT_TRUE(g_input.leave_playback);
}

}  // namespace
