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

bool SaveTable() {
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
        g_table[i].score.Set(Get32(e));
        memcpy(g_table[i].name, e + 4, 20);
        g_table[i].name[19] = '\0';
        g_table[i].events = Get32(e + 24);
    }
}

namespace {

// True when an entry that stays in the table after a new one enters (all but
// the fifth) has this name.
bool NameIsKept(const char* name) {
    for (int i = 0; i < kTableSize - 1; ++i)
        if (g_table[i].name[0] && strncmp(g_table[i].name, name, 20) == 0) return true;
    return false;
}

}  // namespace

int TablePlaceFor(int32_t score) {
    if (score < g_table[kTableSize - 1].score.Get()) return -1;
    int place = kTableSize - 1;
    while (place > 0 && score >= g_table[place - 1].score.Get()) --place;
    return place;
}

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
    // A game that started in the same second as a kept entry (a clock set
    // back, the repeated hour at the end of daylight saving) takes the next
    // free second as its name, so no kept replay is ever overwritten. The
    // fifth entry drops out, so its name may be reused.
    while (NameIsKept(g_record.name)) NextSecondName(g_record.name);
    if (in.recording) {
        BeginRecordingPath(ReplayPath(g_record.name));
        if (!WriteReplay()) {
            // A table entry without its replay would end the next demonstration.
            fprintf(stderr, "lun-tavo: the game is not entered in the score table (its replay was not saved)\n");
            return -1;
        }
    }
    // The replay and the new table reach the disk before the dropped entry's
    // replay is deleted, so the table never names a missing file.
    char dropped[20];
    memcpy(dropped, g_table[kTableSize - 1].name, 20);
    int32_t events = in.event_count;
    for (int k = kTableSize - 1; k > place; --k) g_table[k] = g_table[k - 1];
    g_table[place].score.Set(score);
    memcpy(g_table[place].name, g_record.name, 20);
    g_table[place].events = events;
    bool saved = SaveTable();
    if (saved && dropped[0] && strncmp(dropped, g_record.name, 20) != 0) RemoveSaveFile(ReplayPath(dropped));
    return place;
}

}  // namespace records
