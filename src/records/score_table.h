// The score table: the five best results, each with the name of its replay
// file, and the rules that enter a game in it.
//
// "sd.qv" in the save folder: a 140-byte payload in the save-file envelope, five 28-byte
// entries in order of place, little-endian:
//   0   4   score (masked in memory)
//   4   20  name: the game's start time, zero padded; all zero when empty
//   24  4   event count of the entry's replay file
#pragma once

#include <cstdint>
#include <string>

namespace records {

struct TableEntry {
    int32_t score = 0;
    char name[20] = {};
    int32_t events = 0;
};

constexpr int kTableSize = 5;
// "sd.qv" in the save folder.
std::string TablePath();

TableEntry TableEntryAt(int i);

void LoadScoreTable();
// The place the score would take: 0 ... 4 (ties go above), or -1.
int TablePlaceFor(int32_t score);

// After every game: nothing while playing back; a game left through the pause
// menu (`abandoned`) discards its recording; a score too low for the table
// discards it too (place -1); otherwise the replay is written, the game
// entered and the table saved, and the new place returned. The order keeps
// every moment's disk one the next start can settle: the replay under its
// temporary name, the dropped entry's replay put aside under one, the new
// table, then the replay renamed and the dropped one deleted. A replay that
// cannot be written keeps the game out of the table (-1, with a warning).
constexpr int kNoResults = -2;  // no results screen at all
// Every game that ended (not left) is also kept in recent/ (replay_library.h);
// `summary` is its summary line, for the records beside its replays.
int SettleGame(int32_t score, bool abandoned, const std::string& summary = std::string());

// Once the table is read at start: finishes what a save killed midway left
// in the save folder. A replay the table names that waits under its
// temporary name takes its name; every other temporary of ours whose
// process has ended goes (a replay no entry names among them), and so do a
// killed video export's in videos/. Nothing else is touched.
void TidySaveFolder();

}  // namespace records
