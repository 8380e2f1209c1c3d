// The sine of every whole degree, filled once at start-up and only read after.
#pragma once

namespace app {

extern float g_sine[360];
// Fills the table by the half-angle identity in single precision, so every
// machine gets the same values (they agree with the true sine to 2e-5).
void FillSineTable();

}  // namespace app
