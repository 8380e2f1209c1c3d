// MT19937 with the seeding of its 1998 reference code: the generator every
// part of the game draws from, and the one the save-file envelope depends on.
#include <algorithm>
#include <cstdint>
#include <iterator>

#include "media/media.h"

namespace media {

namespace {

constexpr int kN = 624, kM = 397;
static_assert(sizeof(RandomState::words) == kN * sizeof(uint32_t), "the whole state");
uint32_t g_state[kN];
int g_index = kN;

void Twist() {
    for (int i = 0; i < kN; ++i) {
        uint32_t y = (g_state[i] & 0x80000000u) | (g_state[(i + 1) % kN] & 0x7FFFFFFFu);
        g_state[i] = g_state[(i + kM) % kN] ^ (y >> 1) ^ ((y & 1u) ? 0x9908B0DFu : 0u);
    }
    g_index = 0;
}

}  // namespace

void SeedRandom(uint32_t s) {
    for (int i = 0; i < kN; ++i) {
        g_state[i] = s & 0xFFFF0000u;
        s = 69069u * s + 1u;
        g_state[i] |= s >> 16;
        s = 69069u * s + 1u;
    }
    Twist();
}

uint32_t RandomNext() {
    if (g_index >= kN) Twist();
    uint32_t y = g_state[g_index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

uint32_t Random(uint32_t n) {
    uint64_t u = RandomNext();
    return uint32_t((u * (uint64_t(n) + 1)) >> 32);
}

RandomState SaveRandom() {
    RandomState s;
    std::copy(std::begin(g_state), std::end(g_state), s.words);
    s.index = g_index;
    return s;
}

void RestoreRandom(const RandomState& s) {
    std::copy(std::begin(s.words), std::end(s.words), g_state);
    g_index = s.index;
}

}  // namespace media
