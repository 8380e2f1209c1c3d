#include "records/practice_record.h"

#include <nlohmann/json.hpp>

#include "records/records.h"

namespace records {

namespace {

constexpr size_t kRecordCap = 4096;

}  // namespace

std::string FormatPracticeRecord(const PracticeRecord& r) {
    nlohmann::ordered_json j;
    j["version"] = PracticeRecord::kVersion;
    j["kind"] = "practice";
    if (r.stage >= 0) j["stage"] = r.stage;
    if (r.taken_over_at >= 0) j["taken_over_at"] = r.taken_over_at;
    j["quarters"] = r.quarters;
    if (r.left_at >= 0) j["left_at"] = r.left_at;
    j["summary"] = r.summary;
    return j.dump(2) + "\n";
}

bool ParsePracticeRecord(const std::string& text, PracticeRecord* r) {
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object() || j.value("kind", nlohmann::json()) != "practice") return false;
    const auto version = j.find("version");
    if (version == j.end() || !version->is_number_integer() || version->get<int64_t>() < 1) return false;
    PracticeRecord out;
    auto whole = [&](const char* key, int64_t low, int64_t high, int64_t fallback) {
        const auto it = j.find(key);
        if (it == j.end() || !it->is_number_integer()) return fallback;
        const int64_t v = it->get<int64_t>();
        return v >= low && v <= high ? v : fallback;
    };
    out.stage = int32_t(whole("stage", 0, 2, -1));
    out.taken_over_at = whole("taken_over_at", 0, INT32_MAX, -1);
    out.quarters = int(whole("quarters", 2, 4, 4));
    out.left_at = whole("left_at", 0, INT32_MAX, -1);
    const auto summary = j.find("summary");
    if (summary != j.end() && summary->is_string()) out.summary = summary->get<std::string>();
    *r = out;
    return true;
}

std::string PracticeRecordPath(const std::string& replay_path) {
    const size_t dot = replay_path.rfind(".qv");
    const bool ends = dot != std::string::npos && dot + 3 == replay_path.size();
    return (ends ? replay_path.substr(0, dot) : replay_path) + ".json";
}

bool ReadPracticeRecord(const std::string& replay_path, PracticeRecord* r) {
    std::string text;
    if (ReadPlayerFile(PracticeRecordPath(replay_path), kRecordCap, &text) != ReadResult::kRead) return false;
    return ParsePracticeRecord(text, r);
}

bool KeepPracticeRun(const PracticeRecord& r, std::string* kept_path) {
    // Named by the run's start, a second on while that name is taken.
    char name[20];
    snprintf(name, sizeof name, "%s", g_record.name);
    auto path_of = [&] { return SavePath(std::string("practice/r") + name + ".qv"); };
    for (int tries = 0;
         tries < 1000 && (PlayerFileExists(path_of()) || PlayerFileExists(PracticeRecordPath(path_of()))); ++tries)
        NextSecondName(name);
    const std::string path = path_of();
    BeginRecordingPath(path);
    if (!WriteReplay()) return false;
    if (WritePlayerFile(PracticeRecordPath(path), FormatPracticeRecord(r)) == WriteResult::kFailed) return false;
    if (kept_path) *kept_path = path;
    return true;
}

}  // namespace records
