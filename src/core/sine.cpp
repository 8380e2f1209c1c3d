#include <cmath>
#include <cstdlib>

#include "core/core.h"

namespace core {

float g_sine[360];

void FillSineTable() {
    const float kPi = 3.14159265358979f;
    for (int i = 0; i < 360; ++i) {
        float a = float(i) * kPi / 360.0f;  // half the angle, in radians
        float q = a / 1.57079632679f;
        int n = int(q >= 0 ? q + 0.5f : q - 0.5f);
        // pi/2 split in two so the reduction loses nothing.
        float r = (a - float(n) * 1.57080078125f) + float(n) * 4.454455e-6f;
        float r2 = r * r;
        float t = r / (1.0f - r2 / (3.0f - r2 / 5.0f));
        float s = 2.0f * t / (1.0f + t * t);
        g_sine[i] = (n & 1) ? -s : s;
    }
}

float SinDeg(int32_t i) {
    int32_t j = int32_t(int64_t(i) % 360);
    if (j < 0) j += 360;
    return g_sine[j];
}

// cos i = sin(90 - |i|): the table's own values, mirrored.
float CosDeg(int32_t i) {
    int32_t j = int32_t((90 - std::llabs(int64_t(i))) % 360);
    if (j < 0) j += 360;
    return g_sine[j];
}

}  // namespace core
