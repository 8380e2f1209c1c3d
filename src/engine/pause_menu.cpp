#include "engine/pause_menu.h"

#include <algorithm>
#include <iterator>

#include "core/core.h"
#include "core/pictures.h"
#include "engine/frame_step.h"
#include "engine/music.h"
#include "engine/report.h"
#include "engine/system.h"
#include "media/media.h"
#include "records/records.h"

namespace engine {

namespace {

enum PauseItem { kContinue = 0, kToTitle = 1, kQuit = 2 };

struct PausePictures {
    int sheet = media::kNone, heading = media::kNone, items = media::kNone, cursor = media::kNone;

    void Load() {
        media::SetColorKey(255, 0, 255);
        sheet = core::LoadSheet(core::sheets::kPause);
        heading = core::Cut(core::sheets::kPauseHeading, sheet);
        items = core::Cut(core::sheets::kPauseItems, sheet);
        cursor = core::Cut(core::sheets::kPauseCursor, sheet);
    }
    void Release() {
        for (int* h : {&sheet, &heading, &items, &cursor}) {
            media::DeleteImage(*h);
            *h = media::kNone;
        }
    }
};

// The menu's frames until Z picks an item or X (or the pad's pause button)
// continues.
int Choose(const PausePictures& pictures) {
    int cursor = kContinue;
    for (;;) {
        // Neither leave request can be raised while the menu is open.
        FrameStep();
        media::SetBrightness(255, 255, 255);
        media::SetBlend(media::BlendMode(), 255);
        media::DrawImage(0, 0, g_system.backdrop);
        media::DrawImage(125.5f, 90, pictures.heading);
        media::DrawImage(278, 245, pictures.items);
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
        media::DrawImage(232, float(249 + 58 * cursor), pictures.cursor);
        if (records::Pressed(records::kZ)) {
            PlayOk();
            return cursor;
        }
        if (records::Pressed(records::kX) || records::PadPressed(records::kPadPause)) {
            // X always means continue, and so does the pad's pause button.
            PlayCancel();
            return kContinue;
        }
    }
}

}  // namespace

bool PauseMenu() {
    records::Input& in = records::g_input;
    if (in.paused) return false;
    in.paused = true;
    // The menu's own frames read live keys into the press states. The game
    // underneath must find them as it left them: a replay never sees the
    // menu, so a key still held when the menu closes has to count the same
    // (held or newly pressed) in the game and in its replay.
    uint8_t press_before[records::kButtonCount];
    std::copy(std::begin(in.press), std::end(in.press), press_before);
    // The scene's sounds stand still with it; only the music plays on. (The
    // ending lasts as long as its tune: a tune that ran on through the menu
    // would end the game sooner than its replay.)
    media::HoldSounds(g_music.handle);
    SceneScope scene("pause");
    PausePictures pictures;
    pictures.Load();
    ExitHook hook([&pictures] { pictures.Release(); });
    PlayOk();
    const int cursor = Choose(pictures);
    pictures.Release();
    std::copy(std::begin(press_before), std::end(press_before), in.press);
    media::ReleaseSounds();
    in.paused = false;
    if (cursor == kToTitle) g_system.return_to_title = true;
    return cursor == kQuit;
}

}  // namespace engine
