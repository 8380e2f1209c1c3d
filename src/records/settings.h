// The player's settings: what the game's rules leave to the player's taste,
// in a text file of our own beside (never instead of) the configuration file.
//
// `$XDG_CONFIG_HOME/lun-tavo/settings` (default ~/.config/lun-tavo/), JSON:
//   {"version": 1, "music_volume": 0-10, "effect_volume": 0-10,
//    "keys": {"down": NAME, "left": NAME, "right": NAME, "up": NAME, "z": NAME, "x": NAME},
//    "fullscreen": true|false, "scaling": "fill"|"whole", "pause_on_focus_loss": true|false}
// A key NAME names a key by its place on the keyboard, as on a US layout
// ("W", "Space", "Left Shift"); "" keeps the button's own key (at its place
// and wherever the layout prints its letter).
//
// Read leniently: a missing file means the defaults; an unknown entry or a bad
// value is named in one warning line and takes its default; a file of a newer
// version is read for what this one knows and never written over.
#pragma once

#include <string>
#include <vector>

namespace records {

struct Settings {
    static constexpr int kVersion = 1;
    int music_volume = 10;   // 0 (silent) ... 10 (as the game sets it)
    int effect_volume = 10;
    std::string keys[6];     // down, left, right, up, z, x: key names, "" for the button's own
    bool fullscreen = true;  // at start
    bool whole_multiples = false;
    bool pause_on_focus_loss = true;

    bool operator==(const Settings&) const = default;
};

// The names of the six buttons in the file, in the order of Settings::keys.
extern const char* const kSettingsButtonNames[6];

// Parses a settings file's text; each problem adds one line to `warnings`.
// `newer` is set when the file comes from a newer version of the game.
Settings ParseSettings(const std::string& text, std::vector<std::string>* warnings, bool* newer);
std::string FormatSettings(const Settings& s);

// The settings in force, and the file they came from and go back to.
struct SettingsState {
    Settings settings;
    std::string path;      // empty: none (headless runs without --settings)
    bool read_only = false;  // written by a newer version
};
extern SettingsState g_settings;

// $XDG_CONFIG_HOME/lun-tavo/settings, or ~/.config/lun-tavo/settings.
std::string DefaultSettingsPath();
// Reads `path` into g_settings (warnings on stderr, "lun-tavo: settings: ...").
void LoadSettings(const std::string& path);
// Writes g_settings atomically to its file (making its folder); false with a
// warning when it cannot, or when the file is a newer version's.
bool SaveSettings();
// Hands the volumes, keys and scaling to the platform layer.
void ApplySettings();

}  // namespace records
