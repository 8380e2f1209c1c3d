// The player's settings: what the game's rules leave to the player's taste,
// in a text file of our own beside (never instead of) the configuration file.
//
// `settings` in the config folder (records::ConfigFolder), JSON:
//   {"version": 1, "music_volume": 0-10, "effect_volume": 0-10,
//    "keys": {"down": NAME, "left": NAME, "right": NAME, "up": NAME, "z": NAME, "x": NAME},
//    "fullscreen": true|false, "scaling": "fill"|"whole", "pause_on_focus_loss": true|false,
//    "practice_speed": 2-4 (quarters of the speed), "practice_retry": true|false}
// A key NAME names a key by its place on the keyboard, as on a US layout
// ("W", "Space", "Left Shift"); "" keeps the button's own key (at its place
// and wherever the layout prints its letter).
//
// Every setting is one row of kSettingRows: its file key, default, range and
// how it is read and written. The file, the settings screen (its lines, in
// the table's order, kSettingsScreenLines), the picture generator (their
// words, from assets/texts.txt by the rows' keys) and the tests walk the table.
//
// Read leniently: a missing file means the defaults; an unknown entry or a bad
// value is named in one warning line and takes its default. A file whose
// version is not a whole number from 1 to kVersion (a newer game's, or
// nonsense) is read for what this one knows and never written over. A file
// that cannot be read whole is kept: the defaults serve this run, and the
// first save moves the file aside to "<file>.unreadable" before writing.
#pragma once

#include <array>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "media/media.h"
#include "records/input.h"

namespace records {

// Format upgrades, one step per version, in order: step k turns a file of
// version k + 1 into one of version k + 2. Only ever append: a file of any
// older version goes through every later step.
using SettingsUpgrade = void (*)(nlohmann::json&);
inline constexpr std::array<SettingsUpgrade, 0> kSettingsUpgrades = {};

struct Settings {
    int music_volume;  // 0 (silent) ... 10 (as the game sets it)
    int effect_volume;
    std::string keys[kButtonCount];  // by Button: key names, "" for the button's own
    bool fullscreen;                 // at start
    bool whole_multiples;
    bool pause_on_focus_loss;
    bool input_display;     // the buttons held, as lamps, over a game being played
    int practice_quarters;  // practice plays at 2/4, 3/4 or 4/4 of the speed
    bool practice_retry;    // a practice stage starts again by itself when a life is lost

    static constexpr int kVersion = 1 + int(kSettingsUpgrades.size());
    Settings();  // every row's default
    bool operator==(const Settings&) const = default;
};

// The keys the game keeps for itself: the pause menu and the screenshot.
// (Alt+Enter is a combination: Alt and Enter alone are free.)
inline constexpr const char* kReservedKeys[] = {"Escape", "F12"};
bool IsReservedKey(int raw_key);

// One setting. The reader takes the file's value into the settings (false
// with `why`, the range in words, when it cannot); the writer gives the JSON
// text of the setting's value; the reset sets the default.
struct SettingRow {
    const char* key;
    int Settings::*number = nullptr;  // a whole number from `low` to `high`
    bool Settings::*flag = nullptr;   // a switch, written as `no` / `yes`
    int fallback = 0;                 // the default (a switch: 0 or 1)
    int low = 0, high = 0;
    const char* no = "false";
    const char* yes = "true";
    bool (*read)(const SettingRow&, const nlohmann::json&, Settings*, std::vector<std::string>* warnings);
    std::string (*write)(const SettingRow&, const Settings&);
    void (*reset)(const SettingRow&, Settings*);
};

bool ReadNumber(const SettingRow&, const nlohmann::json&, Settings*, std::vector<std::string>*);
std::string WriteNumber(const SettingRow&, const Settings&);
void ResetNumber(const SettingRow&, Settings*);
bool ReadFlag(const SettingRow&, const nlohmann::json&, Settings*, std::vector<std::string>*);
std::string WriteFlag(const SettingRow&, const Settings&);
void ResetFlag(const SettingRow&, Settings*);
bool ReadKeys(const SettingRow&, const nlohmann::json&, Settings*, std::vector<std::string>*);
std::string WriteKeys(const SettingRow&, const Settings&);
void ResetKeys(const SettingRow&, Settings*);

constexpr SettingRow NumberSetting(const char* key, int Settings::*field, int fallback, int low, int high) {
    return {key, field, nullptr, fallback, low, high, "", "", ReadNumber, WriteNumber, ResetNumber};
}
constexpr SettingRow FlagSetting(const char* key, bool Settings::*field, bool fallback, const char* no,
                                 const char* yes) {
    return {key, nullptr, field, fallback, 0, 1, no, yes, ReadFlag, WriteFlag, ResetFlag};
}
constexpr SettingRow KeysSetting(const char* key) {
    return {key, nullptr, nullptr, 0, 0, 0, "", "", ReadKeys, WriteKeys, ResetKeys};
}

// The settings, in the file's order and the settings screen's.
inline constexpr std::array kSettingRows = {
    NumberSetting("music_volume", &Settings::music_volume, 10, 0, 10),
    NumberSetting("effect_volume", &Settings::effect_volume, 10, 0, 10),
    KeysSetting("keys"),
    FlagSetting("fullscreen", &Settings::fullscreen, true, "false", "true"),
    FlagSetting("scaling", &Settings::whole_multiples, false, "\"fill\"", "\"whole\""),
    FlagSetting("pause_on_focus_loss", &Settings::pause_on_focus_loss, true, "false", "true"),
    FlagSetting("input_display", &Settings::input_display, false, "false", "true"),
    NumberSetting("practice_speed", &Settings::practice_quarters, 4, 2, 4),
    FlagSetting("practice_retry", &Settings::practice_retry, false, "false", "true"),
};

// The settings screen's lines, made from the table: a number (a bar of its
// steps) or a switch (two words) on one line, the keys on one line per
// button; then the pad's buttons and the way back. Each line's label is the texts entry
// "settings.<key>" ("settings.keys.<button>", "settings.back"), a switch's
// words "settings.<key>.no" and "settings.<key>.yes", in the picture's word
// column two by two in the table's order, "default keys" after them.
struct SettingsScreenLine {
    const char* key;     // the setting's file key; "pad" (the pad's buttons) or "back" for the way back
    const char* button;  // a key's line: the button's file name; otherwise nullptr
    int row;             // in kSettingRows; -1 for the pad's buttons and the way back
    int button_index;    // a key's line: the Button; otherwise -1
    int word;            // a switch's line: its first word (no; yes follows); otherwise -1
};
constexpr int SettingsLinesOf(const SettingRow& r) { return r.number || r.flag ? 1 : kButtonCount; }
inline constexpr int kSettingsScreenLineCount = [] {
    int n = 2;  // the pad's buttons and the way back
    for (const SettingRow& r : kSettingRows) n += SettingsLinesOf(r);
    return n;
}();
inline constexpr auto kSettingsScreenLines = [] {
    std::array<SettingsScreenLine, kSettingsScreenLineCount> lines{};
    int at = 0, words = 0;
    for (int row = 0; row < int(kSettingRows.size()); ++row) {
        const SettingRow& r = kSettingRows[size_t(row)];
        for (int b = 0; b < SettingsLinesOf(r); ++b) {
            const bool keys = !r.number && !r.flag;
            lines[size_t(at++)] = {r.key, keys ? kButtons[b].file_name : nullptr, row, keys ? b : -1,
                                   r.flag ? words : -1};
        }
        if (r.flag) words += 2;
    }
    // The pad's buttons for Z and X: the configuration's, asked as the
    // configuration screen asks them (no setting of the file).
    lines[size_t(at++)] = {"pad", nullptr, -1, -1, -1};
    lines[size_t(at)] = {"back", nullptr, -1, -1, -1};
    return lines;
}();
// The word column's entries: every switch's two, then "default keys".
inline constexpr int kSettingsWordCount = [] {
    int n = 1;
    for (const SettingRow& r : kSettingRows) n += r.flag ? 2 : 0;
    return n;
}();
// The texts entry of a line's label.
inline std::string SettingsLabelText(const SettingsScreenLine& line) {
    return std::string("settings.") + line.key + (line.button ? std::string(".") + line.button : std::string());
}

// What a settings file was, as read.
enum class SettingsFile {
    kWritable,    // missing, or read: saved over when the settings change
    kReadOnly,    // an unknown version, or not a regular file: never written
    kUnreadable,  // cannot be read whole: moved aside at the first save
};

// Parses a settings file's text; each problem adds one line to `warnings`.
Settings ParseSettings(const std::string& text, std::vector<std::string>* warnings, SettingsFile* file);
std::string FormatSettings(const Settings& s);

// What the settings screen says about its file.
enum class SettingsNotice { kNone, kReadOnly, kUnreadable, kMovedAside, kNotSaved };

// The settings in force, and the file they came from and go back to.
struct SettingsState {
    Settings settings;
    Settings loaded;   // as read: an unreadable file is moved aside only for a change
    std::string path;  // empty: none (headless runs without --settings)
    SettingsFile file = SettingsFile::kWritable;
    SettingsNotice notice = SettingsNotice::kNone;
    std::string aside;  // where the unreadable file was moved, once it was
};
extern SettingsState g_settings;

// "settings" in the config folder.
std::string DefaultSettingsPath();
// Where an unreadable settings file is moved: "<file>.unreadable" beside it
// ("<file>.unreadable-2" ... after the highest one already there).
std::string UnreadableSettingsPath(const std::string& path, int n = 1);
// The settings screen's two lines for g_settings.notice, naming the copy of
// an unreadable file by its real name.
std::array<std::string, 2> SettingsNoticeLines();
// Reads `path` into g_settings (warnings on stderr, "lun-tavo: settings: ...").
void LoadSettings(const std::string& path);
// Writes g_settings atomically to its file when they changed since it was
// read or written; false (the notice says why) when they are not on disk: a
// read-only file, an unreadable one left unchanged, a failed write.
bool SaveSettings();
// Hands the volumes, keys and scaling to the platform layer.
void ApplySettings();

}  // namespace records
