// Files through the resource-archive layer, the clock, and the
// single-instance lock.
#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>

#include "media/media_sdl.h"
#ifdef __EMSCRIPTEN__
#include "media/media_web.h"
#endif

namespace media {

namespace {

// One lock file: open (making it), lock without waiting, and check that the
// file locked is still the one at the path. A copy that ends unlinks its lock
// file while it still holds it; another that opened the file just before
// would otherwise get a lock on a file nobody else can find, while the next
// copy locks a new one.
LockResult LockFile(const std::string& path, int* fd_out) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Never through a link, and only a regular file: the lock file is
        // ours, and a link or a FIFO there is not.
        int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        if (fd < 0) return LockResult::kUnavailable;
        struct stat own;
        if (fstat(fd, &own) != 0 || !S_ISREG(own.st_mode)) {
            close(fd);
            return LockResult::kUnavailable;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            close(fd);
            return LockResult::kBusy;
        }
        struct stat held, named;
        if (fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            *fd_out = fd;
            return LockResult::kHeld;
        }
        close(fd);  // unlinked under us: try the file now at the path
    }
    return LockResult::kBusy;
}

}  // namespace

LockResult TakeInstanceLock(const std::vector<std::string>& paths) {
    Platform* p = P();
    for (const std::string& path : paths) {
        int fd = -1;
        const LockResult r = LockFile(path, &fd);
        if (r == LockResult::kUnavailable) continue;  // a folder that cannot be written: the next one
        if (r == LockResult::kHeld) {
            p->lock_fd = fd;
            p->lock_path = path;
        }
        return r;
    }
    return LockResult::kUnavailable;
}

void ReleaseInstanceLock() {
    Platform* p = P();
    if (p->lock_fd >= 0) {
        // Unlinked while still held, so no copy can lock it and think it
        // the one at the path (see LockFile).
        unlink(p->lock_path.c_str());
        close(p->lock_fd);
    }
    p->lock_fd = -1;
    p->lock_path.clear();
}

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
#ifdef __EMSCRIPTEN__
    BrowserSleep(ms);  // the page's turn: the frame step's one yield
#else
    SDL_Delay(ms);
#endif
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

bool RenameWithoutReplacing(const std::string& from, const std::string& to) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;  // EINVAL: a file system without the flag
#endif
    // A new hard link never replaces anything, and the old name then goes.
    if (link(from.c_str(), to.c_str()) == 0) {
        unlink(from.c_str());
        return true;
    }
    // EMLINK cannot be a fresh file's own count: it is a file system saying no.
    if (errno != EPERM && errno != ENOSYS && errno != EOPNOTSUPP && errno != EMLINK) return false;
    // A file system without links (the browser's among them): a look, then a
    // plain rename. Only one copy of the game writes in a player's folder
    // there, so nothing can come between the two.
    struct stat st;
    if (lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return rename(from.c_str(), to.c_str()) == 0;
}

std::string NormaliseResourcePath(const std::string& path) { return archive::Layer::Normalise("", path); }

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
