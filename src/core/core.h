// Small truths shared by every layer above the platform: the fatal-error
// path, byte order, the text tokens every script of the game is written in,
// the sine table and truncation, masked values and the volume curve. The
// picture table and its loader are apart, in core/pictures.h.
//
// Owns: the sine table (filled once at start-up, read only after) and the
// fatal handler (set once by the engine).
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/volume.h"  // the volume curve

namespace core {

// ---- fatal conditions --------------------------------------------------------

// What happens after a fatal condition has been said: the engine installs its
// shutdown here (status 1), so everything held is released on the way out.
using FatalHandler = void (*)();
void SetFatalHandler(FatalHandler handler);
// One line on stderr naming the file and the cause, then the fatal handler
// (without one, exit status 1 at once).
[[noreturn]] void Fatal(const std::string& file, const std::string& cause);
// A name or path as it may be printed in a one-line message: control bytes
// (a newline, an escape sequence, the C1 controls of UTF-8), backslashes and
// bytes that are no UTF-8 character come out as \xNN, byte by byte; every
// other character as it is. The one set of rules for every message: values
// in them go through records::Quoted, which uses it.
std::string Printable(const std::string& text);

// ---- paths read from the game's own scripts --------------------------------------

// True for a path that stays inside the game's data: "data/res/..." with no
// empty, "." or ".." component and no control byte. Paths named by the story
// and the track list are checked against it before anything is opened.
bool IsResourcePath(const char* path);

// ---- the game's data ------------------------------------------------------------

// The value the start-up marker file data/res/mirel.mrl holds (the asset
// build writes it, the game checks it).
constexpr uint32_t kMarkerValue = 0x4C54564Du;
// The key string of the game's resource archives.
constexpr const char* kArchiveKey = "k907lamp";

// ---- byte order: every file format of the game is little-endian ----------------

inline uint32_t GetU32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline int32_t Get32(const uint8_t* p) { return int32_t(GetU32(p)); }
inline void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// ---- text tokens ---------------------------------------------------------------
// The stage scripts, the story, the roll timing and the track list are all
// read a byte at a time through the archive layer. Tokens are separated by
// NUL, CR, LF, space and comma (a tab is an ordinary character).

constexpr int kMaxToken = 31;

bool IsSeparator(uint8_t c);
// The next token into buf (at most cap - 1 characters; the rest of a longer
// token is read and dropped). Empty only at the end of the file.
void ReadToken(int file, char* buf, size_t cap);
// The next byte that is not a separator; at the end, the last byte read or 0.
uint8_t ReadSymbol(int file);
// The C library's number rules, bounded to 32 bits.
int32_t ParseInt(const char* s);
float ParseFloat(const char* s);

// ---- the sine table and truncation ----------------------------------------------

// The sine of every whole degree.
extern float g_sine[360];
// Fills the table by the half-angle identity in single precision, so every
// machine gets the same values (they agree with the true sine to 2e-5).
void FillSineTable();
// Whole-degree sine and cosine from the table, for any angle.
float SinDeg(int32_t degrees);
float CosDeg(int32_t degrees);
// Float to int, truncating toward zero, defined for every value (NaN gives 0,
// out-of-range values the nearest end).
inline int32_t Trunc(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return int32_t(v);
}

// Fades by a fixed step per frame: 255 over 32 frames, and over 64.
constexpr float kFade32Step = 7.96875f;
constexpr float kFade64Step = 3.984375f;

// ---- masked values ---------------------------------------------------------------

// The score, the lives and the table scores are held XOR-ed with a key that
// changes on every write, so a memory editor cannot find them by value. Every
// read and write goes through Get and Set.
class Masked {
public:
    Masked() = default;
    explicit Masked(int32_t v) { Set(v); }
    int32_t Get() const { return int32_t(stored_ ^ key_); }
    // Re-masks with a fresh key from the shared generator (which only ever
    // feeds pictures and masks, never the course of a game).
    void Set(int32_t v);

private:
    uint32_t key_ = 0;
    uint32_t stored_ = 0;
};

}  // namespace core
