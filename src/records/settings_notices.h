// What the settings screen says about the settings file (g_settings.notice),
// two lines each, in the order of SettingsNotice. The words are texts.txt's
// settings.notice.* entries ("|" between the lines); a test holds them equal.
#pragma once

namespace records {

inline constexpr const char* kSettingsNoticeKeys[] = {"", "read_only", "unreadable", "moved_aside", "not_saved"};
inline constexpr const char* kSettingsNotices[][2] = {
    {"", ""},
    {"These settings are kept for this run only:", "the file is from another version of the game."},
    {"The settings file could not be read. It is kept:", "a change moves it aside to settings.unreadable."},
    {"The unreadable settings file is kept", "as settings.unreadable beside the new one."},
    {"These settings could not be saved:", "they last for this run only. X leaves."},
};

}  // namespace records
