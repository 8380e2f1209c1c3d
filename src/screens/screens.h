// The menus and story screens. Each is a function that owns its loop and
// returns when it is done.
#pragma once

namespace screens {

enum TitleResult {
    kTitleGame = 0, kTitleReplays = 1, kTitleConfig = 2, kTitleMusic = 3, kTitleExit = 4,
    kTitleNothing = 6, kTitleDemo = 7,
};

int TitleScreen();
void HelpPages();
void LogoScreen();
void ConfigScreen();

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
