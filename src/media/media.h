// The platform layer: every service the game needs from the machine, under the
// game's own names. Nothing above src/media includes SDL or a codec header.
//
// Handles are plain integers; kNone (-1) is the invalid handle and every call on
// it does nothing. Coordinates are the 640 x 480 logical screen.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace media {

constexpr int kNone = -1;
constexpr int kScreenW = 640;
constexpr int kScreenH = 480;

// ---- start-up and the frame ------------------------------------------------

struct Config {
    bool headless = false;  // software renderer, virtual clock, no devices
    bool windowed = false;  // window mode only: start in a window, not full screen
    const char* title = "Lun Tavo";
    // Window mode: the single-instance lock file (removed by End), and the
    // folder F12 writes screenshots into. Empty: neither.
    std::string lock_path;
    std::string screenshot_dir;
};

enum class StartResult { kOk, kFailed, kAlreadyRunning };

// kFailed comes with StartError(): why, in one line (no display, a display
// that would not open, ...).
StartResult Start(const Config& config);
const std::string& StartError();
void End();

// Shows the back buffer (waiting for the vertical retrace in window mode). The
// back buffer keeps its content.
void Present();
// Handles window and device events; false when the window was closed or quit
// was requested.
bool PumpMessages();
// Writes the back buffer as it stands to a PNG file; false on failure.
bool SaveScreenshot(const std::string& path);
// The back buffer as 640 x 480 RGBA bytes (alpha 255).
bool ReadScreen(std::vector<uint8_t>* rgba);

// ---- images -------------------------------------------------------------------

void SetColorKey(int r, int g, int b);
// PNG or JPEG through the file layer; "name_a.ext" beside it, when present,
// supplies the alpha channel from its grey levels.
int LoadImage(const char* path);
int SubImage(int x, int y, int w, int h, int image);
void DeleteImage(int image);
bool ImageSize(int image, int* w, int* h);
// Live handles, for leak checks: images (sub-images included) and sounds.
int LiveImageCount();
int LiveSoundCount();

// ---- drawing ------------------------------------------------------------------

enum Blend { kBlendAlpha = 1, kBlendAdd = 2 };
void SetBlend(int mode, int param);
int BlendMode();
void SetBrightness(int r, int g, int b);
void SetClip(int x1, int y1, int x2, int y2);
void DrawImage(float x, float y, int image);
void DrawImageStretched(float x1, float y1, float x2, float y2, int image);
// Filled box; right and bottom edges exclusive; corners in either order.
void DrawBox(int x1, int y1, int x2, int y2, uint32_t rgb);
void DrawLine(int x1, int y1, int x2, int y2, uint32_t rgb);
inline uint32_t Rgb(int r, int g, int b) {
    return (uint32_t(r & 255) << 16) | (uint32_t(g & 255) << 8) | uint32_t(b & 255);
}
// Drawing does nothing while this is set (used to verify replays quickly).
void SetDrawingDisabled(bool disabled);
bool DrawingDisabled();

// ---- sound --------------------------------------------------------------------

enum class SoundMode { kMemory, kStream };
void SetSoundMode(SoundMode mode);
int LoadSound(const char* path, int buffers);
void PlaySound(int sound, bool loop);
void StopSound(int sound);
bool IsSoundPlaying(int sound);
// A loaded sound's length in milliseconds (0 for an invalid handle).
int64_t SoundLengthMs(int sound);
void SetSoundVolume(int sound, int volume);  // 0 ... 10000, level (v - 10000) / 100 dB
void DeleteSound(int sound);
// Freezes every sound playing now except `except` (it stays playing and goes
// on from where it stood when released); sounds played while held play as
// usual. The pause menu holds the scene's sounds, so that a scene timed by a
// sound (the ending waits for its tune) runs the same paused or not.
void HoldSounds(int except);
void ReleaseSounds();
// Headless: sounds keep exact time (ends, loops, is-playing) but nothing is
// decoded or mixed. Set before the first sound plays (--nodraw sets it).
void SetMixingDisabled(bool disabled);

// ---- input --------------------------------------------------------------------

// Keyboard scan codes of the game's numbering.
enum Key {
    kKeyEscape = 1, kKeyZ = 44, kKeyX = 45,
    kKeyUp = 200, kKeyLeft = 203, kKeyRight = 205, kKeyDown = 208,
};
bool KeyHeld(int scan_code);
// Joypad 1: bits 0-3 down, left, right, up; bit 4 + k for button k.
uint32_t JoypadState();

// Scripted input (headless): from frame step `frame` on, exactly these keys and
// pad bits are held until the next entry.
bool LoadInputScript(const std::string& path, std::string* error);
void SetInputFrame(uint32_t frame_step);

// ---- clock --------------------------------------------------------------------

uint32_t Ticks();  // milliseconds
void Sleep(uint32_t ms);
int64_t CalendarTime();  // seconds since 1970
struct DateTime { int year, month, day, hour, minute, second; };
DateTime LocalTime();
void SetCalendarStart(int64_t seconds);  // headless only

// ---- random generator (MT19937, 1998 reference seeding) -----------------------

void SeedRandom(uint32_t seed);
uint32_t RandomNext();
uint32_t Random(uint32_t n);  // 0 ... n inclusive

// ---- files (through the resource-archive layer) -------------------------------

int FileOpen(const char* path);  // 0 on failure
int64_t FileRead(int file, void* dst, int64_t count);
int FileSeek(int file, int64_t offset, int origin);
int64_t FileTell(int file);
int FileEof(int file);
int FileClose(int file);
// A plain file opened for reading only when it is a regular file: a FIFO, a
// device or a folder gives null with errno EINVAL, without waiting on it.
FILE* OpenRegularFile(const std::string& path);
// The last archive found but refused as damaged (its path and why); false
// when none was.
bool RefusedArchive(std::string* path, std::string* cause);
// Reads a whole file through the layer; false when it cannot be opened.
bool ReadWholeFile(const char* path, std::string* out);

void SetArchiveEnabled(bool on);
void SetArchiveExtension(const char* ext);
void SetArchiveKey(const char* key);

}  // namespace media
