// The menus and story screens. Each is a function that owns its loop and
// returns when it is done.
#pragma once

#include <cstdint>
#include <vector>

#include "records/blob_list.h"

namespace screens {

enum TitleResult {
    kTitleGame = 0, kTitleReplays = 1, kTitleConfig = 2, kTitleMusic = 3, kTitleExit = 4,
    kTitleNothing = 6, kTitleDemo = 7,
};

int TitleScreen();
void HelpPages();
void LogoScreen();
void ConfigScreen();
void NovelScene();
void Ending();
void MusicRoom();

// The story script's commands into `commands` ('b' + 32-byte path, or 'm' +
// int32 line); returns the count of text lines it declares.
int32_t ReadNovelScript(records::BlobList& commands);

// The staff roll's timing; values missing from the file are 0.
struct RollTiming { int32_t hold = 0, duration = 0, rows = 0; };
RollTiming ReadRollTiming();
// How far the roll has moved on roll frame j.
float RollOffset(const RollTiming& r, int32_t j);

// The music room's tracks: path and the row of its title strip.
struct Track { char path[64] = {}; int strip = 0; };
std::vector<Track> ReadTrackList();
// The track shown `offset` rows from the selected one.
int StripRow(int selected, int offset, int count);

// The menu cursor shared by every menu screen: Up and Down with wrap-around,
// Z confirms, X cancels.
struct MenuCursor {
    int index = 0;
    int count = 1;
};
extern MenuCursor g_menu;
enum MenuResult { kMenuNothing = 0, kMenuConfirm = 1, kMenuCancel = 2 };
int RunMenuCursor();

}  // namespace screens
