/*
 * Seals payloads into the save-file envelope, opens them again with their checks, and holds the
 * save folder's path. Sealing lays out the plain bytes, sums them and scrambles last; unsealing
 * goes the other way. Both reseed the shared random generator, so a caller in the middle of a game
 * must save and restore its state.
 */
#include <algorithm>
#include <cstring>

#include "core/core.h"
#include "media/media.h"
#include "records/records.h"

namespace records {

namespace {

using core::GetU32;
using core::Put32;

// The sum wraps at 32 bits, which does no harm because sealing and checking wrap alike.
uint32_t ByteSum(const uint8_t* p, size_t n) {
    uint32_t sum = 0;
    for (size_t i = 0; i < n; ++i) sum += p[i];
    return sum;
}

// XOR with the same stream undoes itself, so one function both scrambles and restores. It must
// start at offset 0 with the same seed, or every byte gets the wrong draw.
void Scramble(uint8_t* p, size_t n, uint32_t seed) {
    media::SeedRandom(seed);
    for (size_t i = 0; i < n; ++i) p[i] ^= uint8_t(media::Random(255));
}

}  // namespace

std::vector<uint8_t> SealPayload(const uint8_t* payload, size_t n, uint32_t calendar_seconds) {
    std::vector<uint8_t> f(n + kEnvelope);
    media::SeedRandom(calendar_seconds);
    // The file's seed is itself a draw, so the same payload sealed with the same calendar second
    // gives the same bytes.
    uint32_t seed = media::Random(999999999);
    Put32(f.data() + n + 72, seed);
    for (size_t i = 0; i < n; ++i) f[i] = payload[n - 1 - i];
    Put32(f.data() + n + 64, kIdentity);
    media::SeedRandom(seed);
    for (size_t i = 0; i < 64; ++i) f[n + i] = uint8_t(media::Random(255));
    // Covers everything before it, so payload, identity and check block must be in place by now.
    // For a payload of 4 bytes the sum is at 72 and the seed at 76, in a file of 80.
    Put32(f.data() + n + 68, ByteSum(f.data(), n + 68));
    // Stops short of the seed, which must stay readable for the file to be opened.
    Scramble(f.data(), n + 72, seed);
    return f;
}

bool UnsealInPlace(uint8_t* f, size_t size, size_t n, std::string* cause) {
    if (size < n + kEnvelope) {
        *cause = "too short";
        return false;
    }
    uint32_t seed = GetU32(f + n + 72);
    // The sum was taken over plain bytes, so this comes first. From here on the buffer is changed,
    // and a caller whose check fails no longer has the sealed bytes.
    Scramble(f, n + 72, seed);
    if (ByteSum(f, n + 68) != GetU32(f + n + 68)) {
        *cause = "check sum mismatch (damaged or edited)";
        return false;
    }
    // Unscrambling has used up n + 72 draws, so the generator is seeded again to give the 64 the
    // block was made from.
    media::SeedRandom(seed);
    for (size_t i = 0; i < 64; ++i)
        if (f[n + i] != uint8_t(media::Random(255))) {
            *cause = "check block mismatch (damaged or edited)";
            return false;
        }
    if (GetU32(f + n + 64) != kIdentity) {
        *cause = "not a save file of this game";
        return false;
    }
    std::reverse(f, f + n);
    return true;
}

bool UnsealPayload(const std::vector<uint8_t>& file, size_t n, uint8_t* payload, std::string* cause) {
    if (file.size() < n + kEnvelope) {
        *cause = "too short";
        return false;
    }
    // Works on a copy, so `file` stays sealed and `payload` is touched only on success. Bytes
    // beyond the envelope are ignored.
    std::vector<uint8_t> f(file.begin(), file.begin() + long(n + kEnvelope));
    if (!UnsealInPlace(f.data(), f.size(), n, cause)) return false;
    std::copy(f.begin(), f.begin() + long(n), payload);
    return true;
}

namespace {

std::string g_save_dir = "data/sd";

}  // namespace

const std::string& SaveDir() { return g_save_dir; }
// An empty name brings back the default folder.
void SetSaveDir(const std::string& dir) { g_save_dir = dir.empty() ? std::string("data/sd") : dir; }
std::string SavePath(const std::string& name) { return g_save_dir + "/" + name; }

bool IsSaveFileName(const std::string& name) { return name == "sd.qv" || name == "cfg.qv" || IsReplayFileName(name); }

WriteResult WriteSaveFile(const std::string& path, const uint8_t* payload, size_t n) {
    const std::vector<uint8_t> bytes = SealPayload(payload, n, uint32_t(media::CalendarTime()));
    return WritePlayerFile(path, std::string(bytes.begin(), bytes.end()));
}

void ReadSealedFile(const std::string& path, size_t cap, std::string* file) {
    const ReadResult r = ReadPlayerFile(path, cap, file);
    if (r == ReadResult::kTooLarge) core::Fatal(path, "damaged (longer than a save file of its kind)");
    if (r != ReadResult::kRead) core::Fatal(path, ReadFailure(r, cap));
}

void ReadSaveFile(const std::string& path, uint8_t* payload, size_t n) {
    // A save file is never larger than its envelope: anything beyond would
    // not be read anyway, and a huge file must not be loaded whole.
    std::string file;
    // A longer file is fatal here already; a shorter one passes and is then refused as too short.
    ReadSealedFile(path, n + kEnvelope, &file);
    std::string cause;
    if (!UnsealInPlace(reinterpret_cast<uint8_t*>(file.data()), file.size(), n, &cause)) core::Fatal(path, cause);
    memcpy(payload, file.data(), n);
}

}  // namespace records
