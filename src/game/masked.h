// A masked value: the score, the lives and the table scores are held XOR-ed
// with a key that changes on every write, so a memory editor cannot find them
// by value. Every read and write goes through Get and Set.
#pragma once

#include <cstdint>

namespace game {

class Masked {
public:
    Masked() = default;
    explicit Masked(int32_t v) { Set(v); }
    int32_t Get() const { return int32_t(stored_ ^ key_); }
    // Re-masks with a fresh key from the shared generator (which only ever
    // feeds pictures and masks, never the course of a game).
    void Set(int32_t v);

private:
    uint32_t key_ = 0;
    uint32_t stored_ = 0;
};

}  // namespace game
