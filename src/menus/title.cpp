// The title screen with its blinking prompt and six-item menu, and the two
// help pages shown before every game.
#include "core/core.h"
#include "core/pictures.h"
#include "core/sounds.h"
#include "engine/engine.h"
#include "media/media.h"
#include "menus/menus.h"
#include "records/records.h"

namespace menus {

// Up and Down are applied first, then the wrap, then Z and X, so the caller gets an index already
// in range along with the result. Z is tested before X: when both are pressed on one step, the
// menu confirms.
int RunMenuCursor(MenuCursor& menu) {
    if (records::Pressed(records::kUp)) {
        menu.index--;
        engine::PlaySelect();
    }
    if (records::Pressed(records::kDown)) {
        menu.index++;
        engine::PlaySelect();
    }
    // With a count of six, Up from 0 gives -1 and wraps to 5, and Down from 5 gives 6 and wraps to
    // 0.
    if (menu.index < 0) menu.index = menu.count - 1;
    if (menu.index >= menu.count) menu.index = 0;
    if (records::Pressed(records::kZ)) {
        engine::PlayOk();
        return kMenuConfirm;
    }
    if (records::Pressed(records::kX)) {
        engine::PlayCancel();
        return kMenuCancel;
    }
    return kMenuNothing;
}

namespace {

constexpr int kPromptIdleFrames = 660;
constexpr int kMenuIdleFrames = 330;

struct TitleImages {
    int back = -1, sheet = -1, prompt = -1, panel = -1, cursor = -1;
    void Load() {
        media::SetColorKey(255, 0, 255);
        back = core::LoadSheet(core::sheets::kTitlePicture);
        sheet = core::LoadSheet(core::sheets::kTitleMenu);
        // The three cuts take their pixels from sheet, so it has to be loaded before them.
        prompt = core::Cut(core::sheets::kTitlePrompt, sheet);
        panel = core::Cut(core::sheets::kTitlePanel, sheet);
        cursor = core::Cut(core::sheets::kTitleCursor, sheet);
    }
    void Release() {
        // Each handle is reset after deletion, so a second call passes kNone instead of a handle
        // already deleted.
        for (int* h : {&back, &sheet, &prompt, &panel, &cursor}) {
            media::DeleteImage(*h);
            *h = media::kNone;
        }
    }
};

// Tint 0 draws the picture black and 255 draws it unchanged. Full brightness is restored at the
// end, or whatever is drawn next would be dimmed as well.
void Background(const TitleImages& im, int tint) {
    media::SetBrightness(tint, tint, tint);
    media::SetBlend(media::BlendMode(), 255);
    media::DrawImage(0, 0, im.back);
    media::SetBrightness(255, 255, 255);
}

void MenuBox(int x1, int y1, int x2, int y2) {
    media::SetBrightness(255, 255, 255);
    // 150 of 255 lets the background show through; the return to 255 below keeps the panel and
    // cursor opaque.
    media::SetBlend(media::BlendMode(), 150);
    media::DrawBox(x1, y1, x2, y2, media::Rgb(0, 0, 0));
    media::SetBlend(media::BlendMode(), 255);
}

// The box animation that opens (or, run backwards, closes) the menu; false
// when a leave request cut it short.
bool AnimateBox(const TitleImages& im, bool opening) {
    // Phases 0 to 4 widen a thin bar and 5 to 9 grow it in height: phase 5 spans y 238 to 242,
    // phase 9 spans 150 to 330. One further phase would give 128 to 352, the box RunMenu draws, so
    // opening and closing join it without a jump.
    for (int k = 0; k < 10; ++k) {
        if (engine::FrameStep()) return false;
        Background(im, 255);
        int phase = opening ? k : 9 - k;
        if (phase < 5)
            MenuBox(320 - 29 * phase, 238, 320 + 29 * phase, 242);
        else
            MenuBox(175, 238 - 22 * (phase - 5), 465, 242 + 22 * (phase - 5));
    }
    return true;
}

// Returns the chosen index, kTitleNothing on cancel or time-out, or -1 when a
// leave request is pending.
int RunMenu(const TitleImages& im) {
    MenuCursor menu{0, core::sheets::kTitleRows};
    int idle = 0;
    for (;;) {
        if (engine::FrameStep()) return -1;
        Background(im, 255);
        MenuBox(175, 128, 465, 352);
        media::DrawImage(245, 130, im.panel);
        // Runs before the cursor is drawn, so a move shows on the same frame.
        int r = RunMenuCursor(menu);
        media::DrawImage(215, float(142 + core::sheets::kTitleRowStep * menu.index), im.cursor);
        if (r == kMenuConfirm) return core::sheets::kTitleRowItem[menu.index];
        if (r == kMenuCancel) return kTitleNothing;
        // Moving the cursor does not restart this count: the menu gives up on its 330th frame
        // unless Z or X is pressed by then.
        if (++idle >= kMenuIdleFrames) return kTitleNothing;
    }
}

}  // namespace

int TitleScreen() {
    engine::SceneScope scene("title");
    TitleImages im;
    im.Load();
    // The hook's lambda refers to im, so im must be declared first and thus outlive it.
    engine::ExitHook hook([&] { im.Release(); });
    engine::PlayMusic(core::sounds::kTitleMusic);
    auto leave = [&](int result) {
        im.Release();
        return result;
    };
    // Tint climbs from 0 to 238 in steps of 17; the prompt loop's first frame supplies the full
    // 255.
    for (int i = 0; i < 15; ++i) {
        if (engine::FrameStep()) return leave(kTitleNothing);
        Background(im, 17 * i);
    }
    for (;;) {
        int idle = 0;
        for (;;) {
            if (engine::FrameStep()) return leave(kTitleNothing);
            Background(im, 255);
            // Shown while the counter is 0 to 9, hidden for 10 to 19, and so on.
            if ((engine::g_frame.counter / 10) % 2 == 0) media::DrawImage(80, 400, im.prompt);
            if (records::Pressed(records::kZ)) break;
            if (++idle >= kPromptIdleFrames) return leave(kTitleDemo);
        }
        engine::PlayOk();
        if (!AnimateBox(im, true)) return leave(kTitleNothing);
        int choice = RunMenu(im);
        // Tested apart from kTitleNothing: a leave request ends the screen, while a cancel or
        // time-out closes the box and returns to the prompt with a new idle count.
        if (choice < 0) return leave(kTitleNothing);
        if (!AnimateBox(im, false)) return leave(kTitleNothing);
        if (choice == kTitleNothing) continue;
        engine::FadeOutMusic();
        for (int n = 14; n >= 0; --n) {
            if (engine::FrameStep()) return leave(kTitleNothing);
            Background(im, 17 * n);
        }
        return leave(choice);
    }
}

void HelpPages() {
    engine::SceneScope scene("help");
    media::SetColorKey(255, 0, 255);
    int purpose = core::LoadSheet(core::sheets::kPurposePage);
    int howto = core::LoadSheet(core::sheets::kHowToPage);
    auto release = [&] {
        for (int* h : {&purpose, &howto}) {
            media::DeleteImage(*h);
            *h = media::kNone;
        }
    };
    engine::ExitHook hook(release);
    auto draw = [](int image, int tint, int alpha) {
        media::SetBrightness(tint, tint, tint);
        media::SetBlend(media::BlendMode(), alpha);
        media::DrawImage(0, 0, image);
    };
    auto any_pressed = [] { return records::Pressed(records::kZ) || records::Pressed(records::kX); };
    auto run = [&]() {
        for (int i = 0; i < 10; ++i) {
            if (engine::FrameStep()) return;
            draw(howto, int(i * 25.5f), 255);
        }
        for (;;) {
            if (engine::FrameStep()) return;
            draw(howto, 255, 255);
            if (any_pressed()) break;
        }
        engine::PlayOk();
        // A cross-fade whose two alphas add up to 255: at j = 5, howto is drawn at 128 and purpose
        // over it at 127.
        for (int j = 0; j < 10; ++j) {
            if (engine::FrameStep()) return;
            int c = int(j * 25.5f);
            draw(howto, 255, 255 - c);
            draw(purpose, 255, c);
        }
        for (;;) {
            if (engine::FrameStep()) return;
            draw(purpose, 255, 255);
            if (any_pressed()) break;
        }
        engine::PlayOk();
        for (int n = 9; n >= 0; --n) {
            if (engine::FrameStep()) return;
            draw(purpose, int(n * 25.5f), 255);
        }
    };
    // A leave request only returns from the lambda, so brightness, blend and both images are still
    // put back below.
    run();
    media::SetBrightness(255, 255, 255);
    media::SetBlend(media::BlendMode(), 255);
    release();
}

}  // namespace menus
