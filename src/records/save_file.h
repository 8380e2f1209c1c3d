// The save-file envelope shared by replays, the score table and the
// configuration. For a payload of n bytes the file holds n + 76 bytes:
//
//   offset   width  content (all but the seed XOR-ed with a key stream)
//   0        n      the payload in reverse byte order
//   n        64     check block: 64 draws r(255) right after seeding with S
//   n + 64   4      the game's identity value, little-endian
//   n + 68   4      byte sum of offsets 0 ... n + 67 before scrambling
//   n + 72   4      S, the file seed, little-endian, not scrambled
//
// The key stream is the shared generator seeded with S, one r(255) per byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/player_files.h"

namespace records {

constexpr uint32_t kIdentity = 0x56534C54u;
constexpr size_t kEnvelope = 76;
// The save folder, where the score table, the configuration and the replays
// live: "data/sd" (under the game folder) unless the program sets another
// at start. It is created when the first file is written.
const std::string& SaveDir();
void SetSaveDir(const std::string& dir);
// A file in the save folder.
std::string SavePath(const std::string& name);

// The sealed bytes of a payload, seeding the generator from `calendar_seconds`.
std::vector<uint8_t> SealPayload(const uint8_t* payload, size_t n, uint32_t calendar_seconds);
// Checks sealed bytes and copies the payload out; false with the cause.
bool UnsealPayload(const std::vector<uint8_t>& file, size_t n, uint8_t* payload, std::string* cause);
// The same on the file's own bytes (`size` of them, at least n + 76): on
// success the payload is in f[0, n), so a large file is never copied whole.
bool UnsealInPlace(uint8_t* f, size_t size, size_t n, std::string* cause);

// Writes through the player's-files writer (player_files.h), which makes the
// save folder when missing. kFailed leaves the old file and has said so on
// stderr: the game goes on.
WriteResult WriteSaveFile(const std::string& path, const uint8_t* payload, size_t n);
// Reads and checks a save file. Any failure is fatal: one line naming the file
// and the cause, then the ordinary shutdown.
void ReadSaveFile(const std::string& path, uint8_t* payload, size_t n);
// Reads a sealed file of at most `cap` bytes whole (not yet checked); a file
// that is missing, not a regular file or larger than `cap` is fatal.
void ReadSealedFile(const std::string& path, size_t cap, std::string* file);
// "sd.qv", "cfg.qv" and "r<name>.qv": the names the game writes in the save
// folder (their temporaries are the ones removed at start).
bool IsSaveFileName(const std::string& name);

}  // namespace records
