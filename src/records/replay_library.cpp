/*
 * Builds the list of replays a player has, and keeps the folder of last games and the index of
 * measured figures behind it. ListReplays walks the score table and three folders and hands each
 * entry to Examine, which settles its state, digest and figures; loading and deleting then act on
 * the rows it gave. The figures live in one shared g_index, read on first use and written to disk
 * only by SaveReplayIndex, so that call must follow IndexFigures or the figures last only as long
 * as the program. Checking a file reseeds the shared random generator, which is why listing and
 * loading save and restore it.
 */
#include "records/replay_library.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <nlohmann/json.hpp>

#include "core/core.h"
#include "media/media.h"
#include "records/records.h"

namespace records {

// The three folder paths are built anew on each call, so they follow a later SetSaveDir.
std::string RecentFolder() { return SavePath("recent"); }
std::string PracticeFolder() { return SavePath("practice"); }
std::string ImportFolder() { return SavePath("replays"); }

namespace {

// "r" + a name of the game's form + ".qv": the names the game gives replays.
bool IsGameReplayName(const std::string& name) {
    // The size is tested first, so the fixed offsets below it are in range: 1 for "r", 19 for the
    // name, 3 for ".qv", 23 in all.
    return name.size() == 23 && name[0] == 'r' && name.compare(20, 3, ".qv") == 0 &&
           IsReplayName(name.substr(1, 19).c_str());
}

// Drops the oldest of the game's names beyond kRecentKept, records with them.
void TrimRecent() {
    std::vector<std::string> names;
    for (const FolderEntry& e : ListPlayerFolder(RecentFolder(), kListedPerFolder))
        if (e.type == EntryType::kRegular && IsGameReplayName(e.name)) names.push_back(e.name);
    if (names.size() <= size_t(kRecentKept)) return;
    // Every field of a name is zero-padded to a fixed width, so plain string order is also time
    // order.
    std::sort(names.begin(), names.end());  // the names are start times: oldest first
    // Adding on the left keeps the unsigned arithmetic from going below zero. With 22 names and
    // kRecentKept at 20, k runs over 0 and 1, so the two oldest go.
    for (size_t k = 0; k + kRecentKept < names.size(); ++k) {
        const std::string path = RecentFolder() + "/" + names[k];
        RemovePlayerFile(path);
        if (FileExists(RecordPath(path))) RemovePlayerFile(RecordPath(path));
    }
}

// 64-bit FNV-1a over the bytes in order. The result is part of the key in the stored index, so a
// change to this function makes every figure already kept there unfindable.
uint64_t BytesDigest(const std::string& bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes) h = (h ^ c) * 0x100000001b3ull;
    return h;
}

}  // namespace

void KeepRecentGame(const std::string& bytes, const char* name, const std::string& summary) {
    char kept[20];
    snprintf(kept, sizeof kept, "%s", name);
    auto path_of = [&] { return RecentFolder() + "/r" + kept + ".qv"; };
    // A second counts as taken when either the replay or its record is there, so a record left
    // without its replay is not overwritten. path_of captures `kept` by reference and therefore
    // gives the new path after each step: if the name ending in 10_00_59 is taken, 10_01_00 is
    // tried next. The bound ends the search after 1000 steps.
    for (int n = 0; n < 1000 && (PlayerFileExists(path_of()) || PlayerFileExists(RecordPath(path_of()))); ++n)
        NextSecondName(kept);
    const std::string path = path_of();
    if (WritePlayerFile(path, bytes, {.make_folders = true, .replace = false}) == WriteResult::kFailed) return;
    // The record comes after the replay, so a replay that failed to be written leaves no record
    // behind. A record that fails is no reason to stop: the replay stands without it.
    WriteReplayRecord(path, RecordOfThisGame("game", summary));
    TrimRecent();
}

// All five numbers must be found, in this order, or *f stays as it was. IndexFigures writes the
// same format, so the two must change together. Text after the fifth number is ignored, and a
// cleared value other than 1 reads as false.
bool ParseSummary(const std::string& line, ReplayFigures* f) {
    long long frames = 0;
    int score = 0, lives = 0, stage = 0, cleared = 0;
    if (sscanf(line.c_str(), "frames=%lld score=%d lives=%d stage=%d cleared=%d", &frames, &score, &lives, &stage,
               &cleared) != 5)
        return false;
    *f = {frames, score, lives, stage, cleared == 1};
    return true;
}

const char* StateWords(ListState state) {
    switch (state) {
        case ListState::kReplay: return "";
        case ListState::kDamaged: return "damaged replay";
        case ListState::kForeign: return "not a replay of this game";
        case ListState::kFolder: return "a folder";
        case ListState::kLink: return "a link, not followed";
        case ListState::kNotRegular: return "not a regular file";
        case ListState::kTooLarge: return "too large for a replay";
        case ListState::kUnreadable: return "cannot be read";
        case ListState::kMissing: return "replay missing";
    }
    // Reached only by a value outside the enumeration; the switch has no default, so a compiler
    // can warn when a new state has no words.
    return "";
}

const char* KindWords(ListKind kind) {
    switch (kind) {
        case ListKind::kBest: return "best";
        case ListKind::kRecent: return "recent";
        case ListKind::kPractice: return "practice";
        case ListKind::kImported: return "imported";
    }
    return "";
}

// ---- the index ----

namespace {

// Raise this when the index format changes: a game with a lower number then leaves the file alone
// instead of overwriting it.
constexpr int kIndexVersion = 1;
// 4 << 20 is 4194304 bytes. A longer index is not taken in, and the figures start out empty.
constexpr size_t kIndexCap = 4 << 20;

// The index in memory. The key is the file's size with its digest, so a replay keeps its figures
// when it is renamed or moved to another folder, and two copies share one entry.
struct Index {
    bool read = false;
    bool changed = false;
    bool newer = false;  // a newer game's: used for nothing, never overwritten
    std::map<std::pair<int64_t, uint64_t>, std::string> summaries;
};
Index g_index;

std::string IndexPath() { return SavePath("replays.idx"); }

void ReadIndex() {
    Index& x = g_index;
    if (x.read) return;
    // Set before the attempt, so a missing or unreadable index is tried once and not again at
    // every lookup.
    x.read = true;
    std::string text;
    if (ReadPlayerFile(IndexPath(), kIndexCap, &text, false) == ReadResult::kRead) TakeReplayIndex(text);
}

}  // namespace

void TakeReplayIndex(const std::string& text) {
    Index& x = g_index;
    // Starts from nothing: entries from before, and any not yet saved, do not mix with those of
    // the text. The read flag is set again because the fresh Index clears it, and without it the
    // next lookup would replace this text with the file's.
    x = Index{};
    x.read = true;
    // With exceptions turned off, bad JSON gives a discarded value, which is not an object, so the
    // index just stays empty.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object() || !j.contains("version") || !j["version"].is_number_integer()) return;
    if (j["version"].get<int64_t>() > kIndexVersion) {
        x.newer = true;
        return;
    }
    const auto list = j.find("replays");
    if (list == j.end() || !list->is_array()) return;
    // Each entry stands alone: a malformed one is skipped and the rest are kept. Of two entries
    // with the same size and digest, the later wins.
    for (const auto& e : *list) {
        if (!e.is_object() || !e.contains("size") || !e["size"].is_number_integer() || !e.contains("digest") ||
            !e["digest"].is_string() || !e.contains("summary") || !e["summary"].is_string())
            continue;
        uint64_t digest = 0;
        if (sscanf(e["digest"].get<std::string>().c_str(), "%16" SCNx64, &digest) != 1) continue;
        x.summaries[{e["size"].get<int64_t>(), digest}] = e["summary"].get<std::string>();
    }
}

// The summary is parsed here and not when the index is read, so an entry with a bad summary line
// counts as not measured, and the replay can be measured again.
bool IndexedFigures(int64_t size, uint64_t digest, ReplayFigures* f) {
    ReadIndex();
    const auto it = g_index.summaries.find({size, digest});
    return it != g_index.summaries.end() && ParseSummary(it->second, f);
}

void IndexFigures(int64_t size, uint64_t digest, const ReplayFigures& f) {
    ReadIndex();
    char line[128];
    // The longest line these types allow is 91 characters, so the buffer never cuts it.
    snprintf(line, sizeof line, "frames=%lld score=%d lives=%d stage=%d cleared=%d", (long long)f.frames, f.score,
             f.lives, f.stage, f.cleared ? 1 : 0);
    // A new key starts as an empty string, which differs from any line, so it marks the index
    // changed. Giving the same figures again does not, and no needless write follows.
    std::string& kept = g_index.summaries[{size, digest}];
    g_index.changed |= kept != line;
    kept = line;
}

void SaveReplayIndex() {
    Index& x = g_index;
    // When the file on disk is of a newer version, figures measured now serve this run from memory
    // but are never written.
    if (!x.changed || x.newer) return;
    nlohmann::ordered_json j;
    j["version"] = kIndexVersion;
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& [key, summary] : x.summaries) {
        char digest[17];
        // Padded to 16 digits, so with the terminating zero it fills the 17 bytes exactly. The
        // reader takes up to 16 hex digits back from the string.
        snprintf(digest, sizeof digest, "%016" PRIx64, key.second);
        list.push_back({{"size", key.first}, {"digest", digest}, {"summary", summary}});
    }
    j["replays"] = list;
    // The flag is cleared only after a write that did not fail, so a failed one is tried again at
    // the next call.
    if (WritePlayerFile(IndexPath(), j.dump(1) + "\n") != WriteResult::kFailed) x.changed = false;
}

void ForgetReplayIndex() { g_index = Index{}; }

// ---- the list ----

namespace {

// A date from a name of the game's form, in the calendar's own fields.
bool DateOfName(const std::string& name, int64_t* date) {
    if (!IsGameReplayName(name)) return false;
    struct tm t {};
    if (sscanf(name.c_str() + 1, "%4d_%2d_%2d_%2d_%2d_%2d", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour, &t.tm_min,
               &t.tm_sec) != 6)
        return false;
    // struct tm counts years from 1900 and months from 0, so 2024_03 becomes 124 and 2. The fields
    // are then taken as UTC, whatever the local zone: r1970_01_02_00_00_00.qv gives 86400.
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    *date = int64_t(timegm(&t));
    return true;
}

// Reads one entry and says what it is; a replay is checked whole.
void Examine(ListedReplay* r, EntryType type, int64_t modified) {
    // The file's own time is the fallback: DateOfName writes over it only when the name holds a
    // date.
    r->date = modified;
    char when[40];
    struct tm t {};
    const time_t m = time_t(modified);
    if (DateOfName(r->name, &r->date)) {
        // Cuts the fields out of the name by position, after the leading "r":
        // r2024_03_05_14_07_09.qv becomes "2024-03-05 14:07".
        snprintf(when, sizeof when, "%.4s-%.2s-%.2s %.2s:%.2s", r->name.c_str() + 1, r->name.c_str() + 6,
                 r->name.c_str() + 9, r->name.c_str() + 12, r->name.c_str() + 15);
        r->when = when;
    } else if (modified > 0 && localtime_r(&m, &t)) {
        snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                 t.tm_min);
        r->when = when;
    }
    if (type == EntryType::kFolder) r->state = ListState::kFolder;
    if (type == EntryType::kLink) r->state = ListState::kLink;
    if (type == EntryType::kOther) r->state = ListState::kNotRegular;
    // Anything but a regular file stops here with its state set and is never opened.
    if (type != EntryType::kRegular) return;
    // The size first: a file of no replay's size is not read at all.
    if (uint64_t(r->size) > kReplayFileCap) {
        r->state = ListState::kTooLarge;
        return;
    }
    // The count follows from the size alone, since a file is 4 + 8 * E + 76 bytes: 104 bytes means
    // three events.
    const int32_t events = ReplayEventsFromSize(r->size);
    if (events < 0) {
        r->state = ListState::kForeign;
        return;
    }
    std::string file;
    const ReadResult read = ReadPlayerFile(r->path, kReplayFileCap, &file, false);
    if (read != ReadResult::kRead) {
        r->state = read == ReadResult::kTooLarge     ? ListState::kTooLarge
                   : read == ReadResult::kNotRegular ? ListState::kNotRegular
                                                     : ListState::kUnreadable;
        return;
    }
    // The file may have changed since it was listed, so size and count are taken again from the
    // bytes in hand. Size and digest then describe the same bytes, as the index key needs.
    r->size = int64_t(file.size());
    r->events = ReplayEventsFromSize(r->size);
    // The digest must come before UnsealInPlace, which rewrites this buffer.
    r->digest = BytesDigest(file);
    std::string cause;
    if (r->events < 0 ||
        !UnsealInPlace(reinterpret_cast<uint8_t*>(file.data()), file.size(), 4 + 8 * size_t(r->events), &cause)) {
        r->state = r->events < 0 ? ListState::kForeign : ListState::kDamaged;
        return;
    }
    r->state = ListState::kReplay;
    // Only a record that names other data sets this; a missing or unreadable record does not.
    r->other_data = ReadReplayRecord(r->path) == RecordState::kOtherData;
    r->measured = IndexedFigures(r->size, r->digest, &r->figures);
}

void ListFolder(const std::string& dir, ListKind kind, std::vector<ListedReplay>* out) {
    std::vector<ListedReplay> rows;
    for (const FolderEntry& e : ListPlayerFolder(dir, kListedPerFolder)) {
        // Records, the index and our temporaries are no replays of their own.
        std::string target;
        long process = 0;
        const size_t n = e.name.size();
        // The dot test is sound even for an empty name, as a std::string gives a zero character
        // there.
        if (e.name[0] == '.' || TemporaryTarget(e.name, &target, &process)) continue;
        if (e.type == EntryType::kRegular && n > 5 && e.name.compare(n - 5, 5, ".json") == 0) continue;
        ListedReplay r;
        r.kind = kind;
        r.name = e.name;
        r.path = dir + "/" + e.name;
        r.size = e.size;
        Examine(&r, e.type, e.modified);
        rows.push_back(r);
    }
    // Newest first, and by name where dates are equal, so the order does not depend on how the
    // folder was read. Sorting happens in a list of its own, which leaves the rows already in
    // `out` in place.
    std::sort(rows.begin(), rows.end(), [](const ListedReplay& a, const ListedReplay& b) {
        return a.date != b.date ? a.date > b.date : a.name < b.name;
    });
    out->insert(out->end(), rows.begin(), rows.end());
}

}  // namespace

// Table rows keep the table's order and are not sorted by date. A file that passes its own check
// but holds another number of events than its row says is shown as damaged.
std::vector<ListedReplay> ListReplays() {
    // Checking a replay draws from the shared generator: a list read between
    // two moments of a game must not change what it draws.
    const media::RandomState random = media::SaveRandom();
    std::vector<ListedReplay> out;
    for (int i = 0; i < kTableSize; ++i) {
        const TableEntry e = TableEntryAt(i);
        if (!e.name[0]) continue;
        ListedReplay r;
        r.kind = ListKind::kBest;
        r.table_place = i;
        r.path = ReplayPath(e.name);
        r.name = NameOf(r.path);
        r.size = FileSize(r.path);
        const bool present = PlayerFileExists(r.path);
        // A missing file is passed as kOther, so Examine still takes the date from the name but
        // opens nothing; the state it sets is then replaced by kMissing.
        Examine(&r, present ? EntryType::kRegular : EntryType::kOther, 0);
        if (!present) r.state = ListState::kMissing;
        // The table's own word on its entry: the score as the table keeps it.
        if (r.state == ListState::kReplay && r.events != e.events) r.state = ListState::kDamaged;
        out.push_back(r);
    }
    ListFolder(RecentFolder(), ListKind::kRecent, &out);
    ListFolder(PracticeFolder(), ListKind::kPractice, &out);
    ListFolder(ImportFolder(), ListKind::kImported, &out);
    media::RestoreRandom(random);
    return out;
}

bool LoadListedReplay(const ListedReplay& r) {
    if (r.state != ListState::kReplay) return false;
    const media::RandomState random = media::SaveRandom();
    std::string cause;
    // The file is judged afresh here, since it may have changed after the list was made. Links are
    // refused, as in the list, and the generator is put back whether or not the load succeeds.
    const bool loaded = TryLoadReplayFile(r.path, false, &cause);
    media::RestoreRandom(random);
    return loaded;
}

// Damaged, foreign, oversized and unreadable files can be deleted as well as good replays.
bool DeleteListedReplay(const ListedReplay& r) {
    // The table's replays go by the table's rules alone, and only files are
    // deleted: never a folder, a link or what a link points at.
    if (r.kind == ListKind::kBest || r.state == ListState::kFolder || r.state == ListState::kLink ||
        r.state == ListState::kNotRegular || r.state == ListState::kMissing)
        return false;
    if (!PlayerFileExists(r.path)) return false;
    RemovePlayerFile(r.path);
    if (PlayerFileExists(RecordPath(r.path))) RemovePlayerFile(RecordPath(r.path));
    // The answer comes from looking again, so a removal that did not work gives false. A record
    // left behind does not change it.
    return !PlayerFileExists(r.path);
}

}  // namespace records
