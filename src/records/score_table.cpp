#include <cstdio>
#include <cstring>
#include <string>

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

// Enters the game at `place` and saves the table; -1 when the table could not
// be saved (then the table in memory is the one on disk again). `replay` says
// whether this call wrote the game's replay.
int EnterGame(int place, int32_t score, bool replay) {
    // The replay and the new table reach the disk before the dropped entry's
    // replay is deleted, so the table never names a missing file.
    Entry before[kTableSize];
    for (int k = 0; k < kTableSize; ++k) before[k] = g_table[k];
    for (int k = kTableSize - 1; k > place; --k) g_table[k] = g_table[k - 1];
    g_table[place].score.Set(score);
    memcpy(g_table[place].name, g_record.name, 20);
    g_table[place].events = g_input.event_count;
    const WriteResult saved = SaveTable();
    if (saved == WriteResult::kFailed) {
        // The names the next game must not take are the ones the disk still
        // holds. The dropped replay stays with its entry; the one just
        // written is ours and no table names it, so it goes.
        for (int k = 0; k < kTableSize; ++k) g_table[k] = before[k];
        if (replay) RemovePlayerFile(ReplayPath(g_record.name));
        fprintf(stderr, "lun-tavo: the game is not entered in the score table (the table was not saved)\n");
        return -1;
    }
    // Saved but not yet durable: the new table is what the next start reads,
    // so the game stays entered; the dropped entry's replay stays until a
    // table is durable, since a crash could still bring back the old one.
    if (saved == WriteResult::kSaved && before[kTableSize - 1].name[0])
        RemovePlayerFile(ReplayPath(before[kTableSize - 1].name));
    return place;
}

}  // namespace

int SettleGame(int32_t score, bool abandoned) {
    Input& in = g_input;
    if (in.playing_back) return kNoResults;
    if (in.recording && abandoned) {
        DiscardRecording();
        return kNoResults;
    }
    int place = TablePlaceFor(score);
    if (place < 0) {
        if (in.recording) DiscardRecording();
        return -1;
    }
    // A game that started in the same second as an entry (a clock set back,
    // the repeated hour at the end of daylight saving) takes the next free
    // second as its name, so no replay the table on disk names is ever
    // written over: not even the fifth's, which drops out only once the new
    // table is safely written. Nor is a replay of that name that no entry
    // names (one the player copied in): it is the player's.
    while (NameIsTaken(g_record.name) || FileExists(ReplayPath(g_record.name))) NextSecondName(g_record.name);
    const bool replay = in.recording;
    if (replay) {
        BeginRecordingPath(ReplayPath(g_record.name));
        if (!WriteReplay()) {
            // A table entry without its replay would end the next demonstration.
            fprintf(stderr, "lun-tavo: the game is not entered in the score table (its replay was not saved)\n");
            return -1;
        }
    }
    return EnterGame(place, score, replay);
}

}  // namespace records
