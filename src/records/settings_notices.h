// What the settings screen says about the settings file (g_settings.notice):
// the texts.txt entry of each SettingsNotice, in its order, two lines each
// ("|" between them), drawn into the settings picture by the generator.
#pragma once

namespace records {

inline constexpr const char* kSettingsNoticeKeys[] = {"", "settings.notice.read_only", "settings.notice.unreadable",
                                                      "settings.notice.moved_aside", "settings.notice.not_saved"};

}  // namespace records
