// The platform layer on SDL2. Two modes, chosen at start:
//   window   - an accelerated renderer drawing into a 640 x 480 target texture,
//              shown scaled and letterboxed; audio device; devices.
//   headless - SDL's software renderer on a 640 x 480 surface, a virtual
//              millisecond clock that sleeping advances, the mixer pulled by
//              that clock, and input from a script.
// This file starts and ends it and handles the window's events; the rest of
// the layer is in the other media_*.cpp files.
#include "media/media_sdl.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "media/codec.h"

namespace media {

// ---- start-up ---------------------------------------------------------------------

namespace {

bool StartHeadless(Platform* p) {
    if (SDL_Init(0) != 0) return false;
    p->surface = SDL_CreateRGBSurfaceWithFormat(0, kScreenW, kScreenH, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!p->surface) return false;
    p->renderer = SDL_CreateSoftwareRenderer(p->surface);
    return p->renderer != nullptr;
}

// False when another copy holds the lock; a lock that cannot be made is only
// a warning.
bool TakeLock(const Config& config) {
    switch (TakeInstanceLock(config.lock_paths)) {
        case LockResult::kHeld: break;
        case LockResult::kBusy: return false;
        case LockResult::kUnavailable:
            if (!config.lock_paths.empty() && config.lock_unavailable)
                config.lock_unavailable(config.lock_paths.back());
            break;
    }
    return true;
}

// Made hidden: the renderer is made before it is shown (SDL destroys and
// remakes a window whose flags do not suit the renderer it picks, and a
// window shown before that would flash and change its id under the desktop).
bool OpenWindow(Platform* p, const Config& config) {
    p->window = SDL_CreateWindow(config.title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenW, kScreenH,
                                 SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (!p->window) {
        p->start_error = std::string("cannot open a window (") + SDL_GetError() + ")";
        return false;
    }
    return true;
}

// Shown once its icon and full-screen state are set, so that a window
// manager maps it full screen at once.
void ShowWindow(Platform* p) {
    if (SDL_Surface* icon = MakeIcon()) {
        SDL_SetWindowIcon(p->window, icon);
        SDL_FreeSurface(icon);
    }
    p->window_manager = HasWindowManager(p->window);
    if (p->fullscreen && p->window_manager) ApplyFullscreen();
    SDL_ShowWindow(p->window);
}

// Whether the renderer draws on the processor: SDL's own software renderer,
// or GL through a software rasteriser (no GL driver, a virtual machine, a
// virtual X server), which filters every pixel of the enlargement itself.
bool DrawsOnProcessor(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
    if (info.flags & SDL_RENDERER_SOFTWARE) return true;
    if (!info.name || std::strncmp(info.name, "opengl", 6) != 0) return false;  // opengl, opengles2
    // The GL renderer leaves its context current: its own name for itself.
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned kGlRenderer = 0x1F01;
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const auto* name = get ? reinterpret_cast<const char*>(get(kGlRenderer)) : nullptr;
    if (!name) return false;
    for (const char* rasteriser : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR", "swrast"})
        if (std::strstr(name, rasteriser)) return true;
    return false;
}

// Where GL would draw on the processor, the game draws on a surface of its
// own as headless does and Present enlarges it into the window's surface
// (X11 only: its window surface is a shared image the server shows as it
// is). A renderer the player named in SDL_RENDER_DRIVER is kept as asked for.
bool OpenOwnScaling(Platform* p) {
    const char* asked = getenv("SDL_RENDER_DRIVER");
    const char* driver = SDL_GetCurrentVideoDriver();
    if ((asked && *asked) || !driver || std::strcmp(driver, "x11") != 0 || !DrawsOnProcessor(p->renderer)) return false;
    // The window's surface straight from the X server, not a texture of
    // the GL renderer again.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Renderer* gl = p->renderer;
    p->renderer = nullptr;
    SDL_DestroyRenderer(gl);
    p->surface = SDL_CreateRGBSurfaceWithFormat(0, kScreenW, kScreenH, 32, SDL_PIXELFORMAT_ARGB8888);
    if (p->surface) p->renderer = SDL_CreateSoftwareRenderer(p->surface);
    if (p->renderer && SDL_GetWindowSurface(p->window)) {
        p->own_scaling = true;
        return true;
    }
    if (p->renderer) SDL_DestroyRenderer(p->renderer);
    if (p->surface) SDL_FreeSurface(p->surface);
    p->renderer = nullptr;
    p->surface = nullptr;
    return false;
}

SDL_Renderer* AcceleratedRenderer(SDL_Window* window) {
    SDL_Renderer* r = SDL_CreateRenderer(
        window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
    return r ? r : SDL_CreateRenderer(window, -1, SDL_RENDERER_TARGETTEXTURE);
}

// An accelerated renderer if there is one, else any, and the 640 x 480 target;
// or the game's own screen where that renderer would draw on the processor.
bool OpenRenderer(Platform* p) {
    p->renderer = AcceleratedRenderer(p->window);
    if (p->renderer && OpenOwnScaling(p)) return true;
    if (!p->renderer) p->renderer = AcceleratedRenderer(p->window);  // own scaling would not start
    if (p->renderer)
        p->target =
            SDL_CreateTexture(p->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, kScreenW, kScreenH);
    if (!p->renderer || !p->target) {
        p->start_error = std::string("cannot draw in the window (") + SDL_GetError() + ")";
        return false;
    }
    return true;
}

StartResult StartWindow(Platform* p, const Config& config) {
    p->keep_screenshot = config.keep_screenshot;
    if (!TakeLock(config)) return StartResult::kAlreadyRunning;
    // The window's class (X11) and app id (Wayland), unless the player set them.
    setenv("SDL_VIDEO_X11_WMCLASS", config.app_id, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", config.app_id, 0);
    if (!CheckDisplay()) return StartResult::kFailed;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK) != 0) {
        p->start_error = std::string("cannot start the game controllers (") + SDL_GetError() + ")";
        return StartResult::kFailed;
    }
    if (!OpenWindow(p, config) || !OpenRenderer(p)) return StartResult::kFailed;
    ShowWindow(p);
    SDL_ShowCursor(SDL_DISABLE);
    SetTarget();
    OpenPads();
    OpenAudio();
    return StartResult::kOk;
}

}  // namespace

namespace {

// Large blocks (a piece of music read whole, its sound decoded, a picture)
// are kept by the allocator once freed, for the next file to load into,
// rather than handed back to the system and faulted in again page by page
// at every stage's start.
void KeepLargeBlocks() {
#if defined(__GLIBC__)
    constexpr int kLarge = 256 << 20;
    mallopt(M_MMAP_THRESHOLD, kLarge);
    mallopt(M_TRIM_THRESHOLD, kLarge);
#endif
}

}  // namespace

StartResult Start(const Config& config) {
    KeepLargeBlocks();
    Platform* p = P();
    p->headless = config.headless;
    p->fullscreen = !config.windowed;
    p->whole_multiples = config.whole_multiples;
    p->start_error.clear();
    p->virtual_ms = 0;  // the headless clock starts at 0 with every start
    p->mix_carry = 0;
    p->files.CloseAll();
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (p->headless) {
        if (!StartHeadless(p)) return StartResult::kFailed;
    } else {
        const StartResult r = StartWindow(p, config);
        if (r != StartResult::kOk) return r;
    }
    SetClip(0, 0, kScreenW, kScreenH);
    p->started = true;
    SeedRandom(Ticks());
    return StartResult::kOk;
}

void End() {
    Platform* p = P();
    if (p->audio) SDL_CloseAudioDevice(p->audio);
    p->audio = 0;
    // Sound ids are slots from 0 up: delete until none is left (the count
    // falls as they go, so it cannot be the bound).
    for (int i = 0; p->mixer.SoundCount() > 0; ++i) p->mixer.Delete(i);
    p->images.clear();
    ClosePads();
    if (p->upscaled) SDL_DestroyTexture(p->upscaled);
    p->upscaled = nullptr;
    p->upscaled_factor = 0;
    if (p->kept) SDL_DestroyTexture(p->kept);
    p->kept = nullptr;
    if (p->enlarged) SDL_FreeSurface(p->enlarged);
    p->enlarged = nullptr;
    p->own_scaling = false;
    p->shown_on = nullptr;
    p->shown.clear();
    p->across = p->down = ScaleAxis{};
    p->present_due = p->drawn = p->focused = true;
    p->picture_pending = false;
    if (p->target) SDL_DestroyTexture(p->target);
    if (p->renderer) SDL_DestroyRenderer(p->renderer);
    if (p->window) SDL_DestroyWindow(p->window);
    if (p->surface) SDL_FreeSurface(p->surface);
    p->target = nullptr;
    p->renderer = nullptr;
    p->window = nullptr;
    p->surface = nullptr;
    p->files.CloseAll();
    if (p->started) SDL_Quit();
    p->started = false;
    ReleaseInstanceLock();
}

const std::string& StartError() { return P()->start_error; }

namespace {

void WindowEvent(Platform* p, Uint8 event) {
    switch (event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            p->focus_lost = true;
            p->focused = false;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            p->focused = true;
            p->present_due = true;
            break;
        // The window needs its whole picture again.
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: p->present_due = true; break;
        default: break;
    }
}

}  // namespace

bool PumpMessages() {
    Platform* p = P();
    if (p->headless) return true;
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: open = false; break;
            case SDL_KEYDOWN:
                if (e.key.keysym.scancode == SDL_SCANCODE_RETURN && (e.key.keysym.mod & KMOD_ALT) && !e.key.repeat) {
                    p->fullscreen = !p->fullscreen;
                    ApplyFullscreen();
                }
                if (e.key.keysym.scancode == SDL_SCANCODE_F12 && !e.key.repeat) TakeScreenshot();
                if (!e.key.repeat && !p->raw_press) p->raw_press = int(e.key.keysym.scancode);
                break;
            case SDL_WINDOWEVENT: WindowEvent(p, e.window.event); break;
            case SDL_CONTROLLERDEVICEADDED:
            case SDL_JOYDEVICEADDED: OpenPads(); break;
            case SDL_CONTROLLERDEVICEREMOVED:
            case SDL_JOYDEVICEREMOVED:
                ClosePads();
                OpenPads();
                break;
            default: break;
        }
    }
    // With no window manager nobody keeps a full-screen window where it
    // belongs (a move made while it was being mapped is lost): see to it.
    if (!p->window_manager && p->fullscreen) {
        SDL_Rect bounds{0, 0, kScreenW, kScreenH};
        SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(p->window)), &bounds);
        int x = 0, y = 0, w = 0, h = 0;
        SDL_GetWindowPosition(p->window, &x, &y);
        SDL_GetWindowSize(p->window, &w, &h);
        if (x != bounds.x || y != bounds.y || w != bounds.w || h != bounds.h) ApplyFullscreen();
    }
    // Minimised or hidden, nobody sees it: nothing is drawn until it is back.
    const bool was_hidden = p->hidden;
    p->hidden = (SDL_GetWindowFlags(p->window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
    if (was_hidden && !p->hidden) p->present_due = true;
    if (!p->audio) {
        uint32_t now = SDL_GetTicks();
        PullMixer(now - p->last_silent_mix);
        p->last_silent_mix = now;
    }
    return open;
}

// The first part of presenting, the same in every mode: a headless run hands
// its surface to the screen's sink. True when there is a window or a page to
// show the frame on.
bool PresentToScreen(Platform* p) {
    if (p->headless && p->renderer && p->screen_sink) {
        SDL_RenderFlush(p->renderer);  // the surface holds every draw made so far
        p->screen_sink(static_cast<const uint32_t*>(p->surface->pixels), p->surface->pitch);
    }
    return p->renderer && !p->headless;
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

// What the window or the page shows now, for a screenshot (F12) or a test.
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
