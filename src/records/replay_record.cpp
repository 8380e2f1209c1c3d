/*
 * Makes, writes and reads the small JSON record beside a replay, and tells whether the replay was
 * made with the running game's data. Writing goes from RecordOfThisGame through FormatReplayRecord
 * to WriteReplayRecord; reading parses the file and compares its digest with CourseDigest. Both
 * depend on g_replay_records, which the program must fill first, or version and digest are empty.
 */
#include "records/replay_record.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "core/core.h"
#include "records/records.h"

namespace records {

ReplayRecords g_replay_records;

const std::string& CourseDigest() {
    // The data cannot change under a running game: read once.
    static std::string digest;
    static std::string (*read_from)() = nullptr;
    // The digest is tied to the function that gave it, so setting another one makes the next call
    // read again. With none set, both pointers are null and the digest stays empty.
    if (read_from != g_replay_records.course_digest) {
        read_from = g_replay_records.course_digest;
        digest = read_from ? read_from() : std::string();
    }
    return digest;
}

std::string RecordPath(const std::string& replay_path) {
    const size_t n = replay_path.size();
    const bool qv = n >= 3 && replay_path.compare(n - 3, 3, ".qv") == 0;
    // "a/r1.qv" gives "a/r1.json", and "a/run" gives "a/run.json".
    return (qv ? replay_path.substr(0, n - 3) : replay_path) + ".json";
}

ReplayRecord RecordOfThisGame(const std::string& kind, const std::string& summary) {
    ReplayRecord r;
    r.game = g_replay_records.version;
    r.data = CourseDigest();
    r.kind = kind;
    r.summary = summary;
    return r;
}

std::string FormatReplayRecord(const ReplayRecord& r) {
    nlohmann::ordered_json j;
    // Writes this code's own format number, not r.version, which may hold a higher one read from a
    // newer record.
    j["version"] = ReplayRecord::kVersion;
    j["game"] = r.game;
    j["data"] = r.data;
    j["kind"] = r.kind;
    j["summary"] = r.summary;
    return j.dump(2) + "\n";
}

// *r is written only on success. Version and kind are required; any other field that is missing or
// not a string becomes empty.
bool ParseReplayRecord(const std::string& text, ReplayRecord* r) {
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return false;
    const auto version = j.find("version");
    const auto kind = j.find("kind");
    if (version == j.end() || !version->is_number_integer() || version->get<int64_t>() < 1) return false;
    if (kind == j.end() || !kind->is_string()) return false;
    auto text_of = [&](const char* key) {
        const auto it = j.find(key);
        return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    ReplayRecord out;
    // Clamped before narrowing: a version of 5000000000 becomes 2147483647 and not some wrapped
    // number.
    out.version = int(std::min<int64_t>(version->get<int64_t>(), INT32_MAX));
    out.game = text_of("game");
    out.data = text_of("data");
    out.kind = kind->get<std::string>();
    out.summary = text_of("summary");
    *r = out;
    return true;
}

RecordState ReadReplayRecord(const std::string& replay_path, ReplayRecord* r) {
    std::string text;
    const ReadResult read = ReadPlayerFile(RecordPath(replay_path), kRecordCap, &text);
    // Only a missing file means no record; one that is too large, unreadable or malformed is
    // reported as kUnreadable, and *r is left alone.
    if (read == ReadResult::kMissing) return RecordState::kNone;
    ReplayRecord record;
    if (read != ReadResult::kRead || !ParseReplayRecord(text, &record)) return RecordState::kUnreadable;
    if (r) *r = record;
    // A record that names no digest (a kind written before the digest was
    // kept) says nothing about the data: it is not told as other data.
    const std::string& ours = CourseDigest();
    // Other data is reported only when both digests are known and differ.
    return record.data.empty() || ours.empty() || record.data == ours ? RecordState::kSameData
                                                                      : RecordState::kOtherData;
}

bool WriteReplayRecord(const std::string& replay_path, const ReplayRecord& r) {
    return WritePlayerFile(RecordPath(replay_path), FormatReplayRecord(r)) != WriteResult::kFailed;
}

bool IsRecordName(const std::string& name) {
    // 25 characters in all, with ".json" starting at offset 20, right after "r" and the 19 of the
    // name.
    return name.size() == 1 + 19 + 5 && name[0] == 'r' && name.compare(20, 5, ".json") == 0 &&
           IsReplayName(name.substr(1, 19).c_str());
}

}  // namespace records
