#include "records/player_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "core/core.h"
#include "media/media.h"

namespace records {

PlayerFiles g_player_files;

namespace {

// True when a test's stand-in fails this step (errno is then its cause).
bool Faulted(FileStep step, const std::string& path) {
    return g_player_files.fault && g_player_files.fault(step, path);
}

// The temporaries this process has made and not yet committed or removed,
// by path and by name. A temporary of our own number whose name is not among
// them is an earlier process's, which had the same number (after a restart,
// in a container); by name alone, so a held one is never taken for stale.
// The paths are for the process's end: a fatal condition in the middle of a
// write leaves nothing behind (only a kill does, and the next start sees to
// that). A file may be written on a thread of its own (a video), so the two
// are kept under a lock.
struct Held {
    std::mutex lock;
    std::set<std::string> names, paths;
};
Held& HeldTemporaries() {
    static Held held;
    return held;
}

bool IsHeld(const std::string& name) {
    Held& h = HeldTemporaries();
    std::lock_guard<std::mutex> guard(h.lock);
    return h.names.count(name) > 0;
}

void Hold(const std::string& path) {
    Held& h = HeldTemporaries();
    std::lock_guard<std::mutex> guard(h.lock);
    static bool hooked = false;
    if (!hooked) atexit(RemoveHeldTemporaries);
    hooked = true;
    h.names.insert(NameOf(path));
    h.paths.insert(path);
}

void Release(const std::string& path) {
    Held& h = HeldTemporaries();
    std::lock_guard<std::mutex> guard(h.lock);
    h.names.erase(NameOf(path));
    h.paths.erase(path);
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

ReadResult ReadPlayerFile(const std::string& path, size_t cap, std::string* out, bool follow_link) {
    out->clear();
    // Non-blocking: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (follow_link ? 0 : O_NOFOLLOW));
    if (fd < 0 && errno == ELOOP && !follow_link) return ReadResult::kNotRegular;
    if (fd < 0) return errno == ENOENT && !PlayerFileExists(path) ? ReadResult::kMissing : ReadResult::kFailed;
    struct stat st;
    ReadResult result = ReadResult::kRead;
    if (fstat(fd, &st) != 0)
        result = ReadResult::kFailed;
    else if (!S_ISREG(st.st_mode))
        result = ReadResult::kNotRegular;
    else if (uint64_t(st.st_size) > cap)
        result = ReadResult::kTooLarge;
    // The size is known and within the cap before anything is allocated; one
    // byte more tells a file that grew while it was read.
    if (result == ReadResult::kRead) out->resize(size_t(st.st_size) + 1);
    size_t got = 0;
    while (result == ReadResult::kRead && got < out->size()) {
        const ssize_t n = read(fd, out->data() + got, out->size() - got);
        if (n == 0) break;
        if (n < 0) {
            if (errno != EINTR) result = ReadResult::kFailed;
            continue;
        }
        got += size_t(n);
        if (got == out->size()) {
            if (got > cap)
                result = ReadResult::kTooLarge;
            else
                out->resize(std::min(cap + 1, got + 65536));
        }
    }
    close(fd);
    if (result != ReadResult::kRead)
        out->clear();
    else
        out->resize(got);
    return result;
}

std::string ReadFailure(ReadResult r, size_t cap) {
    switch (r) {
        case ReadResult::kRead: return "read";
        case ReadResult::kMissing: return "missing";
        case ReadResult::kNotRegular: return "not a regular file";
        case ReadResult::kTooLarge: return "larger than " + std::to_string(cap) + " bytes";
        case ReadResult::kFailed: break;
    }
    return "cannot be read";
}

std::string TemporaryPath(const std::string& target, int n) {
    const size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    return dir + "." + NameOf(target) + "." + std::to_string(getpid()) + "-" + std::to_string(n) + ".tmp";
}

bool TemporaryTarget(const std::string& name, std::string* target, long* process) {
    // ".<target>.<process>-<n>.tmp": the target is what lies between the
    // leading dot and the last dot before the numbers.
    if (name.size() < 2 || name[0] != '.' || !EndsWith(name, ".tmp") || name.find('/') != std::string::npos)
        return false;
    const std::string core = name.substr(1, name.size() - 5);
    const size_t dot = core.rfind('.'), dash = core.rfind('-');
    if (dot == std::string::npos || dot == 0 || dash == std::string::npos || dash < dot) return false;
    long pid = 0, n = 0;
    const char *first = core.data() + dot + 1, *mid = core.data() + dash, *last = core.data() + core.size();
    const auto a = std::from_chars(first, mid, pid), b = std::from_chars(mid + 1, last, n);
    if (a.ec != std::errc() || a.ptr != mid || b.ec != std::errc() || b.ptr != last || pid <= 0 || pid > INT_MAX ||
        n < 0 || first == mid || mid + 1 == last)
        return false;
    *target = core.substr(0, dot);
    *process = pid;
    return true;
}

bool TemporaryIsStale(const std::string& name) {
    std::string target;
    long process = 0;
    if (!TemporaryTarget(name, &target, &process) || IsHeld(name)) return false;
    if (process == long(getpid())) return true;  // not held: an earlier process of our number
    return kill(pid_t(process), 0) != 0 && errno == ESRCH;
}

namespace {

bool WriteAll(int fd, const void* bytes, size_t n) {
    const char* p = static_cast<const char*>(bytes);
    size_t done = 0;
    while (done < n) {
        const ssize_t w = write(fd, p + done, n - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        done += size_t(w);
    }
    return true;
}

}  // namespace

bool PendingFile::Open(const std::string& target, const WriteOptions& options) {
    Abandon();
    target_ = target;
    options_ = options;
    step_ = "create folder";
    const std::string dir = FolderOf(target);
    if (options.make_folders && (Faulted(FileStep::kMakeFolders, dir) || !MakeFolders(dir))) return false;
    step_ = "create";
    // A fresh name of ours, created exclusively and never through a link:
    // whatever already stands at a name (a link planted there, another
    // copy's temporary) is passed over, never removed or written through.
    for (int n = 0; n < 1000 && fd_ < 0; ++n) {
        const std::string tmp = TemporaryPath(target, n);
        if (Faulted(FileStep::kCreate, tmp)) return false;
        fd_ = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd_ >= 0) {
            temporary_ = tmp;
            Hold(tmp);
        } else if (errno != EEXIST) {
            return false;
        }
    }
    return fd_ >= 0;
}

bool PendingFile::Write(const void* bytes, size_t n) {
    step_ = "write";
    return fd_ >= 0 && !Faulted(FileStep::kWrite, temporary_) && WriteAll(fd_, bytes, n);
}

bool PendingFile::CloseFile() {
    if (fd_ < 0) return false;
    step_ = "flush";
    if (Faulted(FileStep::kFlush, temporary_) || fsync(fd_) != 0) return false;
    step_ = "close";
    const int fd = fd_;
    fd_ = -1;
    return close(fd) == 0;
}

bool PendingFile::Flush() {
    if (!CloseFile()) return false;
    // As well as it can: the rename's own folder flush, later, says whether
    // the two reached the disk.
    if (!Faulted(FileStep::kFlushFolder, FolderOf(temporary_))) SyncFolder(FolderOf(temporary_));
    return true;
}

WriteResult PendingFile::Commit() {
    // What the rename publishes is on disk first; the folder is flushed
    // after the rename.
    if (temporary_.empty() || (fd_ >= 0 && !CloseFile())) return WriteResult::kFailed;
    step_ = "rename";
    if (Faulted(FileStep::kRename, temporary_) ||
        !(options_.replace ? rename(temporary_.c_str(), target_.c_str()) == 0
                           : media::RenameWithoutReplacing(temporary_, target_)))
        return WriteResult::kFailed;
    Release(temporary_);
    temporary_.clear();
    step_ = "flush folder";
    const std::string dir = FolderOf(target_);
    if (Faulted(FileStep::kFlushFolder, dir) || !SyncFolder(dir)) return WriteResult::kNotDurable;
    return WriteResult::kSaved;
}

void PendingFile::Abandon() {
    const int cause = errno;
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) {
        unlink(temporary_.c_str());
        Release(temporary_);
    }
    temporary_.clear();
    errno = cause;
}

void RemoveHeldTemporaries() {
    Held& h = HeldTemporaries();
    std::lock_guard<std::mutex> guard(h.lock);
    for (const std::string& path : h.paths) unlink(path.c_str());
    h.paths.clear();
    h.names.clear();
}

void PendingFile::Detach() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    Release(temporary_);
    temporary_.clear();
}

WriteResult WritePlayerFile(const std::string& path, const std::string& bytes, const WriteOptions& options) {
    PendingFile file;
    WriteResult result = WriteResult::kFailed;
    if (file.Open(path, options) && file.Write(bytes.data(), bytes.size())) result = file.Commit();
    if (result == WriteResult::kFailed) {
        const int cause = errno;
        file.Abandon();
        fprintf(stderr, "lun-tavo: %s: cannot save (%s: %s); the game goes on\n", Quoted(path, kQuotedPath).c_str(),
                file.step(), strerror(cause));
    } else if (result == WriteResult::kNotDurable) {
        fprintf(stderr, "lun-tavo: %s: saved, but its folder could not be flushed (%s): a crash now may lose it\n",
                Quoted(path, kQuotedPath).c_str(), strerror(errno));
    }
    return result;
}

bool MovePlayerFile(const std::string& from, const std::string& to) {
    if (Faulted(FileStep::kRename, from) || !media::RenameWithoutReplacing(from, to)) return false;
    if (!Faulted(FileStep::kFlushFolder, FolderOf(to))) SyncFolder(FolderOf(to));
    return true;
}

// lstat looks at the name itself: a link counts as existing even when its target is gone.
bool PlayerFileExists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

bool FileExists(const std::string& path) { return PlayerFileExists(path); }

// Follows links, unlike PlayerFileExists; -1 for anything missing or not a regular file.
int64_t FileSize(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return int64_t(st.st_size);
}

void RemovePlayerFile(const std::string& path) {
    if (Faulted(FileStep::kRemove, path)) return;
    if (unlink(path.c_str()) == 0 && !Faulted(FileStep::kFlushFolder, FolderOf(path))) SyncFolder(FolderOf(path));
}

void RemoveStaleTemporaries(const std::string& dir, bool (*ours)(const std::string& target)) {
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    bool removed = false;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        std::string target;
        long process = 0;
        bool stale = false;
        if (TemporaryTarget(name, &target, &process))
            stale = ours(target) && TemporaryIsStale(name);
        else if (EndsWith(name, ".tmp"))
            stale = ours(name.substr(0, name.size() - 4));  // an older version's "<target>.tmp"
        if (stale && !Faulted(FileStep::kRemove, dir + "/" + name)) removed |= unlink((dir + "/" + name).c_str()) == 0;
    }
    closedir(d);
    if (removed) SyncFolder(dir);
}

std::vector<FolderEntry> ListPlayerFolder(const std::string& dir, size_t most) {
    std::vector<FolderEntry> out;
    DIR* d = opendir(dir.c_str());
    if (!d) return out;
    while (dirent* e = readdir(d)) {
        if (out.size() >= most) break;
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st;
        FolderEntry entry;
        entry.name = name;
        if (fstatat(dirfd(d), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            entry.type = S_ISREG(st.st_mode)   ? EntryType::kRegular
                         : S_ISDIR(st.st_mode) ? EntryType::kFolder
                         : S_ISLNK(st.st_mode) ? EntryType::kLink
                                               : EntryType::kOther;
            entry.size = int64_t(st.st_size);
            entry.modified = int64_t(st.st_mtime);
        }
        out.push_back(entry);
    }
    closedir(d);
    return out;
}

bool IsVideoName(const std::string& name) {
    if (name.find('/') != std::string::npos) return false;
    for (const std::string& ext : media::VideoExtensions())
        if (name.size() > ext.size() && EndsWith(name, ext)) return true;
    return false;
}

void KeepScreenshot(const std::string& folder, const std::string& png) {
    const media::DateTime t = media::LocalTime();
    char name[64];
    snprintf(name, sizeof name, "lun-tavo-%04u%02u%02u-%02u%02u%02u", unsigned(t.year) % 10000u,
             unsigned(t.month) % 100u, unsigned(t.day) % 100u, unsigned(t.hour) % 100u, unsigned(t.minute) % 100u,
             unsigned(t.second) % 100u);
    // Never over another file: a name taken between the look and the rename
    // fails the commit rather than replace it.
    std::string path = folder + "/" + name + ".png";
    for (int n = 2; PlayerFileExists(path) && n < 1000; ++n)
        path = folder + "/" + name + "-" + std::to_string(n) + ".png";
    WritePlayerFile(path, png, {.make_folders = true, .replace = false});
}

bool IsScreenshotName(const std::string& name) {
    const std::string prefix = "lun-tavo-", suffix = ".png";
    // 15 is the length of date, dash and time (8 + 1 + 6); longer names pass too, which lets in
    // the numbered ones.
    return name.size() >= prefix.size() + 15 + suffix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 && name.find('/') == std::string::npos;
}

// Makes each level in turn: for "/a/b" first "/a", then "/a/b". Starting at 1 skips the leading
// slash.
bool MakeFolders(const std::string& dir) {
    for (size_t p = 1; p <= dir.size(); ++p)
        if (p == dir.size() || dir[p] == '/')
            if (mkdir(dir.substr(0, p).c_str(), 0755) != 0 && errno != EEXIST) return false;
    // EEXIST was accepted above even if a plain file has the name, so the last level is checked to
    // be a folder.
    struct stat st;
    if (stat(dir.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

bool SyncFolder(const std::string& dir) {
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = fsync(fd) == 0;
    close(fd);
    return synced;
}

// "cfg" gives ".", "/cfg" gives "/" and "/x/cfg" gives "/x".
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string PlayerHome() {
    const char* home = getenv("HOME");
    if (home && home[0] == '/') return home;
    // No usable $HOME (unset, or relative, which would put the player's files
    // wherever the game was started): the password database's home, else "/",
    // where saving fails once, said, and the game plays on.
    struct passwd pw, *found = nullptr;
    char buf[4096];
    // A return of 0 with `found` null means there is no entry for the user. pw_dir points into
    // buf, and the returned string copies it in time.
    if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir && found->pw_dir[0] == '/')
        return found->pw_dir;
    return "/";
}

namespace {

// A relative value is ignored like an unset one. A home of "/" is dropped, so the path does not
// begin with two slashes.
std::string XdgFolder(const char* variable, const char* under_home) {
    const char* xdg = getenv(variable);
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/lun-tavo";
    const std::string home = PlayerHome();
    return (home == "/" ? std::string() : home) + under_home + "/lun-tavo";
}

}  // namespace

std::string DataFolder() { return XdgFolder("XDG_DATA_HOME", "/.local/share"); }
std::string ConfigFolder() { return XdgFolder("XDG_CONFIG_HOME", "/.config"); }

// No fallback here: callers get an empty string when there is no absolute path.
std::string RuntimeFolder() {
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    return runtime && runtime[0] == '/' ? std::string(runtime) : std::string();
}

std::string Quoted(const std::string& value, size_t max) {
    size_t cut = value.size() <= max ? value.size() : max;
    // Never half a UTF-8 character: a cut inside one goes back to its start
    // (at most three bytes; stray continuation bytes are cut where they stand).
    size_t start = cut;
    while (start > 0 && cut - start < 3 && start < value.size() && (uint8_t(value[start]) & 0xC0) == 0x80) --start;
    if (start < cut && (uint8_t(value[start]) & 0xC0) == 0xC0) cut = start;
    const std::string shown = core::Printable(value.substr(0, cut));
    return "\"" + shown + (cut < value.size() ? "\"..." : "\"");
}

}  // namespace records
