// The score table: the five best results, each with the name of its replay.
#pragma once

#include <cstdint>

namespace records {

struct TableEntry {
    int32_t score = 0;
    char name[20] = {};  // the game's start time; all zero for an empty entry
    int32_t events = 0;  // ReplayEvents in the entry's replay file
};

constexpr int kTableSize = 5;
// A copy of entry i (0 best).
TableEntry TableEntryAt(int i);
void SetTableEntry(int i, const TableEntry& e);

}  // namespace records
