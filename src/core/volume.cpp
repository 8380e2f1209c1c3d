/*
 * Squares 1 - x twice for its fourth power: 0.5 gives 9375.
 */
#include "core/volume.h"

namespace core {

int VolumeCurve(float x) {
    float a = 1.0f - x;
    float sq = a * a;
    float four = sq * sq;
    return int((1.0 - double(four)) * 10000.0);
}

}  // namespace core
