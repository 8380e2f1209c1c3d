// Every replay a player has, for the replays screen's list: the score
// table's five, the last games in `recent/`, the practice runs kept in
// `practice/`, and whatever files the player put into `replays/`, all in the
// save folder.
//
// "recent/r<name>.qv" (with its record, replay_record.h): the last
// kRecentKept games that ended, kept whatever their score. When one more
// comes, the oldest of those names goes with its record; nothing else in the
// folder is touched. The table's own files keep their own rules.
//
// The list's figures come from one unseen run of each replay (the caller's,
// with the game); they are kept in "replays.idx" in the save folder, keyed by
// the file's size and digest, so a folder of hundreds opens at once:
//   {"version": 1, "replays": [{"size": N, "digest": "16 hex",
//                               "summary": "frames=F score=S ..."}, ...]}
// An index that cannot be read is rebuilt; one of a newer version is used
// for nothing and not overwritten.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/replay_record.h"

namespace records {

constexpr int kRecentKept = 20;
// The most files listed from one folder: a folder of thousands is listed in
// part, never read for minutes.
constexpr size_t kListedPerFolder = 2000;

std::string RecentFolder();
std::string PracticeFolder();
std::string ImportFolder();

// Keeps a finished game's replay (its file's bytes) in recent/ with its
// record, under the game's name or the next free second; the oldest beyond
// kRecentKept go. A failure is said once on stderr and the game goes on.
void KeepRecentGame(const std::string& bytes, const char* name, const std::string& summary);

// Where a listed replay comes from.
enum class ListKind { kBest, kRecent, kPractice, kImported };
// What the list found at an entry.
enum class ListState {
    kReplay,      // a replay file, checked whole
    kDamaged,     // a replay's size but its check fails
    kForeign,     // no replay of this game (its size fits no replay)
    kFolder,      // a folder
    kLink,        // a link (never followed)
    kNotRegular,  // a FIFO, a device ...
    kTooLarge,    // larger than any replay
    kUnreadable,  // it could not be read
    kMissing,     // a table entry whose file is gone
};

// A game's figures, as its summary line gives them.
struct ReplayFigures {
    int64_t frames = 0;
    int32_t score = 0, lives = 0, stage = 0;
    bool cleared = false;
};
// Parses "frames=F score=S lives=L stage=K cleared=0|1".
bool ParseSummary(const std::string& line, ReplayFigures* f);

struct ListedReplay {
    ListKind kind = ListKind::kImported;
    ListState state = ListState::kReplay;
    std::string path;      // the file's path
    std::string name;      // its name in its folder
    int table_place = -1;  // kBest: the table's row
    int32_t events = 0;
    int64_t size = 0;
    uint64_t digest = 0;  // of the file's bytes (kReplay)
    int64_t date = 0;     // seconds since 1970 (its name's, else its file's), for the order
    std::string when;     // "YYYY-MM-DD hh:mm", local time
    bool other_data = false;
    bool measured = false;  // figures known
    ReplayFigures figures;
};

// Every replay the player has, the five first, then recent/, practice/ and
// replays/, each newest first. Each file is read once through the player's
// files path; figures come from the index when it has them.
std::vector<ListedReplay> ListReplays();
// Words for a row that is no playable replay ("a folder", "damaged" ...).
const char* StateWords(ListState state);
const char* KindWords(ListKind kind);

// The index of measured figures.
bool IndexedFigures(int64_t size, uint64_t digest, ReplayFigures* f);
void IndexFigures(int64_t size, uint64_t digest, const ReplayFigures& f);
// Writes the index when it changed (at most once a call).
void SaveReplayIndex();
// Forgets the index in memory (the next use reads it again): for tests.
void ForgetReplayIndex();
// Takes an index's text as the one in memory (what is not an entry of it is
// left out): the file's reader, and the fuzz target's.
void TakeReplayIndex(const std::string& text);

// Loads a listed replay for playback; false (nothing loaded) when it is no
// longer what the list found.
bool LoadListedReplay(const ListedReplay& r);
// Deletes a listed replay the player chose to delete (after a question),
// with its record. A table entry's replay is the table's: it is never
// deleted here. False when nothing was deleted.
bool DeleteListedReplay(const ListedReplay& r);

}  // namespace records
