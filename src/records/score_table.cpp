#include <dirent.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/core.h"
#include "records/records.h"

namespace records {

namespace {

struct Entry {
    core::Masked score{0};
    char name[20] = {};
    int32_t events = 0;
};
Entry g_table[kTableSize];

constexpr size_t kEntrySize = 28;
constexpr size_t kPayload = kEntrySize * kTableSize;

using core::Get32;
using core::Put32;

// True when an entry of the table (the one about to drop out included) has
// this name: its replay file is named by the table on disk.
bool NameIsTaken(const char* name) {
    for (const Entry& e : g_table)
        if (e.name[0] && strncmp(e.name, name, 20) == 0) return true;
    return false;
}

WriteResult SaveTable() {
    uint8_t payload[kPayload] = {};
    for (int i = 0; i < kTableSize; ++i) {
        uint8_t* e = payload + kEntrySize * size_t(i);
        Put32(e, uint32_t(g_table[i].score.Get()));
        memcpy(e + 4, g_table[i].name, 20);
        Put32(e + 24, uint32_t(g_table[i].events));
    }
    return WriteSaveFile(TablePath(), payload, kPayload);
}

}  // namespace

std::string TablePath() { return SavePath("sd.qv"); }

TableEntry TableEntryAt(int i) {
    TableEntry e;
    if (i < 0 || i >= kTableSize) return e;
    e.score = g_table[i].score.Get();
    memcpy(e.name, g_table[i].name, 20);
    e.name[19] = '\0';
    e.events = g_table[i].events;
    return e;
}

void LoadScoreTable() {
    for (Entry& e : g_table) e = Entry{};
    g_record = GameRecord{};
    if (!FileExists(TablePath())) return;
    uint8_t payload[kPayload];
    ReadSaveFile(TablePath(), payload, kPayload);
    for (int i = 0; i < kTableSize; ++i) {
        const uint8_t* e = payload + kEntrySize * size_t(i);
        const char* name = reinterpret_cast<const char*>(e + 4);
        // A name becomes a replay's path: anything but a name the game makes
        // (a path, "..", an empty or over-long name) is a damaged table.
        if (name[0] && !IsReplayName(name)) core::Fatal(TablePath(), "damaged (an entry's name is not a replay name)");
        // Two entries naming one replay: when one dropped out, its replay
        // would go while the other still names it.
        if (name[0] && NameIsTaken(name)) core::Fatal(TablePath(), "damaged (two entries name one replay)");
        g_table[i].score.Set(Get32(e));
        memcpy(g_table[i].name, name, 20);
        g_table[i].name[19] = '\0';
        g_table[i].events = Get32(e + 24);
    }
}

int TablePlaceFor(int32_t score) {
    if (score < g_table[kTableSize - 1].score.Get()) return -1;
    int place = kTableSize - 1;
    while (place > 0 && score >= g_table[place - 1].score.Get()) --place;
    return place;
}

namespace {

// Puts the dropped entry's replay (and its record) aside under a temporary
// name of ours, so that whichever table a kill leaves on disk, the next start
// knows what to do with it (TidySaveFolder): back into place while the table
// names it, gone once it does not. "" when there was nothing to put aside.
std::string PutAside(const std::string& path) {
    for (int n = 0; n < 1000; ++n) {
        const std::string aside = TemporaryPath(path, n);
        if (PlayerFileExists(aside)) continue;
        if (MovePlayerFile(path, aside)) return aside;
        // A file that cannot be moved stays where it is: deleted once the
        // new table is on disk, as a table without this care would.
        return errno == ENOENT ? std::string() : path;
    }
    return path;
}

// Enters the game at `place`, saves the table and gives the replay (opened
// and flushed under its temporary name, or none) its name; -1 when the table
// could not be saved (then the table in memory is the one on disk again).
int EnterGame(int place, int32_t score, PendingFile* replay) {
    Entry before[kTableSize];
    for (int k = 0; k < kTableSize; ++k) before[k] = g_table[k];
    for (int k = kTableSize - 1; k > place; --k) g_table[k] = g_table[k - 1];
    g_table[place].score.Set(score);
    memcpy(g_table[place].name, g_record.name, 20);
    g_table[place].events = g_input.event_count;
    const char* dropped_name = before[kTableSize - 1].name;
    const std::string dropped_path = dropped_name[0] ? ReplayPath(dropped_name) : std::string();
    const std::string dropped = dropped_name[0] ? PutAside(dropped_path) : std::string();
    const std::string dropped_record =
        dropped_name[0] && PlayerFileExists(RecordPath(dropped_path)) ? PutAside(RecordPath(dropped_path)) : "";
    const WriteResult saved = SaveTable();
    // The table names the new game now: its replay takes its name. When it
    // cannot, the old table goes back (the replay goes with the game).
    bool entered = saved != WriteResult::kFailed;
    if (entered && replay && replay->Commit() == WriteResult::kFailed) {
        const int cause = errno;
        Entry after[kTableSize];
        for (int k = 0; k < kTableSize; ++k) after[k] = g_table[k], g_table[k] = before[k];
        if (SaveTable() == WriteResult::kFailed) {
            // The disk still names the game: the next start gives its replay its name.
            for (int k = 0; k < kTableSize; ++k) g_table[k] = after[k];
            replay->Detach();
            return place;
        }
        entered = false;
        fprintf(stderr, "lun-tavo: %s: cannot save (%s: %s); the game goes on\n",
                core::Printable(ReplayPath(g_record.name)).c_str(), replay->step(), strerror(cause));
    }
    const bool aside = !dropped.empty() && dropped != dropped_path;
    if (!entered) {
        // The names the next game must not take are the ones the disk still
        // holds: the dropped replay back with its entry, the new one gone.
        for (int k = 0; k < kTableSize; ++k) g_table[k] = before[k];
        if (aside) MovePlayerFile(dropped, dropped_path);
        if (!dropped_record.empty() && dropped_record != RecordPath(dropped_path))
            MovePlayerFile(dropped_record, RecordPath(dropped_path));
        if (replay) replay->Abandon();
        fprintf(stderr, "lun-tavo: the game is not entered in the score table (the table was not saved)\n");
        return -1;
    }
    // Saved but not yet durable: a crash could still bring the old table
    // back, so the dropped replay waits aside for the next start to decide.
    if (saved == WriteResult::kSaved && !dropped.empty()) RemovePlayerFile(dropped);
    if (saved == WriteResult::kSaved && !dropped_record.empty()) RemovePlayerFile(dropped_record);
    return place;
}

// True for a temporary (TemporaryTarget) of a replay the table names, or of
// its record, and that is missing: a save killed between the table's rename
// and the replay's, or with the dropped entry's files still aside.
bool FinishesANamedReplay(const std::string& dir, const std::string& name, std::string* target) {
    long process = 0;
    if (!TemporaryTarget(name, target, &process) || !TemporaryIsStale(name)) return false;
    const bool replay = target->size() == 23 && (*target)[0] == 'r' && IsSaveFileName(*target);
    if (!replay && !IsRecordName(*target)) return false;
    return NameIsTaken(target->substr(1, 19).c_str()) && !PlayerFileExists(dir + "/" + *target);
}

}  // namespace

int SettleGame(int32_t score, bool abandoned, const std::string& summary) {
    Input& in = g_input;
    if (in.playing_back) return kNoResults;
    if (in.recording && abandoned) {
        DiscardRecording();
        return kNoResults;
    }
    // Every game that ended is kept among the recent ones, whatever its score.
    const bool recorded = in.recording;
    const std::string bytes = recorded ? SealRecording() : std::string();
    if (recorded) KeepRecentGame(bytes, g_record.name, summary);
    int place = TablePlaceFor(score);
    if (place < 0) return -1;
    // A game that started in the same second as an entry (a clock set back,
    // the repeated hour at the end of daylight saving) takes the next free
    // second as its name, so no replay the table on disk names is ever
    // written over: not even the fifth's, which drops out only once the new
    // table is safely written. Nor is a replay of that name that no entry
    // names (one the player copied in): it is the player's.
    while (NameIsTaken(g_record.name) || FileExists(ReplayPath(g_record.name)) ||
           FileExists(RecordPath(ReplayPath(g_record.name))))
        NextSecondName(g_record.name);
    if (!recorded) return EnterGame(place, score, nullptr);
    // The replay stays under its temporary name until the table names it:
    // a save killed before the table's rename leaves only a temporary that no
    // entry names, which the next start removes.
    PendingFile replay;
    if (!replay.Open(ReplayPath(g_record.name), {.make_folders = true, .replace = false}) ||
        !replay.Write(bytes.data(), bytes.size()) || !replay.Flush()) {
        const int cause = errno;
        replay.Abandon();
        // A table entry without its replay would end the next demonstration.
        fprintf(stderr, "lun-tavo: %s: cannot save (%s: %s)\n", core::Printable(ReplayPath(g_record.name)).c_str(),
                replay.step(), strerror(cause));
        fprintf(stderr, "lun-tavo: the game is not entered in the score table (its replay was not saved)\n");
        return -1;
    }
    place = EnterGame(place, score, &replay);
    // The record goes beside a replay the table names; without it the
    // replay still plays.
    if (place >= 0) WriteReplayRecord(ReplayPath(g_record.name), RecordOfThisGame("game", summary));
    return place;
}

void TidySaveFolder() {
    const std::string& dir = SaveDir();
    if (DIR* d = opendir(dir.c_str())) {
        std::vector<std::pair<std::string, std::string>> finish;
        while (dirent* e = readdir(d)) {
            std::string target;
            if (FinishesANamedReplay(dir, e->d_name, &target)) finish.push_back({e->d_name, target});
        }
        closedir(d);
        for (const auto& [temporary, target] : finish)
            if (!PlayerFileExists(dir + "/" + target)) MovePlayerFile(dir + "/" + temporary, dir + "/" + target);
    }
    // What is left of ours is a half-written file or a replay no entry names.
    RemoveStaleTemporaries(dir, [](const std::string& name) { return IsSaveFileName(name) || IsRecordName(name); });
    RemoveStaleTemporaries(RecentFolder(),
                           [](const std::string& name) { return IsSaveFileName(name) || IsRecordName(name); });
    RemoveStaleTemporaries(SavePath("videos"), IsVideoName);
}

}  // namespace records
