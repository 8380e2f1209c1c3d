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

// Writes through a temporary file in the same folder, flushed and renamed over
// the old one; creates the save folder when missing. A failed write leaves the old file,
// says so on stderr and returns false: the game goes on.
bool WriteSaveFile(const std::string& path, const uint8_t* payload, size_t n);
// Reads and checks a save file. Any failure is fatal: one line naming the file
// and the cause, then the ordinary shutdown.
void ReadSaveFile(const std::string& path, uint8_t* payload, size_t n);
bool FileExists(const std::string& path);
// Deletes a save file and flushes its folder; a missing file is no error.
void RemoveSaveFile(const std::string& path);
// Removes the temporary files ("<name>.qv.tmp") a crash during a save left in
// `dir`; called once at start.
void RemoveStaleTemporaries(const std::string& dir);
// A rename or a delete is only durable once the folder itself is flushed;
// false when the flush failed.
bool SyncFolder(const std::string& dir);
// Size in bytes, or -1.
int64_t FileSize(const std::string& path);

}  // namespace records
