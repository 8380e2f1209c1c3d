// The menus: the logo, the title with its menu and the help pages, the
// configuration screen, the music room, and the screens around the score
// table (results, replays, the demonstration replay) with the end of every
// game. Each is a function that owns its loop and returns when it is done.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/records.h"

namespace menus {

// What the title hands to the dispatcher, numbered as the rules number it:
// the five menu items in order, then "nothing" (cancelled, timed out or cut
// short: the title again) and the idle title's demonstration request. 5, which
// the rules leave unused, is our practice item (shown above exit on the menu,
// core::sheets::kTitleRowItem); anything unknown is nothing.
enum TitleResult {
    kTitleGame = 0,
    kTitleReplays = 1,
    kTitleConfig = 2,
    kTitleMusic = 3,
    kTitleExit = 4,
    kTitlePractice = 5,
    kTitleNothing = 6,
    kTitleDemo = 7,
};

void LogoScreen();
int TitleScreen();
void HelpPages();
void ConfigScreen();
// The configuration screen's questions alone: the pad buttons for Z and X,
// saved in the configuration as it saves them (the settings screen's row).
void AskPadButtons();
// The player's settings (volumes, keys, screen), from the configuration screen.
void SettingsScreen();
// Where the settings screen sets the label of line `line` of `lines`, the
// last being the way back: its top left. The more lines, the closer they
// stand, so that the chosen one's bar always ends above the notice about the
// settings file, at kSettingsNoticeTop.
struct Place {
    float x, y;
};
constexpr int kSettingsNoticeTop = 398;
Place SettingsLabelPlace(int line, int lines);
void MusicRoom();
// Practice: choose a stage to play alone, the speed and the retry, and play.
void PracticeScreen();
// After a practice run: Z keeps it (in practice/, with its record), X lets it go.
void AskToKeepPractice(const records::PracticeRecord& record);

// The end of every game (the game scene's on_end): settles the score table
// and shows the results screen, unless the game was a replay or was left
// through the pause menu.
void EndOfGame(int32_t score);
// place 0 ... 4 is the row of the entry just made, -1 none.
void ResultsScreen(int place, int32_t score);
void ReplayScreen();
// Plays a replay file in the viewer (a file named on the command line); a
// file that is no replay of this game is a fatal condition (told, status 1).
void WatchReplayFile(const std::string& path);
void DemoReplay();

// The music room's tracks: path and the row of its title strip.
struct Track {
    char path[64] = {};
    int strip = 0;
};
std::vector<Track> ReadTrackList();
// The track shown `offset` rows from the selected one.
int StripRow(int selected, int offset, int count);

// The menu cursor shared by the title menu and the replay screen: Up and Down
// with wrap-around, Z confirms, X cancels.
struct MenuCursor {
    int index = 0;
    int count = 1;
};
enum MenuResult { kMenuNothing = 0, kMenuConfirm = 1, kMenuCancel = 2 };
int RunMenuCursor(MenuCursor& menu);

}  // namespace menus
