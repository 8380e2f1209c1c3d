// The window in a browser: the page's canvas. The page lays the canvas out
// (the largest 4:3 rectangle of the browser's window, black around it); each
// frame gives the canvas a backing store of a whole multiple of the picture
// at least as large as that rectangle, filled by nearest neighbour, and the
// browser takes it to its final size with linear filtering: the sharp
// scaling of the desktop's window.
//
// The scenes keep their own loops (ASYNCIFY): each frame step gives the
// browser its turn exactly once, in the pacer's sleep or, when the step is
// late and the pacer does not sleep, right after the frame is shown. SDL's
// own yields (in its swap and its delay) are turned off: with them a step
// would yield twice and every other step would run late.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "media/codec.h"
#include "media/media_sdl.h"
#include "media/media_web.h"

namespace media {

namespace {

bool g_yielded = false;  // the browser had its turn in this frame step

// The page's layout of the picture, in CSS pixels (0 before the page has one),
// and the browser's window.
EM_JS(double, PageWidth, (), { return Module.ltPictureWidth ? Module.ltPictureWidth() : 0; });
EM_JS(double, PageRatio, (), { return window.devicePixelRatio || 1; });
EM_JS(double, PageAreaWidth, (), { return window.innerWidth; });
EM_JS(double, PageAreaHeight, (), { return window.innerHeight; });
// The picture's size on the page: `w` x `h` CSS pixels, or (0) the page's
// own rule, the largest 4:3 rectangle.
EM_JS(void, PageFixPicture, (double w, double h), {
    var s = Module.canvas.style;
    if (w > 0) {
        s.width = w + "px";
        s.height = h + "px";
    } else {
        s.removeProperty("width");
        s.removeProperty("height");
    }
});

// The page counts the frames shown (it hides its loading note at the first)
// and keeps when the latest frame steps started, each at the end of its one
// yield: its tests read the pace from them.
EM_JS(void, PageFrameShown, (), {
    Module.ltFrames = (Module.ltFrames || 0) + 1;
    if (Module.ltFrames == 1 && Module.ltFirstFrame) Module.ltFirstFrame();
});
EM_JS(void, PageStepStarted, (), {
    var t = Module.ltStepStarts || (Module.ltStepStarts = []);
    t.push(performance.now());
    if (t.length > 4000) t.splice(0, t.length - 2000);
});

// Full screen follows the browser's rule: it is granted only shortly after a
// key press or a click, which is when Alt+Enter asks for it.
EM_JS(void, PageFullscreen, (int on), {
    if (on) {
        if (!document.fullscreenElement && document.documentElement.requestFullscreen)
            document.documentElement.requestFullscreen().catch(function(){});
    } else if (document.fullscreenElement && document.exitFullscreen) {
        document.exitFullscreen().catch(function(){});
    }
});

// The whole multiple of 640 x 480 at or just above a picture shown `css`
// CSS pixels wide, in device pixels: its backing store.
int BackingFactor(double css, double ratio) {
    const double device = css * ratio;
    if (device <= 0) return 1;
    return std::max(1, int(std::ceil(device / kScreenW - 1e-9)));
}

// The canvas's size on the page and its backing store. Filling, the page
// sizes it and the browser takes the backing store down to it; with whole
// multiples only, it is the largest whole multiple that fits, pixel for
// pixel (the picture itself when the window is smaller).
void FitCanvas() {
    Platform* p = P();
    static double fixed_w = -1, fixed_h = -1;
    const double ratio = PageRatio();
    double w = 0, h = 0;
    int k = 1;
    if (p->whole_multiples) {
        k = std::max(1, int(std::min(PageAreaWidth() * ratio / kScreenW, PageAreaHeight() * ratio / kScreenH)));
        w = kScreenW * k / ratio;
        h = kScreenH * k / ratio;
    }
    if (w != fixed_w || h != fixed_h) PageFixPicture(w, h);
    fixed_w = w;
    fixed_h = h;
    if (!p->whole_multiples) k = BackingFactor(PageWidth(), ratio);
    int cw = 0, ch = 0;
    SDL_GetWindowSize(p->window, &cw, &ch);
    if (cw != kScreenW * k || ch != kScreenH * k) SDL_SetWindowSize(p->window, kScreenW * k, kScreenH * k);
}

}  // namespace

// The browser's timers wake a millisecond or more late, and later still on
// a busy machine: the turn ends a little early and the rest is waited out
// here, so that steps keep their 31 ms.
void BrowserSleep(uint32_t ms) {
    constexpr uint32_t kEarlyMs = 2;
    g_yielded = true;
    const double until = emscripten_get_now() + ms;
    emscripten_sleep(ms > kEarlyMs ? ms - kEarlyMs : 0);
    while (emscripten_get_now() < until) {}
    PageStepStarted();
}

void SetTarget() {
    Platform* p = P();
    if (p->target) SDL_SetRenderTarget(p->renderer, p->target);
}

bool HasWindowManager(SDL_Window*) { return true; }

void ApplyFullscreen() { PageFullscreen(P()->fullscreen ? 1 : 0); }

// The browser always has a display: the page's canvas.
bool CheckDisplay() {
    Platform* p = P();
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0");
    // The page starts in the browser's window; full screen only when asked.
    p->fullscreen = false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    p->start_error = std::string("the page's canvas cannot be used (") + SDL_GetError() + ")";
    return false;
}

void Present() {
    Platform* p = P();
    if (!PresentToScreen(p)) return;
    LearnPageKeys();
    if (!p->hidden) {
        FitCanvas();
        SDL_SetRenderTarget(p->renderer, nullptr);
        SDL_SetTextureScaleMode(p->target, SDL_ScaleModeNearest);
        SDL_RenderSetClipRect(p->renderer, nullptr);
        SDL_SetRenderDrawColor(p->renderer, 0, 0, 0, 255);
        SDL_RenderClear(p->renderer);
        SDL_RenderCopy(p->renderer, p->target, nullptr, nullptr);
        SDL_RenderPresent(p->renderer);
        SetTarget();
    }
    PageFrameShown();
    if (!g_yielded) {
        emscripten_sleep(0);
        PageStepStarted();
    }
    g_yielded = false;
}

void SetScreenSink(ScreenSink sink) { P()->screen_sink = std::move(sink); }

void SetWholeMultiples(bool on) { P()->whole_multiples = on; }

bool TakeFocusLoss() {
    Platform* p = P();
    const bool lost = p->focus_lost;
    p->focus_lost = false;
    return lost;
}

// The page's tab shows its own icon.
bool SetWindowIcon(const char*) { return false; }

}  // namespace media
