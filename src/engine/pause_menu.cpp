#include "engine/pause_menu.h"

#include "core/core.h"
#include "core/pictures.h"
#include "engine/frame_step.h"
#include "engine/report.h"
#include "engine/system.h"
#include "media/media.h"
#include "records/records.h"

namespace engine {

namespace {

enum PauseItem { kContinue = 0, kToTitle = 1, kQuit = 2 };

}  // namespace

bool PauseMenu() {
    records::Input& in = records::g_input;
    if (in.paused) return false;
    in.paused = true;
    SceneScope scene("pause");
    media::SetColorKey(255, 0, 255);
    int sheet = core::LoadSheet(core::sheets::kPause);
    int heading = core::Cut(core::sheets::kPauseHeading, sheet);
    int items = core::Cut(core::sheets::kPauseItems, sheet);
    int cursor_img = core::Cut(core::sheets::kPauseCursor, sheet);
    auto release = [&] {
        for (int* h : {&sheet, &heading, &items, &cursor_img}) {
            media::DeleteImage(*h);
            *h = media::kNone;
        }
    };
    ExitHook hook(release);
    PlayOk();
    int cursor = kContinue;
    for (;;) {
        // Neither leave request can be raised while the menu is open.
        FrameStep();
        media::SetBrightness(255, 255, 255);
        media::SetBlend(media::BlendMode(), 255);
        media::DrawImage(0, 0, g_system.backdrop);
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
    release();
    in.paused = false;
    if (cursor == kToTitle) g_system.return_to_title = true;
    return cursor == kQuit;
}

}  // namespace engine
