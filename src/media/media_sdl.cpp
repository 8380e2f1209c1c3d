// The platform layer on SDL2. Two modes, chosen at start:
//   window   - an accelerated renderer drawing into a 640 x 480 target texture,
//              shown integer-scaled and letterboxed; audio device; devices.
//   headless - SDL's software renderer on a 640 x 480 surface, a virtual
//              millisecond clock that sleeping advances, the mixer pulled by
//              that clock, and input from a script.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "archive/archive.h"
#include "media/blit.h"
#include "media/codec.h"
#include "media/input_script.h"
#include "media/media.h"
#include "media/mixer.h"

namespace media {

namespace {

struct Sheet;

struct Image {
    std::shared_ptr<SDL_Texture> texture;  // shared by a sheet and its sub-images
    SDL_Rect rect;
    std::shared_ptr<Sheet> sheet;  // headless only
};

// A loaded picture's pixels as its texture holds them, for the headless
// screen's own copies (FastCopy), and the picture premodulated for the way it
// was last drawn, once it has been drawn that way a few times running.
struct Sheet {
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    Modulation last;
    int runs = 0;
    std::vector<uint32_t> premodulated;  // for `last`, when not empty
};

struct Platform {
    bool started = false;
    bool headless = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* surface = nullptr;   // headless target
    SDL_Texture* target = nullptr;    // window-mode back buffer
    bool fullscreen = true;
    bool window_manager = true;  // false: an X server with no window manager
    int lock_fd = -1;
    std::string lock_path, screenshot_dir, start_error;

    // drawing state
    int blend = kBlendAlpha, param = 255;
    int bright_r = 255, bright_g = 255, bright_b = 255;
    int key_r = 255, key_g = 0, key_b = 255;
    bool drawing_disabled = false;
    SDL_Rect clip = {0, 0, kScreenW, kScreenH};
    bool clip_empty = false;  // the renderer cannot clip to nothing, so we skip
    std::vector<std::unique_ptr<Image>> images;

    // sound
    Mixer mixer;
    SoundMode sound_mode = SoundMode::kMemory;
    SDL_AudioDeviceID audio = 0;
    bool mixing_disabled = false;
    uint32_t last_silent_mix = 0;

    // clock
    uint64_t virtual_ms = 0;
    double mix_carry = 0;
    int64_t calendar_start = 1230768000;

    // input
    InputScript script;
    uint32_t input_frame = 0;
    SDL_GameController* pad = nullptr;
    SDL_Joystick* stick = nullptr;

    archive::Layer files;
};

Platform* P() {
    static Platform* p = new Platform;  // lives until the process ends
    return p;
}

// The game's scan codes (the keyboard numbering the game was designed with)
// and the physical keys they stand for.
struct KeyMap { int code; SDL_Scancode sdl; };
constexpr KeyMap kKeys[] = {
    {1, SDL_SCANCODE_ESCAPE}, {2, SDL_SCANCODE_1}, {3, SDL_SCANCODE_2}, {4, SDL_SCANCODE_3},
    {5, SDL_SCANCODE_4}, {6, SDL_SCANCODE_5}, {7, SDL_SCANCODE_6}, {8, SDL_SCANCODE_7},
    {9, SDL_SCANCODE_8}, {10, SDL_SCANCODE_9}, {11, SDL_SCANCODE_0}, {14, SDL_SCANCODE_BACKSPACE},
    {15, SDL_SCANCODE_TAB}, {16, SDL_SCANCODE_Q}, {17, SDL_SCANCODE_W}, {18, SDL_SCANCODE_E},
    {19, SDL_SCANCODE_R}, {20, SDL_SCANCODE_T}, {21, SDL_SCANCODE_Y}, {22, SDL_SCANCODE_U},
    {23, SDL_SCANCODE_I}, {24, SDL_SCANCODE_O}, {25, SDL_SCANCODE_P}, {28, SDL_SCANCODE_RETURN},
    {29, SDL_SCANCODE_LCTRL}, {30, SDL_SCANCODE_A}, {31, SDL_SCANCODE_S}, {32, SDL_SCANCODE_D},
    {33, SDL_SCANCODE_F}, {34, SDL_SCANCODE_G}, {35, SDL_SCANCODE_H}, {36, SDL_SCANCODE_J},
    {37, SDL_SCANCODE_K}, {38, SDL_SCANCODE_L}, {42, SDL_SCANCODE_LSHIFT}, {44, SDL_SCANCODE_Z},
    {45, SDL_SCANCODE_X}, {46, SDL_SCANCODE_C}, {47, SDL_SCANCODE_V}, {48, SDL_SCANCODE_B},
    {49, SDL_SCANCODE_N}, {50, SDL_SCANCODE_M}, {54, SDL_SCANCODE_RSHIFT}, {56, SDL_SCANCODE_LALT},
    {57, SDL_SCANCODE_SPACE}, {157, SDL_SCANCODE_RCTRL}, {184, SDL_SCANCODE_RALT},
    {200, SDL_SCANCODE_UP}, {203, SDL_SCANCODE_LEFT}, {205, SDL_SCANCODE_RIGHT}, {208, SDL_SCANCODE_DOWN},
};

void SetTarget() {
    Platform* p = P();
    if (p->target) SDL_SetRenderTarget(p->renderer, p->target);
}

void AudioCallback(void*, Uint8* stream, int len) {
    P()->mixer.Mix(reinterpret_cast<float*>(stream), len / int(2 * sizeof(float)));
}

// Pulls the mixer for `ms` milliseconds when no device does it.
void PullMixer(uint32_t ms) {
    Platform* p = P();
    p->mix_carry += ms * (kMixRate / 1000.0);
    int frames = int(p->mix_carry);
    p->mix_carry -= frames;
    static std::vector<float> scratch;
    while (frames > 0) {
        int n = std::min(frames, 4096);
        if (p->mixing_disabled) {
            p->mixer.Advance(n);  // nobody listens: keep time without decoding
        } else {
            scratch.resize(size_t(2 * n));
            p->mixer.Mix(scratch.data(), n);
        }
        frames -= n;
    }
}

void OpenPads() {
    Platform* p = P();
    if (p->pad || p->stick) return;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_IsGameController(i)) {
            if ((p->pad = SDL_GameControllerOpen(i))) return;
        } else if ((p->stick = SDL_JoystickOpen(i))) {
            return;
        }
    }
}

void ClosePads() {
    Platform* p = P();
    if (p->pad) SDL_GameControllerClose(p->pad);
    if (p->stick) SDL_JoystickClose(p->stick);
    p->pad = nullptr;
    p->stick = nullptr;
}

SDL_Surface* MakeIcon() {
    // A crescent moon on a night-blue disc, drawn here so no file is needed.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    auto* px = static_cast<uint8_t*>(s->pixels);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            uint8_t* o = px + y * s->pitch + 4 * x;
            float dx = x - 15.5f, dy = y - 15.5f;
            bool disc = dx * dx + dy * dy < 15.5f * 15.5f;
            float mx = x - 13.0f, my = y - 15.5f, cx = x - 19.0f, cy = y - 12.0f;
            bool moon = mx * mx + my * my < 100.0f && cx * cx + cy * cy >= 81.0f;
            o[0] = moon ? 250 : 20;
            o[1] = moon ? 236 : 30;
            o[2] = moon ? 190 : 70;
            o[3] = disc ? 255 : 0;
        }
    return s;
}

bool TakeLock(const std::string& path) {
    Platform* p = P();
    if (path.empty()) return true;
    p->lock_fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (p->lock_fd < 0) return true;  // a folder we cannot write to does not stop the game
    if (flock(p->lock_fd, LOCK_EX | LOCK_NB) != 0) {
        close(p->lock_fd);
        p->lock_fd = -1;
        return false;
    }
    p->lock_path = path;
    return true;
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

// Opens the sound device. The sound library may print lines of its own on
// stderr while it looks for one; they are kept back, and the game says in
// one line of its own when there is none.
void OpenAudio() {
    Platform* p = P();
    SDL_AudioSpec want{}, have{};
    want.freq = kMixRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = AudioCallback;
    fflush(stderr);
    const int saved = dup(2);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null >= 0) dup2(null, 2);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) p->audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    const std::string why = SDL_GetError();
    if (saved >= 0) {
        dup2(saved, 2);
        close(saved);
    }
    if (null >= 0) close(null);
    if (p->audio) {
        SDL_PauseAudioDevice(p->audio, 0);
    } else {
        fprintf(stderr, "lun-tavo: no sound device (%s); playing silent\n", why.empty() ? "none found" : why.c_str());
        p->last_silent_mix = SDL_GetTicks();
    }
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

Image* GetImage(int h) {
    Platform* p = P();
    if (h < 0 || h >= int(p->images.size())) return nullptr;
    return p->images[size_t(h)].get();
}

int AddImage(std::unique_ptr<Image> img) {
    Platform* p = P();
    for (size_t i = 0; i < p->images.size(); ++i)
        if (!p->images[i]) {
            p->images[i] = std::move(img);
            return int(i);
        }
    p->images.push_back(std::move(img));
    return int(p->images.size() - 1);
}

void ApplyBlend(SDL_Texture* t) {
    Platform* p = P();
    SDL_SetTextureBlendMode(t, p->blend == kBlendAdd ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(t, Uint8(p->bright_r), Uint8(p->bright_g), Uint8(p->bright_b));
    SDL_SetTextureAlphaMod(t, Uint8(p->param));
}

void SetDrawColour(uint32_t rgb) {
    Platform* p = P();
    int r = int((rgb >> 16) & 255) * p->bright_r / 255;
    int g = int((rgb >> 8) & 255) * p->bright_g / 255;
    int b = int(rgb & 255) * p->bright_b / 255;
    SDL_SetRenderDrawBlendMode(p->renderer, p->blend == kBlendAdd ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(p->renderer, Uint8(r), Uint8(g), Uint8(b), Uint8(p->param));
}

bool CanDraw() { return P()->renderer && !P()->drawing_disabled && !P()->clip_empty; }

}  // namespace

// ---- start-up ---------------------------------------------------------------------

StartResult Start(const Config& config) {
    Platform* p = P();
    p->headless = config.headless;
    p->fullscreen = !config.windowed;
    p->start_error.clear();
    p->virtual_ms = 0;  // the headless clock starts at 0 with every start
    p->mix_carry = 0;
    p->files.CloseAll();
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (p->headless) {
        if (SDL_Init(0) != 0) return StartResult::kFailed;
        p->surface = SDL_CreateRGBSurfaceWithFormat(0, kScreenW, kScreenH, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!p->surface) return StartResult::kFailed;
        p->renderer = SDL_CreateSoftwareRenderer(p->surface);
        if (!p->renderer) return StartResult::kFailed;
    } else {
        p->screenshot_dir = config.screenshot_dir;
        if (!TakeLock(config.lock_path)) return StartResult::kAlreadyRunning;
        if (!CheckDisplay()) return StartResult::kFailed;
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK) != 0) {
            p->start_error = std::string("cannot start the game controllers (") + SDL_GetError() + ")";
            return StartResult::kFailed;
        }
        // Made hidden, and shown once its full-screen state is set, so that a
        // window manager maps it full screen at once.
        p->window = SDL_CreateWindow(config.title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenW,
                                     kScreenH, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
        if (!p->window) {
            p->start_error = std::string("cannot open a window (") + SDL_GetError() + ")";
            return StartResult::kFailed;
        }
        if (SDL_Surface* icon = MakeIcon()) {
            SDL_SetWindowIcon(p->window, icon);
            SDL_FreeSurface(icon);
        }
        p->window_manager = HasWindowManager(p->window);
        if (p->fullscreen && p->window_manager) ApplyFullscreen();
        SDL_ShowWindow(p->window);
        p->renderer = SDL_CreateRenderer(p->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC |
                                                            SDL_RENDERER_TARGETTEXTURE);
        if (!p->renderer) p->renderer = SDL_CreateRenderer(p->window, -1, SDL_RENDERER_TARGETTEXTURE);
        if (p->renderer)
            p->target = SDL_CreateTexture(p->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, kScreenW,
                                          kScreenH);
        if (!p->renderer || !p->target) {
            p->start_error = std::string("cannot draw in the window (") + SDL_GetError() + ")";
            return StartResult::kFailed;
        }
        SDL_ShowCursor(SDL_DISABLE);
        SetTarget();
        OpenPads();
        OpenAudio();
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
    if (p->lock_fd >= 0) {
        unlink(p->lock_path.c_str());
        close(p->lock_fd);
    }
    p->lock_fd = -1;
    p->lock_path.clear();
}

const std::string& StartError() { return P()->start_error; }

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
    if (!p->audio) {
        uint32_t now = SDL_GetTicks();
        PullMixer(now - p->last_silent_mix);
        p->last_silent_mix = now;
    }
    return open;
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

// ---- images -------------------------------------------------------------------------

void SetColorKey(int r, int g, int b) {
    P()->key_r = r;
    P()->key_g = g;
    P()->key_b = b;
}

int LoadImage(const char* path) {
    Platform* p = P();
    if (!p->renderer || !path) return kNone;
    std::string bytes;
    Pixels px;
    if (!ReadWholeFile(path, &bytes) || !DecodeImage(bytes, &px)) return kNone;
    for (size_t i = 0; i < px.rgba.size(); i += 4)
        if (px.rgba[i] == p->key_r && px.rgba[i + 1] == p->key_g && px.rgba[i + 2] == p->key_b) px.rgba[i + 3] = 0;
    // The companion mask "name_a.ext" gives the alpha channel from its grey levels.
    std::string mask_path = path;
    size_t dot = mask_path.rfind('.');
    size_t slash = mask_path.rfind('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        mask_path.insert(dot, "_a");
        Pixels mask;
        std::string mask_bytes;
        if (ReadWholeFile(mask_path.c_str(), &mask_bytes) && DecodeImage(mask_bytes, &mask) && mask.w == px.w &&
            mask.h == px.h)
            for (size_t i = 0; i < px.rgba.size(); i += 4) px.rgba[i + 3] = mask.rgba[i];
    }
    SDL_Texture* t = SDL_CreateTexture(p->renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, px.w, px.h);
    if (!t) return kNone;
    SDL_UpdateTexture(t, nullptr, px.rgba.data(), px.w * 4);
    auto img = std::make_unique<Image>();
    img->texture = std::shared_ptr<SDL_Texture>(t, SDL_DestroyTexture);
    img->rect = {0, 0, px.w, px.h};
    if (p->headless) {
        img->sheet = std::make_shared<Sheet>();
        img->sheet->pixels.resize(size_t(px.w) * size_t(px.h));
        std::memcpy(img->sheet->pixels.data(), px.rgba.data(), img->sheet->pixels.size() * 4);
        img->sheet->w = px.w;
        img->sheet->h = px.h;
    }
    return AddImage(std::move(img));
}

int SubImage(int x, int y, int w, int h, int image) {
    Image* src = GetImage(image);
    if (!src || w <= 0 || h <= 0) return kNone;
    auto img = std::make_unique<Image>();
    img->texture = src->texture;
    img->rect = {src->rect.x + x, src->rect.y + y, w, h};
    img->sheet = src->sheet;
    return AddImage(std::move(img));
}

void DeleteImage(int image) {
    if (GetImage(image)) P()->images[size_t(image)].reset();
}

bool ImageSize(int image, int* w, int* h) {
    Image* img = GetImage(image);
    if (!img) return false;
    *w = img->rect.w;
    *h = img->rect.h;
    return true;
}

// ---- drawing ------------------------------------------------------------------------

void SetBlend(int mode, int param) {
    P()->blend = mode == kBlendAdd ? kBlendAdd : kBlendAlpha;
    P()->param = std::clamp(param, 0, 255);
}
int BlendMode() { return P()->blend; }

void SetBrightness(int r, int g, int b) {
    P()->bright_r = std::clamp(r, 0, 255);
    P()->bright_g = std::clamp(g, 0, 255);
    P()->bright_b = std::clamp(b, 0, 255);
}

void SetClip(int x1, int y1, int x2, int y2) {
    Platform* p = P();
    if (!p->renderer) return;
    x1 = std::clamp(x1, 0, kScreenW);
    x2 = std::clamp(x2, 0, kScreenW);
    y1 = std::clamp(y1, 0, kScreenH);
    y2 = std::clamp(y2, 0, kScreenH);
    SDL_Rect r = {x1, y1, std::max(0, x2 - x1), std::max(0, y2 - y1)};
    p->clip = r;
    p->clip_empty = r.w == 0 || r.h == 0;
    // Undrawn, the renderer is told when drawing resumes.
    if (!p->clip_empty && !p->drawing_disabled) SDL_RenderSetClipRect(p->renderer, &r);
}

namespace {

// The headless screen's copies that the software renderer would make in its
// generic per-pixel loop (a brightness, an opacity or additive blending), made
// by BlendCopy instead, to the same pixels and clipped as the renderer clips.
// False leaves the copy to the renderer.
bool FastCopy(const Image& img, float x, float y) {
    Platform* p = P();
    const bool additive = p->blend == kBlendAdd;
    const bool plain = !additive && p->param == 255 && (p->bright_r & p->bright_g & p->bright_b) == 255;
    const SDL_Rect& r = img.rect;
    Sheet* sheet = img.sheet.get();
    // Positions that are not numbers stay with the renderer, whatever it makes of them.
    if (!p->surface || !sheet || plain || r.x < 0 || r.y < 0 || r.x + r.w > sheet->w || r.y + r.h > sheet->h ||
        std::isnan(x) || std::isnan(y))
        return false;
    const SDL_FRect want = {x, y, float(r.w), float(r.h)}, screen = {0, 0, float(kScreenW), float(kScreenH)};
    if (!SDL_HasIntersectionF(&want, &screen)) return true;
    int dx = int(x), dy = int(y), sx = r.x, sy = r.y, w = r.w, h = r.h;
    const SDL_Rect& c = p->clip;
    if (c.x > dx) w -= c.x - dx, sx += c.x - dx, dx = c.x;
    if (dx + w > c.x + c.w) w = c.x + c.w - dx;
    if (c.y > dy) h -= c.y - dy, sy += c.y - dy, dy = c.y;
    if (dy + h > c.y + c.h) h = c.y + c.h - dy;
    if (w <= 0 || h <= 0) return true;
    SDL_RenderFlush(p->renderer);  // what the renderer holds is drawn first

    Modulation m;
    m.r = uint32_t(p->bright_r), m.g = uint32_t(p->bright_g), m.b = uint32_t(p->bright_b), m.a = uint32_t(p->param);
    const bool same = m.r == sheet->last.r && m.g == sheet->last.g && m.b == sheet->last.b && m.a == sheet->last.a;
    if (!same) {
        sheet->last = m;
        sheet->runs = 0;
        sheet->premodulated.clear();
    }
    // Drawn the same way this often running (a background, frame after
    // frame), the picture is worth keeping premodulated; a fade is not.
    constexpr int kRunsToKeep = 8;
    if (++sheet->runs == kRunsToKeep) {
        sheet->premodulated.resize(sheet->pixels.size());
        Premodulate(sheet->pixels.data(), sheet->premodulated.data(), int(sheet->pixels.size()), m);
    }
    auto* screen_px = static_cast<uint32_t*>(p->surface->pixels);
    const int screen_stride = p->surface->pitch / 4;
    uint32_t* to = screen_px + size_t(dy) * size_t(screen_stride) + size_t(dx);
    const size_t from = size_t(sy) * size_t(sheet->w) + size_t(sx);
    if (!sheet->premodulated.empty())
        Combine(sheet->premodulated.data() + from, sheet->w, to, screen_stride, w, h, additive);
    else
        BlendCopy(sheet->pixels.data() + from, sheet->w, to, screen_stride, w, h, m, additive);
    return true;
}

}  // namespace

void DrawImage(float x, float y, int image) {
    Image* img = GetImage(image);
    if (!img || !CanDraw() || FastCopy(*img, x, y)) return;
    ApplyBlend(img->texture.get());
    SDL_FRect dst = {x, y, float(img->rect.w), float(img->rect.h)};
    SDL_RenderCopyF(P()->renderer, img->texture.get(), &img->rect, &dst);
}

void DrawImageStretched(float x1, float y1, float x2, float y2, int image) {
    Image* img = GetImage(image);
    if (!img || !CanDraw()) return;
    ApplyBlend(img->texture.get());
    SDL_FRect dst = {std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1)};
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    if (x2 < x1) flip = SDL_RendererFlip(flip | SDL_FLIP_HORIZONTAL);
    if (y2 < y1) flip = SDL_RendererFlip(flip | SDL_FLIP_VERTICAL);
    SDL_RenderCopyExF(P()->renderer, img->texture.get(), &img->rect, &dst, 0.0, nullptr, flip);
}

namespace {

// A blended box on the headless screen, by Combine: the renderer's fill is the
// same sum with one premodulated colour (its channels times the opacity / 255).
void FastBox(const SDL_Rect& box, uint32_t rgb) {
    Platform* p = P();
    SDL_Rect r;
    if (!SDL_IntersectRect(&box, &p->clip, &r)) return;
    const uint32_t a = uint32_t(p->param);
    auto channel = [&](int shift, int bright) { return (((rgb >> shift) & 255) * uint32_t(bright) / 255) * a / 255; };
    const uint32_t colour =
        (a << 24) | (channel(16, p->bright_r) << 16) | (channel(8, p->bright_g) << 8) | channel(0, p->bright_b);
    if ((colour & 0xffffff) == 0 && (a == 0 || p->blend == kBlendAdd)) return;  // changes nothing
    SDL_RenderFlush(p->renderer);  // what the renderer holds is drawn first
    uint32_t row[kScreenW];
    std::fill(row, row + r.w, colour);
    const int stride = p->surface->pitch / 4;
    Combine(row, 0, static_cast<uint32_t*>(p->surface->pixels) + size_t(r.y) * size_t(stride) + size_t(r.x), stride,
            r.w, r.h, p->blend == kBlendAdd);
}

}  // namespace

void DrawBox(int x1, int y1, int x2, int y2, uint32_t rgb) {
    if (!CanDraw()) return;
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    if (x1 == x2 || y1 == y2) return;
    SDL_Rect r = {x1, y1, x2 - x1, y2 - y1};
    if (P()->surface) return FastBox(r, rgb);
    SetDrawColour(rgb);
    SDL_RenderFillRect(P()->renderer, &r);
}

void DrawLine(int x1, int y1, int x2, int y2, uint32_t rgb) {
    if (!CanDraw()) return;
    SetDrawColour(rgb);
    SDL_RenderDrawLine(P()->renderer, x1, y1, x2, y2);
}

void SetDrawingDisabled(bool disabled) {
    Platform* p = P();
    if (p->drawing_disabled && !disabled && p->renderer && !p->clip_empty) SDL_RenderSetClipRect(p->renderer, &p->clip);
    p->drawing_disabled = disabled;
}
bool DrawingDisabled() { return P()->drawing_disabled; }

// ---- sound --------------------------------------------------------------------------

void SetSoundMode(SoundMode mode) { P()->sound_mode = mode; }

int LoadSound(const char* path, int buffers) {
    std::string bytes;
    if (!path || !ReadWholeFile(path, &bytes)) return kNone;
    Platform* p = P();
    int id = p->sound_mode == SoundMode::kStream ? p->mixer.LoadStream(std::move(bytes), buffers)
                                                 : p->mixer.LoadMemory(std::move(bytes), buffers);
    return id < 0 ? kNone : id;
}

void PlaySound(int sound, bool loop) { P()->mixer.Play(sound, loop); }
void StopSound(int sound) { P()->mixer.Stop(sound); }
bool IsSoundPlaying(int sound) { return P()->mixer.IsPlaying(sound); }
int64_t SoundLengthMs(int sound) { return P()->mixer.Length(sound) * 1000 / kMixRate; }
void SetSoundVolume(int sound, int volume) { P()->mixer.SetVolume(sound, volume); }
void DeleteSound(int sound) { P()->mixer.Delete(sound); }
void HoldSounds(int except) { P()->mixer.Hold(true, except); }
void ReleaseSounds() { P()->mixer.Hold(false, kNone); }
int LiveImageCount() {
    int n = 0;
    for (const auto& image : P()->images) n += image ? 1 : 0;
    return n;
}

int LiveSoundCount() { return P()->mixer.SoundCount(); }

void SetMixingDisabled(bool disabled) { P()->mixing_disabled = disabled; }

// ---- input --------------------------------------------------------------------------

bool KeyHeld(int scan_code) {
    Platform* p = P();
    if (p->headless) return p->script.KeyHeld(p->input_frame, scan_code);
    if (!p->window) return false;
    const Uint8* state = SDL_GetKeyboardState(nullptr);
    for (const KeyMap& k : kKeys)
        if (k.code == scan_code) return state[k.sdl] != 0;
    return false;
}

uint32_t JoypadState() {
    Platform* p = P();
    if (p->headless) return p->script.PadState(p->input_frame);
    constexpr int kDeadZone = 32767 / 4;
    uint32_t bits = 0;
    auto axes = [&](int x, int y) {
        if (y > kDeadZone) bits |= 1;
        if (x < -kDeadZone) bits |= 2;
        if (x > kDeadZone) bits |= 4;
        if (y < -kDeadZone) bits |= 8;
    };
    if (p->pad) {
        SDL_GameController* c = p->pad;
        axes(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX), SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
        if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN)) bits |= 1;
        if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) bits |= 2;
        if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) bits |= 4;
        if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP)) bits |= 8;
        // Buttons 1 to 12, in this fixed order: south, east, west, north, left
        // shoulder, right shoulder, back, start, left stick, right stick, left
        // trigger, right trigger (a trigger counts past half way).
        static const SDL_GameControllerButton kOrder[] = {
            SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X,
            SDL_CONTROLLER_BUTTON_Y, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
            SDL_CONTROLLER_BUTTON_BACK, SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_LEFTSTICK,
            SDL_CONTROLLER_BUTTON_RIGHTSTICK};
        int k = 0;
        for (SDL_GameControllerButton b : kOrder) {
            if (SDL_GameControllerGetButton(c, b)) bits |= 1u << (4 + k);
            ++k;
        }
        if (SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > 16384) bits |= 1u << 14;
        if (SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > 16384) bits |= 1u << 15;
    } else if (p->stick) {
        SDL_Joystick* j = p->stick;
        axes(SDL_JoystickGetAxis(j, 0), SDL_JoystickGetAxis(j, 1));
        if (SDL_JoystickNumHats(j) > 0) {
            Uint8 hat = SDL_JoystickGetHat(j, 0);
            if (hat & SDL_HAT_DOWN) bits |= 1;
            if (hat & SDL_HAT_LEFT) bits |= 2;
            if (hat & SDL_HAT_RIGHT) bits |= 4;
            if (hat & SDL_HAT_UP) bits |= 8;
        }
        int n = std::min(SDL_JoystickNumButtons(j), 28);
        for (int k = 0; k < n; ++k)
            if (SDL_JoystickGetButton(j, k)) bits |= 1u << (4 + k);
    }
    return bits;
}

bool LoadInputScript(const std::string& path, std::string* error) { return P()->script.Load(path, error); }
void SetInputFrame(uint32_t frame_step) { P()->input_frame = frame_step; }

// ---- clock --------------------------------------------------------------------------

uint32_t Ticks() {
    Platform* p = P();
    if (p->headless) return uint32_t(p->virtual_ms);
    return SDL_GetTicks();
}

void Sleep(uint32_t ms) {
    Platform* p = P();
    if (p->headless) {
        p->virtual_ms += ms;
        PullMixer(ms);
        return;
    }
    SDL_Delay(ms);
}

int64_t CalendarTime() {
    Platform* p = P();
    if (p->headless) return p->calendar_start + int64_t(p->virtual_ms / 1000);
    return int64_t(time(nullptr));
}

DateTime LocalTime() {
    time_t t = time_t(CalendarTime());
    struct tm tm;
    if (P()->headless)
        gmtime_r(&t, &tm);
    else
        localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

void SetCalendarStart(int64_t seconds) { P()->calendar_start = seconds; }

// ---- files --------------------------------------------------------------------------

int FileOpen(const char* path) { return path ? P()->files.Open(path) : 0; }
int64_t FileRead(int file, void* dst, int64_t count) { return P()->files.Read(file, dst, count); }
int FileSeek(int file, int64_t offset, int origin) { return P()->files.Seek(file, offset, origin); }
int64_t FileTell(int file) { return P()->files.Tell(file); }
int FileEof(int file) { return P()->files.Eof(file); }
int FileClose(int file) { return P()->files.Close(file); }

bool ReadWholeFile(const char* path, std::string* out) {
    int f = FileOpen(path);
    if (!f) return false;
    FileSeek(f, 0, 2);
    int64_t size = FileTell(f);
    FileSeek(f, 0, 0);
    out->assign(size_t(std::max<int64_t>(size, 0)), '\0');
    bool ok = size <= 0 || FileRead(f, out->data(), size) == size;
    FileClose(f);
    return ok;
}

FILE* OpenRegularFile(const std::string& path) { return archive::OpenRegular(path); }

bool RefusedArchive(std::string* path, std::string* cause) {
    const archive::Layer& files = P()->files;
    if (files.RejectedArchive().empty()) return false;
    *path = files.RejectedArchive();
    // Named as the player knows it: relative to the game folder when inside it.
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) {
        const std::string prefix = std::string(cwd) + "/";
        if (path->compare(0, prefix.size(), prefix) == 0) path->erase(0, prefix.size());
    }
    *cause = files.RejectedCause();
    return true;
}

void SetArchiveEnabled(bool on) { P()->files.SetEnabled(on); }
void SetArchiveExtension(const char* ext) { P()->files.SetExtension(ext); }
void SetArchiveKey(const char* key) { P()->files.SetKeyString(key); }

}  // namespace media
