/*
 * Turns a practice run's start and length into the JSON record kept beside its replay, and back.
 * Formatting and parsing both build on the general replay record and add the practice fields to
 * it. Keeping a run needs a recording in progress, which is sent to a free name in the practice
 * folder and written before its record.
 */
#include "records/practice_record.h"

#include <nlohmann/json.hpp>

#include "records/records.h"

namespace records {

std::string FormatPracticeRecord(const PracticeRecord& r) {
    // The record every replay has, with the practice's own fields beside.
    nlohmann::ordered_json j =
        nlohmann::ordered_json::parse(FormatReplayRecord(RecordOfThisGame("practice", r.summary)));
    // A field at -1 is left out, and parsing gives -1 back for a missing key.
    if (r.stage >= 0) j["stage"] = r.stage;
    if (r.taken_over_at >= 0) j["taken_over_at"] = r.taken_over_at;
    j["quarters"] = r.quarters;
    if (r.left_at >= 0) j["left_at"] = r.left_at;
    return j.dump(2) + "\n";
}

bool ParsePracticeRecord(const std::string& text, PracticeRecord* r) {
    ReplayRecord record;
    if (!ParseReplayRecord(text, &record) || record.kind != "practice") return false;
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    // A missing, non-integer or out-of-range value gives the fallback and does not reject the
    // record: "quarters": 7 reads as 4, "stage": 3 as -1.
    auto whole = [&](const char* key, int64_t low, int64_t high, int64_t fallback) {
        const auto it = j.find(key);
        if (it == j.end() || !it->is_number_integer()) return fallback;
        const int64_t v = it->get<int64_t>();
        return v >= low && v <= high ? v : fallback;
    };
    PracticeRecord out;
    out.stage = int32_t(whole("stage", 0, 2, -1));
    out.taken_over_at = whole("taken_over_at", 0, INT32_MAX, -1);
    out.quarters = int(whole("quarters", 2, 4, 4));
    out.left_at = whole("left_at", 0, INT32_MAX, -1);
    out.summary = record.summary;
    *r = out;
    return true;
}

bool ReadPracticeRecord(const std::string& replay_path, PracticeRecord* r) {
    std::string text;
    if (ReadPlayerFile(RecordPath(replay_path), kRecordCap, &text) != ReadResult::kRead) return false;
    return ParsePracticeRecord(text, r);
}

bool KeepPracticeRun(const PracticeRecord& r, std::string* kept_path) {
    // Named by the run's start, a second on while that name is taken.
    char name[20];
    snprintf(name, sizeof name, "%s", g_record.name);
    auto path_of = [&] { return PracticeFolder() + "/r" + name + ".qv"; };
    // The name must be free for both replay and record; path_of reads `name` afresh after each
    // step.
    for (int tries = 0; tries < 1000 && (PlayerFileExists(path_of()) || PlayerFileExists(RecordPath(path_of())));
         ++tries)
        NextSecondName(name);
    const std::string path = path_of();
    // Only the destination changes here; the events recorded so far stay. WriteReplay then ends
    // the recording.
    BeginRecordingPath(path);
    if (!WriteReplay()) return false;
    if (WritePlayerFile(RecordPath(path), FormatPracticeRecord(r)) == WriteResult::kFailed) return false;
    if (kept_path) *kept_path = path;
    return true;
}

}  // namespace records
