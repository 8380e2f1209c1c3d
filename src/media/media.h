// The platform layer: every service the game needs from the machine, under the
// game's own names. Nothing above src/media includes SDL or a codec header.
//
// Handles are plain integers; kNone (-1) is the invalid handle and every call on
// it does nothing. Coordinates are the 640 x 480 logical screen.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace media {

constexpr int kNone = -1;
constexpr int kScreenW = 640;
constexpr int kScreenH = 480;
// The game's frame: every frame step is paced to it, and a video shows one
// presented screen for each.
constexpr uint32_t kFramePeriodMs = 31;

// ---- start-up and the frame ------------------------------------------------

struct Config {
    bool headless = false;  // software renderer, virtual clock, no devices
    bool windowed = false;  // window mode only: start in a window, not full screen
    const char* title = "Lun Tavo";
    // Window mode: the single-instance lock files, the first that can be
    // made (the save folder's, then one in the runtime folder), and who keeps
    // the PNG bytes of the screenshot F12 takes (the player's files are the
    // records' to write). Empty: neither.
    std::vector<std::string> lock_paths;
    std::function<void(const std::string& png)> keep_screenshot;
    // Told the last of `lock_paths` when none could be made (the game runs
    // on): the message is the caller's, who escapes the path.
    std::function<void(const std::string& path)> lock_unavailable;
    // The window's class (X11) and app id (Wayland): the desktop entry's id,
    // so that docks and compositors match the window to it.
    const char* app_id = "org.luntavo.LunTavo";
    // Scaling: false fills the largest 4:3 rectangle (sharp: whole multiples
    // by nearest neighbour, the rest linear); true keeps to whole multiples.
    bool whole_multiples = false;
};

enum class StartResult { kOk, kFailed, kAlreadyRunning };

// The single-instance lock, which window mode takes at start and End
// releases: an exclusive lock on the first of `paths` that can be opened.
// kBusy: another copy holds it; kUnavailable: no file could be opened.
enum class LockResult { kHeld, kBusy, kUnavailable };
LockResult TakeInstanceLock(const std::vector<std::string>& paths);
void ReleaseInstanceLock();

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
// Scaling, changeable while running (see Config::whole_multiples).
void SetWholeMultiples(bool on);
// The window's icon, from a picture read through the file layer.
bool SetWindowIcon(const char* path);
// True once after the window lost the input focus (and never headless).
bool TakeFocusLoss();
// Writes the back buffer as it stands to a PNG file; false on failure.
bool SaveScreenshot(const std::string& path);
// The back buffer as 640 x 480 RGBA bytes (alpha 255).
bool ReadScreen(std::vector<uint8_t>* rgba);
// Keeps a copy of the back buffer as it stands, and puts it back: a paused
// replay shows its picture again under marks drawn fresh each frame.
void KeepPicture();
void ShowKeptPicture();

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
// While set, PlaySound starts nothing (a replay run on unseen to a place is
// also run unheard); every other call acts as usual.
void SetPlaysSilenced(bool silenced);
// Stops every sound but `except`.
void StopSoundsBut(int except);
// Moves a playing sound to `ms` milliseconds from its start (a looping one
// wraps round), so that the music comes in where the game stands.
void SetSoundPosition(int sound, int64_t ms);
// Sound groups, each with its own volume on top of the sounds' own: the
// player's music and effect volumes, 0 (silent) to 10 (as the game sets them),
// 4 dB a step.
enum class SoundGroup { kEffects = 0, kMusic = 1 };
void SetSoundGroup(int sound, SoundGroup group);  // sounds start as effects
void SetGroupVolume(SoundGroup group, int level);
float GroupGain(int level);
// Headless: sounds keep exact time (ends, loops, is-playing) but nothing is
// decoded or mixed. Set before the first sound plays (--nodraw sets it).
void SetMixingDisabled(bool disabled);
// The mix: stereo float frames per second.
constexpr int kMixRate = 44100;
// Headless: `sink` is handed every block of the mix as the clock pulls it,
// `frames` stereo frames interleaved left, right, exactly what a player
// would hear; an empty function takes it away. Nothing reaches it while
// mixing is disabled.
using MixSink = std::function<void(const float* lr, int frames)>;
void SetMixSink(MixSink sink);
// Headless, for measuring one part of the mix: only sounds loaded from these
// paths from now on are heard; the others play on unheard (they keep their
// time, and the music still sets the level of what follows it). Empty: all.
void SetHeardPaths(std::vector<std::string> paths);
// A sound that follows the music: each play is turned down as far as it
// must be for its stream of plays to stay `lu` under the music's level over
// the last 3 seconds (measured as a listener hears it, with the low end a
// small speaker loses left out). 0: it keeps its own volume.
void SetSoundUnderMusic(int sound, float lu);

// ---- input --------------------------------------------------------------------

// Keyboard scan codes of the game's numbering.
enum Key {
    kKeyEscape = 1,
    kKeyZ = 44,
    kKeyX = 45,
    kKeyUp = 200,
    kKeyLeft = 203,
    kKeyRight = 205,
    kKeyDown = 208,
};
// The six buttons' keys (down, left, right, up, Z, X) answer both to the key
// at their place and to the key carrying their label on the player's layout,
// unless that key is another button's; the other keys by place only.
bool KeyHeld(int scan_code);

// Raw keys: any key by its place, numbered by the platform (0 = none), for
// the player's own choice of keys.
// The player's key for one of the six button keys above (kKeyDown ... kKeyX);
// 0 goes back to place and label. False for a code that is not a button's.
bool SetButtonKey(int scan_code, int raw_key);
// The raw keys a button answers to now (its own, or place and label).
std::vector<int> ButtonKeys(int scan_code);
// The raw key first pressed since the last call, or 0. Headless: a key named
// `k:NAME` in the input script, the step it starts to be held.
int TakeRawKeyPress();
// A raw key's stable name (its place, named as on a US keyboard: "W",
// "Left Shift") and back (0 for a name no key has); and what the player's
// layout prints on it ("Z" for the key at W's place on a French one).
std::string RawKeyName(int raw_key);
int RawKeyFromName(const std::string& name);
std::string RawKeyLabel(int raw_key);
// The raw key the player's layout prints a letter on ('A' ... 'Z'); the
// letter's place when no key carries it (a Cyrillic layout), and headless.
int RawKeyOfLetter(char letter);
// Whether a raw key is held now (headless: held by name in the script).
bool RawKeyHeld(int raw_key);
// Joypad 1: bits 0-3 down, left, right, up; bit 4 + k for button k.
uint32_t JoypadState();
// Whether a pad is connected now (hint lines name its buttons then).
// Headless: once the input script has held a pad bit.
bool PadConnected();

// Scripted input (headless): from frame step `frame` on, exactly these keys and
// pad bits are held until the next entry. A failure's words name neither the
// path nor escape what they quote of the file: the caller's message does both.
bool LoadInputScript(const std::string& path, std::string* error);
void SetInputFrame(uint32_t frame_step);

// ---- clock --------------------------------------------------------------------

uint32_t Ticks();  // milliseconds
void Sleep(uint32_t ms);
int64_t CalendarTime();  // seconds since 1970
struct DateTime {
    int year, month, day, hour, minute, second;
};
DateTime LocalTime();
void SetCalendarStart(int64_t seconds);  // headless only

// ---- random generator (MT19937, 1998 reference seeding) -----------------------

void SeedRandom(uint32_t seed);
uint32_t RandomNext();
uint32_t Random(uint32_t n);  // 0 ... n inclusive
// The generator's whole state: a stretch of a game run again from a kept
// state draws the same numbers (the sparks of a graze draw from it).
struct RandomState {
    uint32_t words[624];
    int index;
};
RandomState SaveRandom();
void RestoreRandom(const RandomState& state);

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
// Renames `from` to `to` only when nothing at all is at `to` (a dangling link
// counts), atomically where the file system can; false with errno EEXIST when
// something is there, or the rename's own errno.
bool RenameWithoutReplacing(const std::string& from, const std::string& to);
// A path as the resource-archive layer resolves it (backslash-separated, upper
// case, "." and ".." applied), so a check can judge the path that is opened.
std::string NormaliseResourcePath(const std::string& path);
// The last archive found but refused as damaged (its path and why); false
// when none was.
bool RefusedArchive(std::string* path, std::string* cause);
// Reads a whole file through the layer; false when it cannot be opened.
bool ReadWholeFile(const char* path, std::string* out);

void SetArchiveEnabled(bool on);
void SetArchiveExtension(const char* ext);
void SetArchiveKey(const char* key);

// ---- capture and video (headless) ------------------------------------------------

// Every screen the headless mode presents (640 x 480 words 0xAARRGGBB, rows
// `pitch` bytes apart), handed over as it is presented; an empty function
// hands nothing. What is handed over is exactly what a screenshot holds. The
// sound goes the same way through SetMixSink.
using ScreenSink = std::function<void(const uint32_t* argb, int pitch)>;
void SetScreenSink(ScreenSink sink);

// A video of the headless screen and mix, one video frame per presented
// screen (kFramePeriodMs each, the game's own rate) and the mix as its sound track,
// written by the encoder program through pipes. The container follows the
// extension (VideoExtensions()). The encoder writes the file the caller
// opened (its temporary); the caller puts it in place once CloseVideo
// succeeds, or removes it.
enum class VideoQuality { kSmall, kStandard, kHigh };
struct VideoSettings {
    int scale = 1;  // whole multiple of 640 x 480, pixel for pixel
    VideoQuality quality = VideoQuality::kStandard;
    bool silent = false;  // no sound track
    // The presented screens taken, counted from the first after OpenVideo:
    // from `first` up to, not including, `end` (-1: to the last). The sound
    // is cut at the same instants.
    int64_t first = 0, end = -1;
    // Called when the encoder can take no more (it failed, stalled, or the
    // disk is full): the caller ends the video with CloseVideo to learn why.
    std::function<void()> on_failure;
    // Called after each presented screen, taken or not, with the count so far.
    std::function<void(int64_t screens)> on_frame;
};
std::vector<std::string> VideoExtensions();
// False with the words for a name whose extension is none of them.
bool KnownVideoType(const std::string& path, std::string* error);
// False with the reason where no video can be made at all (a browser runs
// no other programs).
bool VideosPossible(std::string* why);
// From now on SIGINT, SIGTERM and SIGHUP ask a video to stop (every wait of
// the writer looks at the request) instead of ending the process, and a
// gone encoder is a failed write rather than SIGPIPE.
void WatchStopSignals();
// True once one of those signals came.
bool VideoInterrupted();
// Starts the encoder writing into `out` (a descriptor it duplicates; the
// caller keeps its own); `name` is the target's path, for messages. False
// with a one-line reason: an unknown extension, no encoder.
bool OpenVideo(int out, const std::string& name, const VideoSettings& settings, std::string* error);
// Hands over what is queued and waits, a bounded time, for the encoder to
// end; true when the file is whole, else false with the reason ("stopped"
// after a stop signal).
bool CloseVideo(std::string* error);
// Stops the encoder at once (nothing when no video is open).
void AbandonVideo();
// Screens handed to the encoder so far.
int64_t VideoFrames();

// ---- other copies of this program ------------------------------------------------

// Starts this program's own executable with `args` (no shell), its standard
// output and error on a pipe this side reads; kNone when it cannot start.
int StartCopy(const std::vector<std::string>& args);
// What the copy wrote since the last call (never waits).
std::string ReadCopy(int copy);
// -1 while it runs, else its exit status (128 + signal when killed).
int CopyStatus(int copy);
// Asks it to end (SIGTERM) and forgets it, without waiting: a stopped copy
// is reaped by TidyCopies, and one still running five seconds later is
// killed.
void StopCopy(int copy);
// Reaps stopped copies that have ended; call now and then (never waits).
void TidyCopies();
// A copy that must not outlive the program that started it: it gets SIGTERM
// when that one ends.
void EndWithParent();

}  // namespace media
