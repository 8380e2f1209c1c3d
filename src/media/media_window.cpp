// The window: which display to open, full screen with or without a window
// manager, showing the back buffer, and reading it back.
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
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

// F12: the frame on screen as PNG bytes, handed to whoever keeps them.
void TakeScreenshot() {
    Platform* p = P();
    if (!p->keep_screenshot) return;
    Pixels px;
    px.w = kScreenW;
    px.h = kScreenH;
    std::string png;
    if (ReadScreen(&px.rgba) && EncodePng(px, &png))
        p->keep_screenshot(png);
    else
        fprintf(stderr, "lun-tavo: cannot take a screenshot\n");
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

}  // namespace

void Present() {
    Platform* p = P();
    if (p->headless && p->renderer && p->screen_sink) {
        SDL_RenderFlush(p->renderer);  // the surface holds every draw made so far
        p->screen_sink(static_cast<const uint32_t*>(p->surface->pixels), p->surface->pitch);
    }
    if (!p->renderer || p->headless) return;
    // Minimised or hidden: nobody sees it.
    if (p->hidden) return;
    // The output size must be asked with no target bound: with the back
    // buffer bound, SDL answers the back buffer's size.
    SDL_SetRenderTarget(p->renderer, nullptr);
    int ww = kScreenW, wh = kScreenH;
    SDL_GetRendererOutputSize(p->renderer, &ww, &wh);
    const SDL_Rect dst = FitPicture(ww, wh, p->whole_multiples);
    SDL_Texture* shown = p->target;
    if (dst.w % kScreenW == 0 && dst.w == dst.h / kScreenH * kScreenW) {
        SDL_SetTextureScaleMode(p->target, SDL_ScaleModeNearest);  // a whole multiple: exact pixels
    } else if (dst.w < kScreenW) {
        SDL_SetTextureScaleMode(p->target, SDL_ScaleModeLinear);  // smaller than the picture
    } else {
        // The whole multiple below the final size (the last step goes up,
        // from a texture smaller than the screen: far less to fill than the
        // multiple above), but twice at least: from the picture itself a
        // step up by less than two blurs every pixel edge.
        const int factor = std::max(2, dst.w / kScreenW);
        SDL_RenderSetClipRect(p->renderer, nullptr);
        if (SDL_Texture* up = Upscaled(factor))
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
}

void SetScreenSink(ScreenSink sink) { P()->screen_sink = std::move(sink); }

void SetWholeMultiples(bool on) { P()->whole_multiples = on; }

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

bool ReadScreen(std::vector<uint8_t>* rgba) {
    Platform* p = P();
    if (!p->renderer) return false;
    rgba->resize(size_t(kScreenW) * kScreenH * 4);
    SDL_Rect all = {0, 0, kScreenW, kScreenH};
    if (SDL_RenderReadPixels(p->renderer, &all, SDL_PIXELFORMAT_RGBA32, rgba->data(), kScreenW * 4) != 0) return false;
    for (size_t i = 3; i < rgba->size(); i += 4) (*rgba)[i] = 255;
    return true;
}

bool SaveScreenshot(const std::string& path) {
    Pixels px;
    px.w = kScreenW;
    px.h = kScreenH;
    return ReadScreen(&px.rgba) && WritePng(path, px);
}

}  // namespace media
