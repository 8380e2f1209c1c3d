/*
 * Runs the pause menu as a nested loop inside the scene that called it, until Z or X closes it.
 * Each pass steps one frame, redraws the backdrop and the items, and then applies the keys. A
 * return to the title is passed on through g_shell.return_to_title, while quitting is the true
 * return value.
 */
#include "app/pause_menu.h"

#include "app/automation.h"
#include "app/frame_step.h"
#include "app/shell.h"
#include "media/media.h"
#include "records/input.h"

namespace app {

namespace {

// The values are also the row numbers of the cursor, from top to bottom.
enum PauseItem { kContinue = 0, kToTitle = 1, kQuit = 2 };

}  // namespace

bool PauseMenu() {
    records::Input& in = records::g_input;
    // Refuses a second menu while one is open.
    if (in.paused) return false;
    in.paused = true;
    SceneScope scene("pause");
    media::SetColorKey(255, 0, 255);
    int sheet = media::LoadImage("data/res/pause/pause.png");
    int heading = media::SubImage(0, 0, 389, 57, sheet);
    int items = media::SubImage(0, 60, 230, 160, sheet);
    int cursor_img = media::SubImage(0, 240, 30, 33, sheet);
    PlayOk();
    int cursor = kContinue;
    for (;;) {
        // Neither leave request can be raised while the menu is open.
        FrameStep();
        media::SetBrightness(255, 255, 255);
        media::SetBlend(media::BlendMode(), 255);
        media::DrawImage(0, 0, g_shell.backdrop);
        media::DrawImage(125.5f, 90, heading);
        media::DrawImage(278, 245, items);
        if (records::Pressed(records::kUp)) {
            PlaySelect();
            cursor--;
        }
        if (records::Pressed(records::kDown)) {
            PlaySelect();
            cursor++;
        }
        // Wraps at both ends before the cursor is drawn: up from row 0 gives -1, which becomes row
        // 2, drawn at y = 249 + 58 * 2 = 365.
        if (cursor < 0) cursor = kQuit;
        if (cursor > kQuit) cursor = kContinue;
        media::DrawImage(232, float(249 + 58 * cursor), cursor_img);
        if (records::Pressed(records::kZ)) {
            PlayOk();
            break;
        }
        if (records::Pressed(records::kX)) {
            // X always means continue.
            PlayCancel();
            cursor = kContinue;
            break;
        }
    }
    media::DeleteImage(sheet);
    media::DeleteImage(heading);
    media::DeleteImage(items);
    media::DeleteImage(cursor_img);
    in.paused = false;
    if (cursor == kToTitle) g_shell.return_to_title = true;
    return cursor == kQuit;
}

}  // namespace app
