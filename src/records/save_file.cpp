#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/core.h"
#include "media/media.h"
#include "records/records.h"

namespace records {

namespace {

using core::GetU32;
using core::Put32;

uint32_t ByteSum(const uint8_t* p, size_t n) {
    uint32_t sum = 0;
    for (size_t i = 0; i < n; ++i) sum += p[i];
    return sum;
}

// The folder part of a path ("." for a bare name).
std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Creates every missing folder on the way to `dir`; false with errno set.
bool MakeFolders(const std::string& dir) {
    for (size_t p = 1; p <= dir.size(); ++p)
        if (p == dir.size() || dir[p] == '/')
            if (mkdir(dir.substr(0, p).c_str(), 0755) != 0 && errno != EEXIST) return false;
    struct stat st;
    if (stat(dir.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

void Scramble(uint8_t* p, size_t n, uint32_t seed) {
    media::SeedRandom(seed);
    for (size_t i = 0; i < n; ++i) p[i] ^= uint8_t(media::Random(255));
}

}  // namespace

std::vector<uint8_t> SealPayload(const uint8_t* payload, size_t n, uint32_t calendar_seconds) {
    std::vector<uint8_t> f(n + kEnvelope);
    media::SeedRandom(calendar_seconds);
    uint32_t seed = media::Random(999999999);
    Put32(f.data() + n + 72, seed);
    for (size_t i = 0; i < n; ++i) f[i] = payload[n - 1 - i];
    Put32(f.data() + n + 64, kIdentity);
    media::SeedRandom(seed);
    for (size_t i = 0; i < 64; ++i) f[n + i] = uint8_t(media::Random(255));
    Put32(f.data() + n + 68, ByteSum(f.data(), n + 68));
    Scramble(f.data(), n + 72, seed);
    return f;
}

bool UnsealPayload(const std::vector<uint8_t>& file, size_t n, uint8_t* payload, std::string* cause) {
    if (file.size() < n + kEnvelope) {
        *cause = "too short";
        return false;
    }
    std::vector<uint8_t> f(file.begin(), file.begin() + long(n + kEnvelope));
    uint32_t seed = GetU32(f.data() + n + 72);
    Scramble(f.data(), n + 72, seed);
    if (ByteSum(f.data(), n + 68) != GetU32(f.data() + n + 68)) {
        *cause = "check sum mismatch (damaged or edited)";
        return false;
    }
    media::SeedRandom(seed);
    for (size_t i = 0; i < 64; ++i)
        if (f[n + i] != uint8_t(media::Random(255))) {
            *cause = "check block mismatch (damaged or edited)";
            return false;
        }
    if (GetU32(f.data() + n + 64) != kIdentity) {
        *cause = "not a save file of this game";
        return false;
    }
    for (size_t j = 0; j < n; ++j) payload[j] = f[n - 1 - j];
    return true;
}

namespace {

std::string g_save_dir = "data/sd";

}  // namespace

bool SyncFolder(const std::string& dir) {
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = fsync(fd) == 0;
    close(fd);
    return synced;
}

const std::string& SaveDir() { return g_save_dir; }
void SetSaveDir(const std::string& dir) { g_save_dir = dir.empty() ? std::string("data/sd") : dir; }
std::string SavePath(const std::string& name) { return g_save_dir + "/" + name; }

bool FileExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

int64_t FileSize(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return int64_t(st.st_size);
}

bool WriteSaveFile(const std::string& path, const uint8_t* payload, size_t n) {
    std::vector<uint8_t> bytes = SealPayload(payload, n, uint32_t(media::CalendarTime()));
    std::string tmp = path + ".tmp";
    auto fail = [&](const char* what) {
        int cause = errno;
        unlink(tmp.c_str());
        fprintf(stderr, "lun-tavo: %s: cannot save (%s: %s); the game goes on\n", core::Printable(path).c_str(), what,
                strerror(cause));
        return false;
    };
    const std::string dir = FolderOf(path);
    if (!MakeFolders(dir)) {
        // Said once: without its folder nothing will be saved this session.
        static bool told = false;
        if (told) return false;
        told = true;
        return fail("create folder");
    }
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("create");
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t w = write(fd, bytes.data() + done, bytes.size() - done);
        if (w <= 0) {
            close(fd);
            return fail("write");
        }
        done += size_t(w);
    }
    if (fsync(fd) != 0) {
        close(fd);
        return fail("flush");
    }
    if (close(fd) != 0) return fail("close");
    if (rename(tmp.c_str(), path.c_str()) != 0) return fail("rename");
    // Until the folder is flushed the rename may not survive a crash: the
    // save has not been made. (The file stays; a replay no table names is
    // removed at the next start.)
    if (!SyncFolder(dir)) return fail("flush folder");
    return true;
}

void RemoveSaveFile(const std::string& path) {
    if (unlink(path.c_str()) == 0) SyncFolder(FolderOf(path));
}

void RemoveStaleTemporaries(const std::string& dir) {
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    bool removed = false;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        const std::string suffix = ".qv.tmp";
        // Only names this program writes: a temporary of anything else is not ours.
        if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::string stem = name.substr(0, name.size() - suffix.size());
        const bool replay = stem[0] == 'r' && IsReplayName(stem.c_str() + 1, stem.size());
        if (stem != "sd" && stem != "cfg" && !replay) continue;
        removed |= unlink((dir + "/" + name).c_str()) == 0;
    }
    closedir(d);
    if (removed) SyncFolder(dir);
}

void ReadSaveFile(const std::string& path, uint8_t* payload, size_t n) {
    // Only a regular file is read: a FIFO would hold the start for ever, a
    // folder would read as empty.
    FILE* f = media::OpenRegularFile(path);
    if (!f) core::Fatal(path, errno == EINVAL ? "not a regular file" : "cannot be opened");
    std::vector<uint8_t> bytes(n + kEnvelope);
    size_t got = fread(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    bytes.resize(got);
    std::string cause;
    if (!UnsealPayload(bytes, n, payload, &cause)) core::Fatal(path, cause);
}

}  // namespace records
