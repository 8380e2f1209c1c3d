// The platform layer on SDL2. Two modes, chosen at start:
//   window   - an accelerated renderer drawing into a 640 x 480 target texture,
//              shown scaled and letterboxed; audio device; devices.
//   headless - SDL's software renderer on a 640 x 480 surface, a virtual
//              millisecond clock that sleeping advances, the mixer pulled by
//              that clock, and input from a script.
// This file starts and ends it and handles the window's events; the rest of
// the layer is in the other media_*.cpp files.
#include "media/media_sdl.h"

#include <algorithm>
#include <cstdlib>

namespace media {

Platform* P() {
    static Platform* p = new Platform;  // lives until the process ends
    return p;
}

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

// An accelerated renderer if there is one, else any, and the 640 x 480 target.
bool OpenRenderer(Platform* p) {
    p->renderer = SDL_CreateRenderer(p->window, -1,
                                     SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
    if (!p->renderer) p->renderer = SDL_CreateRenderer(p->window, -1, SDL_RENDERER_TARGETTEXTURE);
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

StartResult Start(const Config& config) {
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
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) p->focus_lost = true;
                break;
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
    p->hidden = (SDL_GetWindowFlags(p->window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
    if (!p->audio) {
        uint32_t now = SDL_GetTicks();
        PullMixer(now - p->last_silent_mix);
        p->last_silent_mix = now;
    }
    return open;
}

}  // namespace media
