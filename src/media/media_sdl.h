// What the files of the SDL platform layer share: the one platform state and
// the helpers one part of the layer offers the others. Only src/media/media_*.cpp
// include it.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "media/blit.h"
#include "media/input_script.h"
#include "media/media.h"
#include "media/mixer.h"

namespace media {

struct Sheet;

// One way a piece is drawn, and the piece premodulated for it from its
// second draw on.
struct PieceWay {
    Modulation m;
    uint64_t used = 0;  // the piece's draw count at its last use
    std::vector<uint32_t> premodulated;
};

struct Image {
    std::shared_ptr<SDL_Texture> texture;  // shared by a sheet and its sub-images
    SDL_Rect rect;
    std::shared_ptr<Sheet> sheet;  // the game's own screen only
    // The piece premodulated for the ways it is drawn again and again (a
    // spark's opacity at each age, the playback banner's pulse).
    std::vector<PieceWay> ways;
    uint64_t draws = 0;
    int opaque_or_clear = -1;  // every pixel's alpha 0 or 255: 1, or not: 0; -1 until asked
};

// One way a picture is drawn (its brightness and opacity), and the picture
// premodulated for it once it has been drawn that way often enough.
struct DrawnWay {
    Modulation m;
    uint64_t drawn = 0;                  // pixels drawn this way since the slot was taken
    uint64_t used = 0;                   // the sheet's draw count at its last use
    std::vector<uint32_t> premodulated;  // when not empty
};

// A loaded picture's pixels as its texture holds them, for the headless
// screen's own copies (FastCopy), and premodulated for the few ways it is
// drawn most: a sheet of shots is drawn several ways in every frame.
struct Sheet {
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    std::array<DrawnWay, 4> ways;
    uint64_t draws = 0;
};

struct Platform {
    bool started = false;
    bool headless = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* surface = nullptr;  // headless target
    SDL_Texture* target = nullptr;   // window-mode back buffer
    bool fullscreen = true;
    bool window_manager = true;  // false: an X server with no window manager
    bool whole_multiples = false;
    SDL_Texture* upscaled = nullptr;  // the back buffer at a whole multiple, for fill scaling
    int upscaled_factor = 0;
    bool hidden = false;      // minimised or hidden: nothing is drawn
    bool focus_lost = false;  // until TakeFocusLoss
    bool focused = true;      // false from a focus loss until the focus comes back

    // Window mode where GL draws on the processor (no GL driver): the game
    // draws on `surface` as headless, and Present enlarges it into the
    // window's own surface (media_window.cpp).
    bool own_scaling = false;
    SDL_Surface* shown_on = nullptr;  // the window surface last drawn into
    SDL_Rect shown_at = {0, 0, 0, 0};
    bool shown_whole = false;
    ScaleAxis across, down;
    std::vector<uint32_t> shown;   // the picture last presented, or held back
    bool picture_pending = false;  // `shown` differs from what the window shows
    std::vector<uint32_t> scale_rows;
    SDL_Surface* enlarged = nullptr;  // for a window surface of another pixel format
    // Presenting only what is worth it: the window needs the picture again
    // (shown, exposed, resized, the focus back), something was drawn since
    // the last present (GL), frames since the last present.
    bool present_due = true;
    bool drawn = true;
    uint32_t frames_unpresented = 0;
    int lock_fd = -1;
    std::string lock_path, start_error;
    std::function<void(const std::string& png)> keep_screenshot;

    // drawing state
    int blend = kBlendAlpha, param = 255;
    int bright_r = 255, bright_g = 255, bright_b = 255;
    int key_r = 255, key_g = 0, key_b = 255;
    bool drawing_disabled = false;
    SDL_Rect clip = {0, 0, kScreenW, kScreenH};
    bool clip_empty = false;  // the renderer cannot clip to nothing, so we skip
    std::vector<std::unique_ptr<Image>> images;
    // The picture kept by KeepPicture: pixels headless, a texture in a window.
    std::vector<uint32_t> kept_pixels;
    SDL_Texture* kept = nullptr;

    // sound
    Mixer mixer;
    SoundMode sound_mode = SoundMode::kMemory;
    SDL_AudioDeviceID audio = 0;
    bool mixing_disabled = false;
    bool plays_silenced = false;  // PlaySound starts nothing (a replay run on unseen)
    uint32_t last_silent_mix = 0;
    MixSink mix_sink;                      // headless: hears every block mixed
    std::vector<std::string> heard_paths;  // empty: every sound is heard

    // capture (headless)
    ScreenSink screen_sink;

    // clock
    uint64_t virtual_ms = 0;
    double mix_carry = 0;
    int64_t calendar_start = 1230768000;

    // input
    InputScript script;
    uint32_t input_frame = 0;
    SDL_GameController* pad = nullptr;
    SDL_Joystick* stick = nullptr;
    int button_key[6] = {0, 0, 0, 0, 0, 0};  // the player's keys (raw), 0: place and label
    int raw_press = 0;                       // first key pressed since TakeRawKeyPress
    uint32_t raw_frame = UINT32_MAX;         // headless: the step last looked at
    bool script_pad = false;                 // headless: the script has held a pad bit

    archive::Layer files;
};

// The platform state; lives until the process ends. Inline: every draw
// and every key asks for it.
inline Platform* P() {
    static Platform* const p = new Platform;
    return p;
}

// window (media_window.cpp)
bool CheckDisplay();
bool HasWindowManager(SDL_Window* window);
void ApplyFullscreen();
void SetTarget();
void TakeScreenshot();
// Hands a headless frame to its sink; true when a window or page shows frames.
bool PresentToScreen(Platform* p);

// drawing (media_draw.cpp)
bool CanDraw();

// sound (media_audio.cpp)
void OpenAudio();
void PullMixer(uint32_t ms);

// input (media_input.cpp)
void OpenPads();
void ClosePads();

// the window's icon (media_icon.cpp)
SDL_Surface* MakeIcon();

// the single-instance lock (media_files.cpp)

}  // namespace media
