// What the settings screen says about the settings file (g_settings.notice),
// two lines each, in the order of SettingsNotice. They are written here, and
// not in assets/texts.txt with the pictures' words, because the screen sets
// them at run time in the glyphs of key names: a notice names the settings
// file's unreadable copy as it is called (SettingsNoticeLines).
#pragma once

namespace records {

inline constexpr const char* kSettingsNotices[][2] = {
    {"", ""},
    {"These settings are kept for this run only:", "the file is from another version of the game."},
    {"The settings file could not be read. It is kept:", "a change moves it aside to settings.unreadable."},
    {"The unreadable settings file is kept", "as settings.unreadable beside the new one."},
    {"These settings could not be saved:", "they last for this run only. X leaves."},
};

}  // namespace records
