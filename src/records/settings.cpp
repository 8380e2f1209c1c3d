#include "records/settings.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "core/core.h"
#include "records/player_files.h"
#include "records/settings_notices.h"

namespace records {

SettingsState g_settings;

namespace {

using nlohmann::json;

// The most a settings file is read: a real one is a few hundred bytes.
constexpr size_t kSettingsCap = 64 * 1024;

// A value named for a warning by its kind, never printed whole: a table
// nested thousands deep or a value of megabytes stays one short line.
std::string Describe(const json& v) {
    switch (v.type()) {
        case json::value_t::object: return "a table";
        case json::value_t::array: return "a list";
        case json::value_t::string: return "text " + Quoted(v.get_ref<const std::string&>(), 32);
        case json::value_t::boolean: return v.get<bool>() ? "true" : "false";
        case json::value_t::null: return "null";
        case json::value_t::discarded: return "nothing";
        default: return "the number " + v.dump();  // a number prints short
    }
}

// JSON text of a switch's value, or "" for anything but a switch's kind.
std::string Scalar(const json& v) { return v.is_boolean() || v.is_string() ? v.dump() : std::string(); }

// 0 when the name names no key.
int KeyOf(const std::string& name) { return name.empty() ? 0 : media::RawKeyFromName(name); }

}  // namespace

Settings::Settings() {
    for (const SettingRow& row : kSettingRows) row.reset(row, this);
}

bool IsReservedKey(int raw_key) {
    for (const char* kept : kReservedKeys)
        if (raw_key && raw_key == media::RawKeyFromName(kept)) return true;
    return false;
}

bool ReadNumber(const SettingRow& row, const json& v, Settings* s, std::vector<std::string>* warnings) {
    const bool whole = v.is_number_integer() && !(v.is_number_unsigned() && v.get<uint64_t>() > INT64_MAX);
    if (whole && v.get<int64_t>() >= row.low && v.get<int64_t>() <= row.high) {
        s->*row.number = int(v.get<int64_t>());
        return true;
    }
    warnings->push_back(std::string("bad value for ") + row.key + " (" + Describe(v) + "; " + std::to_string(row.low) +
                        " to " + std::to_string(row.high) + "); " + std::to_string(row.fallback) + " used");
    return false;
}

std::string WriteNumber(const SettingRow& row, const Settings& s) { return std::to_string(s.*row.number); }
void ResetNumber(const SettingRow& row, Settings* s) { s->*row.number = row.fallback; }

bool ReadFlag(const SettingRow& row, const json& v, Settings* s, std::vector<std::string>* warnings) {
    const std::string text = Scalar(v);
    if (!text.empty() && (text == row.no || text == row.yes)) {
        s->*row.flag = text == row.yes;
        return true;
    }
    warnings->push_back(std::string("bad value for ") + row.key + " (" + Describe(v) + "; " + row.no + " or " +
                        row.yes + "); " + (row.fallback ? row.yes : row.no) + " used");
    return false;
}

std::string WriteFlag(const SettingRow& row, const Settings& s) { return s.*row.flag ? row.yes : row.no; }
void ResetFlag(const SettingRow& row, Settings* s) { s->*row.flag = row.fallback != 0; }

namespace {

// Why button `b` may not have the key named `name` given the keys chosen
// before it, or "" when it may.
std::string KeyRefusal(const Settings& s, int b, const std::string& name) {
    const int key = KeyOf(name);
    if (!key) return "no such key";
    if (IsReservedKey(key)) return "a key the game keeps";
    for (int c = 0; c < b; ++c)
        if (KeyOf(s.keys[c]) == key) return std::string("already the key for ") + kButtons[c].file_name;
    return "";
}

// A chosen key at the own place of a button that keeps its own key would
// answer to two buttons; the screen refuses it, so the file does too. Each
// refusal gives a button back its own place, which may refuse another.
void RefuseOwnPlaces(Settings* s, std::vector<std::string>* warnings) {
    for (bool changed = true; changed;) {
        changed = false;
        for (int b = 0; b < kButtonCount; ++b)
            for (int c = 0; c < kButtonCount && !s->keys[b].empty(); ++c) {
                if (c == b || !s->keys[c].empty() || KeyOf(s->keys[b]) != KeyOf(kButtons[c].place)) continue;
                warnings->push_back(std::string("bad key for ") + kButtons[b].file_name + " (" +
                                    Quoted(s->keys[b], 32) + ": the key of " + kButtons[c].file_name +
                                    "); the button's own key used");
                s->keys[b].clear();
                changed = true;
            }
    }
}

}  // namespace

bool ReadKeys(const SettingRow& row, const json& v, Settings* s, std::vector<std::string>* warnings) {
    if (!v.is_object()) {
        warnings->push_back(std::string("bad value for ") + row.key + " (" + Describe(v) +
                            "; a table of key names); the buttons' own keys used");
        return false;
    }
    for (auto it = v.begin(); it != v.end(); ++it) {
        bool known = false;
        for (const ButtonRow& b : kButtons) known = known || it.key() == b.file_name;
        if (!known) warnings->push_back("unknown button " + Quoted(it.key()) + " in keys; ignored");
    }
    // In the buttons' order, so that of two buttons given one key the first keeps it.
    for (int b = 0; b < kButtonCount; ++b) {
        if (!v.contains(kButtons[b].file_name)) continue;
        const json& value = v[kButtons[b].file_name];
        const std::string name = value.is_string() ? value.get<std::string>() : std::string();
        if (value.is_string() && name.empty()) continue;
        const std::string why = value.is_string() ? KeyRefusal(*s, b, name) : "not a key name";
        if (why.empty())
            s->keys[b] = media::RawKeyName(KeyOf(name));
        else
            warnings->push_back(std::string("bad key for ") + kButtons[b].file_name + " (" + Describe(value) + ": " +
                                why + "); the button's own key used");
    }
    RefuseOwnPlaces(s, warnings);
    return true;
}

std::string WriteKeys(const SettingRow&, const Settings& s) {
    std::string out = "{";
    for (int b = 0; b < kButtonCount; ++b)
        out += std::string(b ? ", " : "") + json(kButtons[b].file_name).dump() + ": " + json(s.keys[b]).dump();
    return out + "}";
}

void ResetKeys(const SettingRow&, Settings* s) {
    for (std::string& k : s->keys) k.clear();
}

namespace {

// The file's version, upgraded to this one's; `file` becomes kReadOnly for a
// version that is not a whole number from 1 to Settings::kVersion.
void ReadVersion(json& j, std::vector<std::string>* warnings, SettingsFile* file) {
    if (!j.contains("version")) {
        warnings->push_back("no format version; read as version 1");
        j["version"] = 1;
    }
    const json& v = j["version"];
    const double whole = v.is_number() ? v.get<double>() : 0;
    const bool known = v.is_number() && whole >= 1 && whole <= Settings::kVersion && std::floor(whole) == whole;
    if (!known) {
        *file = SettingsFile::kReadOnly;
        const bool newer = v.is_number_integer() && whole > Settings::kVersion;
        warnings->push_back(std::string(newer ? "written by a newer version" : "a version this game does not know") +
                            " (" + Describe(v) + "); read for what this one knows and left as it is");
        return;
    }
    for (int step = int(whole) - 1; step < int(kSettingsUpgrades.size()); ++step) kSettingsUpgrades[size_t(step)](j);
}

}  // namespace

Settings ParseSettings(const std::string& text, std::vector<std::string>* warnings, SettingsFile* file) {
    Settings s;
    *file = SettingsFile::kWritable;
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        *file = SettingsFile::kUnreadable;
        warnings->push_back("cannot be read (not a settings file); the defaults used for this run, the file kept");
        return s;
    }
    ReadVersion(j, warnings, file);
    for (const SettingRow& row : kSettingRows)
        if (j.contains(row.key)) row.read(row, j[row.key], &s, warnings);
    if (*file == SettingsFile::kReadOnly) return s;  // a newer game's entries are its own
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = it.key() == "version";
        for (const SettingRow& row : kSettingRows) known = known || it.key() == row.key;
        if (!known) warnings->push_back("unknown entry " + Quoted(it.key()) + "; ignored");
    }
    return s;
}

std::string FormatSettings(const Settings& s) {
    // Written in the table's order, the version first, for a reader of the file.
    std::string out = "{\n  \"version\": " + std::to_string(Settings::kVersion);
    for (const SettingRow& row : kSettingRows) out += ",\n  " + json(row.key).dump() + ": " + row.write(row, s);
    return out + "\n}\n";
}

std::string DefaultSettingsPath() { return ConfigFolder() + "/settings"; }

std::string UnreadableSettingsPath(const std::string& path, int n) {
    return path + ".unreadable" + (n > 1 ? "-" + std::to_string(n) : std::string());
}

namespace {

// The copy's number after the highest one in the folder (1 when none is
// there): however many copies earlier starts kept, the next has a name.
int NextAsideNumber(const std::string& path) {
    const std::string first = NameOf(UnreadableSettingsPath(path, 1));
    DIR* d = opendir(FolderOf(path).c_str());
    if (!d) return 1;
    long highest = 0;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == first) highest = std::max(highest, 1L);
        if (name.size() <= first.size() + 1 || name.compare(0, first.size() + 1, first + "-") != 0) continue;
        long n = 0;
        const char *at = name.data() + first.size() + 1, *end = name.data() + name.size();
        const auto r = std::from_chars(at, end, n);
        if (r.ec == std::errc() && r.ptr == end && n > 0 && n < INT_MAX - 1) highest = std::max(highest, n);
    }
    closedir(d);
    return int(highest + 1);
}

// The name a notice may show for a copy: what the settings screen can letter
// (printable ASCII), cut short.
std::string Shown(const std::string& name) {
    std::string out;
    for (unsigned char c : name) out += c >= 32 && c < 127 ? char(c) : '?';
    return out.size() <= 32 ? out : out.substr(0, 29) + "...";
}

}  // namespace

std::array<std::string, 2> SettingsNoticeLines() {
    const SettingsState& st = g_settings;
    std::array<std::string, 2> lines = {kSettingsNotices[int(st.notice)][0], kSettingsNotices[int(st.notice)][1]};
    // The words name the copy as it is (or will be) called.
    std::string copy;
    if (st.notice == SettingsNotice::kMovedAside) copy = NameOf(st.aside);
    if (st.notice == SettingsNotice::kUnreadable)
        copy = NameOf(UnreadableSettingsPath(st.path, NextAsideNumber(st.path)));
    const std::string word = "settings.unreadable";
    for (std::string& line : lines)
        if (!copy.empty() && line.find(word) != std::string::npos)
            line.replace(line.find(word), word.size(), Shown(copy));
    return lines;
}

void LoadSettings(const std::string& path) {
    g_settings = SettingsState{};
    g_settings.path = path;
    if (path.empty()) return;
    // What a save killed before its rename left, in the game's own folder
    // only: beside a file named on the command line nothing is ours to delete.
    if (path == DefaultSettingsPath())
        RemoveStaleTemporaries(ConfigFolder(), [](const std::string& target) { return target == "settings"; });
    std::string text;
    const ReadResult r = ReadPlayerFile(path, kSettingsCap, &text);
    std::vector<std::string> warnings;
    if (r == ReadResult::kRead) {
        g_settings.settings = ParseSettings(text, &warnings, &g_settings.file);
    } else if (r == ReadResult::kTooLarge) {
        g_settings.file = SettingsFile::kUnreadable;
        warnings.push_back(ReadFailure(r, kSettingsCap) + "; the defaults used for this run, the file kept");
    } else if (r != ReadResult::kMissing) {
        // Not a file of ours to move or replace: left exactly as it is.
        g_settings.file = SettingsFile::kReadOnly;
        warnings.push_back(ReadFailure(r, kSettingsCap) + "; the defaults used for this run, nothing saved");
    }
    g_settings.loaded = g_settings.settings;
    if (g_settings.file == SettingsFile::kReadOnly) g_settings.notice = SettingsNotice::kReadOnly;
    if (g_settings.file == SettingsFile::kUnreadable) g_settings.notice = SettingsNotice::kUnreadable;
    for (const std::string& w : warnings)
        fprintf(stderr, "lun-tavo: settings: %s: %s\n", core::Printable(path).c_str(), w.c_str());
}

namespace {

// Moves the unreadable file aside under a name nothing else has, never
// replacing anything; false when it could not.
bool MoveAside(const std::string& path) {
    // Usually the first name is free; a name taken meanwhile is passed over.
    for (int n = NextAsideNumber(path), tries = 0; tries < 100; ++n, ++tries) {
        const std::string aside = UnreadableSettingsPath(path, n);
        if (MovePlayerFile(path, aside)) {
            g_settings.aside = aside;
            fprintf(stderr, "lun-tavo: settings: %s: the unreadable file is kept as %s\n",
                    core::Printable(path).c_str(), core::Printable(aside).c_str());
            return true;
        }
        if (errno != EEXIST) break;
    }
    fprintf(stderr, "lun-tavo: settings: %s: cannot move the unreadable file aside (%s); not saved\n",
            core::Printable(path).c_str(), strerror(errno));
    return false;
}

}  // namespace

bool SaveSettings() {
    SettingsState& st = g_settings;
    if (st.path.empty() || st.file == SettingsFile::kReadOnly) return false;
    // Unchanged, the file stays as the player left it: an entry this game
    // does not know, or a value it did not take, is not rewritten away.
    if (st.settings == st.loaded) return st.file == SettingsFile::kWritable;
    if (st.file == SettingsFile::kUnreadable) {
        if (!MoveAside(st.path)) {
            st.notice = SettingsNotice::kNotSaved;
            return false;
        }
        st.file = SettingsFile::kWritable;
        st.notice = SettingsNotice::kMovedAside;
    }
    if (WritePlayerFile(st.path, FormatSettings(st.settings)) == WriteResult::kFailed) {
        st.notice = SettingsNotice::kNotSaved;
        return false;
    }
    if (st.notice == SettingsNotice::kNotSaved) st.notice = SettingsNotice::kNone;
    st.loaded = st.settings;
    return true;
}

void ApplySettings() {
    const Settings& s = g_settings.settings;
    media::SetGroupVolume(media::SoundGroup::kMusic, s.music_volume);
    media::SetGroupVolume(media::SoundGroup::kEffects, s.effect_volume);
    for (int b = 0; b < kButtonCount; ++b) media::SetButtonKey(kButtons[b].code, KeyOf(s.keys[b]));
    media::SetWholeMultiples(s.whole_multiples);
}

}  // namespace records
