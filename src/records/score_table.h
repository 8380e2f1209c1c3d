// The score table: the five best results, each with the name of its replay
// file, and the screens that show it.
//
// "data/sd/sd.qv": a 140-byte payload in the save-file envelope, five 28-byte
// entries in order of place, little-endian:
//   0   4   score (masked in memory)
//   4   20  name: the game's start time, zero padded; all zero when empty
//   24  4   event count of the entry's replay file
#pragma once

#include <cstdint>

namespace records {

struct TableEntry {
    int32_t score = 0;
    char name[20] = {};
    int32_t events = 0;
};

constexpr int kTableSize = 5;
constexpr const char* kTablePath = "data/sd/sd.qv";

TableEntry TableEntryAt(int i);
void SetTableEntry(int i, const TableEntry& e);

void LoadScoreTable();
// After every game: writes the replay and the table, or discards the
// recording, and shows the results screen.
void EndOfGame(int32_t score);
// The place the score would take: 0 ... 4 (ties go above), or -1.
int TablePlaceFor(int32_t score);

void ResultsScreen(int place, int32_t score);
void ReplayScreen();
void DemoReplay();

}  // namespace records
