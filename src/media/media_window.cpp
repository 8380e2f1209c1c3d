// The window: which display to open, full screen with or without a window
// manager, showing the back buffer, and reading it back.
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "media/codec.h"
#include "media/media_sdl.h"

namespace media {

void SetTarget() {
    Platform* p = P();
    if (p->target) SDL_SetRenderTarget(p->renderer, p->target);
}

// Is an EWMH window manager running? SDL asks the window manager for full
// screen and waits for it; with none (a bare X server) nothing would happen.
bool HasWindowManager(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    ::Display* d = info.info.x11.display;
    Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type;
    int format;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    bool present = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format, &items,
                                      &after, &data) == Success &&
                   data && items == 1;
    if (data) XFree(data);
    return present;
}

// Full screen on the desktop's resolution, or the window. With a window
// manager SDL asks it; without one the window itself is made borderless and
// laid over the whole display.
void ApplyFullscreen() {
    Platform* p = P();
    if (p->window_manager) {
        SDL_SetWindowFullscreen(p->window, p->fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        return;
    }
    SDL_Rect bounds{0, 0, kScreenW, kScreenH};
    SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(p->window)), &bounds);
    if (p->fullscreen) {
        SDL_SetWindowBordered(p->window, SDL_FALSE);
        SDL_SetWindowPosition(p->window, bounds.x, bounds.y);
        SDL_SetWindowSize(p->window, bounds.w, bounds.h);
    } else {
        SDL_SetWindowBordered(p->window, SDL_TRUE);
        SDL_SetWindowSize(p->window, kScreenW, kScreenH);
        SDL_SetWindowPosition(p->window, bounds.x + (bounds.w - kScreenW) / 2, bounds.y + (bounds.h - kScreenH) / 2);
    }
}

// Window mode needs a real display: SDL would otherwise fall back to a
// driver that shows nothing (offscreen, dummy) and the game would run
// unseen. A driver the user named in SDL_VIDEODRIVER is taken as asked for.
bool CheckDisplay() {
    Platform* p = P();
    const char* asked = getenv("SDL_VIDEODRIVER");
    if (asked && *asked) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
        p->start_error = std::string("no display (SDL_VIDEODRIVER=") + asked + " would not open: " + SDL_GetError() +
                         "); --headless runs without one";
        return false;
    }
    // Only the drivers of a display that is there, never a fallback: X11
    // first when there is one (as the library's own order has it), then
    // Wayland, each tried in turn.
    struct Driver {
        const char* name;
        const char* variable;
    };
    std::string where, why;
    for (Driver d : {Driver{"x11", "DISPLAY"}, Driver{"wayland", "WAYLAND_DISPLAY"}}) {
        const char* value = getenv(d.variable);
        if (!value || !*value) continue;
        where += (where.empty() ? "" : ", ") + std::string(d.variable) + "=" + value;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, d.name);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
        why += (why.empty() ? "" : "; ") + std::string(SDL_GetError());
    }
    if (where.empty()) {
        p->start_error = "no display (DISPLAY and WAYLAND_DISPLAY are unset); --headless runs without one";
        return false;
    }
    p->start_error = "no display (" + where + " would not open: " + why + "); --headless runs without one";
    return false;
}

namespace {

// Where the 640 x 480 picture goes in an output of w x h: the largest centred
// rectangle of its shape; with whole multiples only, the largest whole
// multiple when one fits.
SDL_Rect FitPicture(int w, int h, bool whole_multiples) {
    const int scale = std::min(w / kScreenW, h / kScreenH);
    if (whole_multiples && scale >= 1)
        return {(w - kScreenW * scale) / 2, (h - kScreenH * scale) / 2, kScreenW * scale, kScreenH * scale};
    // The largest fit (scaled down when the output is smaller than the picture).
    const int fw = std::min(w, h * kScreenW / kScreenH), fh = std::min(h, fw * kScreenH / kScreenW);
    return {(w - fw) / 2, (h - fh) / 2, fw, fh};
}

// The whole multiple the picture is first enlarged by, block for block,
// before the last step to the final size: the final size itself when that is
// a whole multiple; none when the final size is smaller than the picture;
// else the multiple below the final size (the last step goes up, from a
// picture smaller than the screen: far less to fill than the multiple
// above), but twice at least: from the picture itself a step up by less than
// two blurs every pixel edge.
bool WholeMultiple(const SDL_Rect& dst) { return dst.w % kScreenW == 0 && dst.w == dst.h / kScreenH * kScreenW; }

int SharpFactor(const SDL_Rect& dst) {
    if (WholeMultiple(dst)) return dst.w / kScreenW;
    if (dst.w < kScreenW) return 1;
    return std::max(2, dst.w / kScreenW);
}

// Without the focus a changed picture is presented every this many frames
// (four a second): a game paused behind another window, or a screen that
// waits for a key, costs next to nothing and still shows how it stands.
constexpr uint32_t kUnfocusedFrames = 8;

// Whether this frame is presented: always when the window needs its picture
// again, never when nothing changed, and without the focus only every
// kUnfocusedFrames frames. The frames skipped are counted.
bool Worth(Platform* p, bool changed) {
    const bool due = p->present_due || (changed && (p->focused || p->frames_unpresented + 1 >= kUnfocusedFrames));
    if (!due) ++p->frames_unpresented;
    return due;
}

void Presented(Platform* p) {
    p->present_due = false;
    p->drawn = false;
    p->frames_unpresented = 0;
}

// The back buffer at `factor` times its size, by nearest neighbour, in a
// texture that linear filtering then takes to the final size: every picture
// pixel becomes the same block, and only the block edges are blended, over
// one output pixel at most whether the last step goes up or down.
SDL_Texture* Upscaled(int factor) {
    Platform* p = P();
    if (p->upscaled && p->upscaled_factor != factor) {
        SDL_DestroyTexture(p->upscaled);
        p->upscaled = nullptr;
    }
    if (!p->upscaled) {
        p->upscaled = SDL_CreateTexture(p->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                        kScreenW * factor, kScreenH * factor);
        if (!p->upscaled) return nullptr;
        SDL_SetTextureScaleMode(p->upscaled, SDL_ScaleModeLinear);
        p->upscaled_factor = factor;
    }
    SDL_SetRenderTarget(p->renderer, p->upscaled);
    SDL_SetTextureScaleMode(p->target, SDL_ScaleModeNearest);
    SDL_RenderCopy(p->renderer, p->target, nullptr, nullptr);
    SDL_SetRenderTarget(p->renderer, nullptr);
    return p->upscaled;
}

// GL: the back buffer texture scaled by the renderer. What was drawn since
// the last present is all it knows of a change.
void PresentThroughRenderer(Platform* p) {
    if (!Worth(p, p->drawn)) return;
    // The output size must be asked with no target bound: with the back
    // buffer bound, SDL answers the back buffer's size.
    SDL_SetRenderTarget(p->renderer, nullptr);
    int ww = kScreenW, wh = kScreenH;
    SDL_GetRendererOutputSize(p->renderer, &ww, &wh);
    const SDL_Rect dst = FitPicture(ww, wh, p->whole_multiples);
    SDL_Texture* shown = p->target;
    if (WholeMultiple(dst)) {
        SDL_SetTextureScaleMode(p->target, SDL_ScaleModeNearest);  // exact pixels
    } else if (dst.w < kScreenW) {
        SDL_SetTextureScaleMode(p->target, SDL_ScaleModeLinear);  // smaller than the picture
    } else {
        SDL_RenderSetClipRect(p->renderer, nullptr);
        if (SDL_Texture* up = Upscaled(SharpFactor(dst)))
            shown = up;
        else
            SDL_SetTextureScaleMode(p->target, SDL_ScaleModeLinear);
    }
    SDL_RenderSetClipRect(p->renderer, nullptr);
    SDL_SetRenderDrawColor(p->renderer, 0, 0, 0, 255);
    SDL_RenderClear(p->renderer);
    SDL_RenderCopy(p->renderer, shown, nullptr, &dst);
    SDL_RenderPresent(p->renderer);
    SetTarget();
    Presented(p);
}

// Whether the screen differs from the picture last presented (and keeps it
// as the one presented when it does).
bool ScreenChanged(Platform* p) {
    const SDL_Surface* s = p->surface;
    const size_t row = size_t(kScreenW) * 4;
    p->shown.resize(size_t(kScreenW) * kScreenH);
    auto* kept = reinterpret_cast<uint8_t*>(p->shown.data());
    const auto* now = static_cast<const uint8_t*>(s->pixels);
    int y = 0;
    while (y < kScreenH && std::memcmp(kept + size_t(y) * row, now + size_t(y) * size_t(s->pitch), row) == 0) ++y;
    if (y == kScreenH) return false;
    for (; y < kScreenH; ++y) std::memcpy(kept + size_t(y) * row, now + size_t(y) * size_t(s->pitch), row);
    return true;
}

// Our own enlargement, where GL would draw on the processor: the screen
// drawn as headless, enlarged sharp straight into the window's surface (its
// block copies cost a fraction of what a software rasteriser's filtering
// of every pixel does), and only when the picture changed.
void PresentOwnScaling(Platform* p) {
    SDL_RenderFlush(p->renderer);  // the surface holds every draw made so far
    SDL_Surface* out = SDL_GetWindowSurface(p->window);
    if (!out) return;
    const SDL_Rect dst = FitPicture(out->w, out->h, p->whole_multiples);
    if (out != p->shown_on || !SDL_RectEquals(&dst, &p->shown_at) || p->across.first.empty()) {
        const int factor = SharpFactor(dst);
        p->across = SharpAxis(kScreenW, dst.w, factor);
        p->down = SharpAxis(kScreenH, dst.h, factor);
        p->shown_on = out;
        p->shown_at = dst;
        p->present_due = true;
    }
    // A change held back (without the focus) is still to be shown.
    const bool changed = ScreenChanged(p) || p->picture_pending;
    if (!Worth(p, changed)) {
        p->picture_pending = changed;
        return;
    }
    p->picture_pending = false;
    const bool whole_window = p->present_due;
    const auto* from = reinterpret_cast<const uint32_t*>(p->shown.data());
    if (SDL_MUSTLOCK(out)) SDL_LockSurface(out);
    if (whole_window) SDL_FillRect(out, nullptr, SDL_MapRGB(out->format, 0, 0, 0));  // the bars
    const Uint32 format = out->format->format;
    if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) {
        const int stride = out->pitch / 4;
        Enlarge(from, kScreenW, p->across, p->down,
                static_cast<uint32_t*>(out->pixels) + size_t(dst.y) * size_t(stride) + size_t(dst.x), stride,
                &p->scale_rows);
        if (SDL_MUSTLOCK(out)) SDL_UnlockSurface(out);
    } else {
        // Another layout of pixels: enlarged as ours, then converted.
        if (SDL_MUSTLOCK(out)) SDL_UnlockSurface(out);
        if (p->enlarged && (p->enlarged->w != dst.w || p->enlarged->h != dst.h)) {
            SDL_FreeSurface(p->enlarged);
            p->enlarged = nullptr;
        }
        if (!p->enlarged) p->enlarged = SDL_CreateRGBSurfaceWithFormat(0, dst.w, dst.h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!p->enlarged) return;
        Enlarge(from, kScreenW, p->across, p->down, static_cast<uint32_t*>(p->enlarged->pixels), p->enlarged->pitch / 4,
                &p->scale_rows);
        SDL_Rect at = dst;
        SDL_BlitSurface(p->enlarged, nullptr, out, &at);
    }
    if (whole_window)
        SDL_UpdateWindowSurface(p->window);
    else
        SDL_UpdateWindowSurfaceRects(p->window, &dst, 1);
    Presented(p);
}

}  // namespace

void Present() {
    Platform* p = P();
    if (!PresentToScreen(p)) return;
    // Minimised or hidden: nobody sees it.
    if (p->hidden) return;
    if (p->own_scaling)
        PresentOwnScaling(p);
    else
        PresentThroughRenderer(p);
}

void SetScreenSink(ScreenSink sink) { P()->screen_sink = std::move(sink); }

void SetWholeMultiples(bool on) {
    P()->whole_multiples = on;
    P()->present_due = true;
}

bool TakeFocusLoss() {
    Platform* p = P();
    const bool lost = p->focus_lost;
    p->focus_lost = false;
    return lost;
}

bool SetWindowIcon(const char* path) {
    Platform* p = P();
    std::string bytes;
    Pixels px;
    if (!p->window || !path || !ReadWholeFile(path, &bytes) || !DecodeImage(bytes, &px)) return false;
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(px.rgba.data(), px.w, px.h, 32, px.w * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    SDL_SetWindowIcon(p->window, s);
    SDL_FreeSurface(s);
    return true;
}

}  // namespace media
