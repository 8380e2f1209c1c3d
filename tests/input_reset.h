// The one way tests put the input step back as the program starts it: nothing
// held, pressed, recorded or played back, and the buttons read from the given
// source (the platform unless a test fakes it). Process-wide state: a fixture
// that touches it calls this in SetUp and again in TearDown.
#pragma once

#include "media/media.h"
#include "records/records.h"

namespace fixtures {

inline void ResetInput(const records::InputSource& source = {media::KeyHeld, media::JoypadState}) {
    records::g_input = records::Input{};
    records::SetInputSource(source);
}

}  // namespace fixtures
