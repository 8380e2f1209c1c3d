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
    const char* x11 = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    std::string where;
    if (!asked || !*asked) {
        // Only the drivers of a display that is there; never a fallback.
        std::string drivers;
        if (wayland && *wayland) {
            drivers = "wayland";
            where = std::string("WAYLAND_DISPLAY=") + wayland;
        }
        if (x11 && *x11) {
            drivers += drivers.empty() ? "x11" : ",x11";
            where += (where.empty() ? "" : ", ") + std::string("DISPLAY=") + x11;
        }
        if (drivers.empty()) {
            p->start_error = "no display (DISPLAY and WAYLAND_DISPLAY are unset); --headless runs without one";
            return false;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    } else {
        where = std::string("SDL_VIDEODRIVER=") + asked;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        p->start_error = "no display (" + where + " would not open: " + SDL_GetError() + "); --headless runs without one";
        return false;
    }
    return true;
}

// F12: the frame on screen as a PNG in the screenshot folder.
void TakeScreenshot() {
    Platform* p = P();
    if (p->screenshot_dir.empty()) return;
    for (size_t i = 1; i <= p->screenshot_dir.size(); ++i)
        if (i == p->screenshot_dir.size() || p->screenshot_dir[i] == '/')
            mkdir(p->screenshot_dir.substr(0, i).c_str(), 0755);
    time_t now = time(nullptr);
    struct tm t;
    localtime_r(&now, &t);
    char name[64];
    strftime(name, sizeof name, "lun-tavo-%Y%m%d-%H%M%S", &t);
    std::string path = p->screenshot_dir + "/" + name + ".png";
    for (int n = 2; access(path.c_str(), F_OK) == 0; ++n)
        path = p->screenshot_dir + "/" + name + "-" + std::to_string(n) + ".png";
    if (!SaveScreenshot(path)) fprintf(stderr, "lun-tavo: cannot write the screenshot %s\n", path.c_str());
}

namespace {

// Where the 640 x 480 picture goes in an output of w x h: the largest centred
// rectangle of its shape, an integer multiple when one fits.
SDL_Rect FitPicture(int w, int h) {
    const int scale = std::min(w / kScreenW, h / kScreenH);
    if (scale >= 1) return {(w - kScreenW * scale) / 2, (h - kScreenH * scale) / 2, kScreenW * scale, kScreenH * scale};
    // Smaller than the picture: the largest fit, scaled down.
    const int fw = std::min(w, h * kScreenW / kScreenH), fh = std::min(h, w * kScreenH / kScreenW);
    return {(w - fw) / 2, (h - fh) / 2, fw, fh};
}

}  // namespace

void Present() {
    Platform* p = P();
    if (!p->renderer || p->headless) return;
    // The output size must be asked with no target bound: with the back
    // buffer bound, SDL answers the back buffer's size.
    SDL_SetRenderTarget(p->renderer, nullptr);
    int ww = kScreenW, wh = kScreenH;
    SDL_GetRendererOutputSize(p->renderer, &ww, &wh);
    const SDL_Rect dst = FitPicture(ww, wh);
    SDL_RenderSetClipRect(p->renderer, nullptr);
    SDL_SetRenderDrawColor(p->renderer, 0, 0, 0, 255);
    SDL_RenderClear(p->renderer);
    SDL_RenderCopy(p->renderer, p->target, nullptr, &dst);
    SDL_RenderPresent(p->renderer);
    SetTarget();
}

bool ReadScreen(std::vector<uint8_t>* rgba) {
    Platform* p = P();
    if (!p->renderer) return false;
    rgba->resize(size_t(kScreenW) * kScreenH * 4);
    SDL_Rect all = {0, 0, kScreenW, kScreenH};
    if (SDL_RenderReadPixels(p->renderer, &all, SDL_PIXELFORMAT_RGBA32, rgba->data(), kScreenW * 4) != 0)
        return false;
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
