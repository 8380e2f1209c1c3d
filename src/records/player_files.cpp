#include "records/player_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/core.h"
#include "media/media.h"

namespace records {

PlayerFiles g_player_files;

ReadResult ReadPlayerFile(const std::string& path, size_t cap, std::string* out) {
    out->clear();
    // Non-blocking: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return errno == ENOENT && !PlayerFileExists(path) ? ReadResult::kMissing : ReadResult::kFailed;
    struct stat st;
    ReadResult result = ReadResult::kRead;
    if (fstat(fd, &st) != 0)
        result = ReadResult::kFailed;
    else if (!S_ISREG(st.st_mode))
        result = ReadResult::kNotRegular;
    else if (uint64_t(st.st_size) > cap)
        result = ReadResult::kTooLarge;
    char buf[65536];
    while (result == ReadResult::kRead) {
        const ssize_t got = read(fd, buf, sizeof buf);
        if (got == 0) break;
        if (got < 0) {
            if (errno != EINTR) result = ReadResult::kFailed;
            continue;
        }
        out->append(buf, size_t(got));
        if (out->size() > cap) result = ReadResult::kTooLarge;  // grew while read
    }
    close(fd);
    if (result != ReadResult::kRead) out->clear();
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

namespace {

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t w = write(fd, bytes.data() + done, bytes.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        done += size_t(w);
    }
    return true;
}

// Into a fresh temporary beside the target; false with errno set and `what`
// naming the step.
bool WriteTemporary(const std::string& tmp, const std::string& bytes, const char** what) {
    // The temporary's name is ours: whatever a killed save (or anyone) left
    // there goes first, a link included (unlink removes the link, never what
    // it points at), and the create refuses to follow or reuse anything.
    unlink(tmp.c_str());
    const int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    *what = "create";
    if (fd < 0) return false;
    bool ok = WriteAll(fd, bytes);
    *what = "write";
    if (ok) {
        ok = fsync(fd) == 0;
        *what = "flush";
    }
    const int cause = errno;
    if (close(fd) != 0 && ok) {
        *what = "close";
        return false;
    }
    errno = cause;
    return ok;
}

}  // namespace

WriteResult WritePlayerFile(const std::string& path, const std::string& bytes) {
    const std::string dir = FolderOf(path);
    const std::string tmp = path + ".tmp";
    const char* what = "create folder";
    auto fail = [&] {
        const int cause = errno;
        unlink(tmp.c_str());
        fprintf(stderr, "lun-tavo: %s: cannot save (%s: %s); the game goes on\n", core::Printable(path).c_str(), what,
                strerror(cause));
        return WriteResult::kFailed;
    };
    if (!MakeFolders(dir)) {
        // Said once: without its folder nothing will be saved this session.
        static bool told = false;
        if (told) return WriteResult::kFailed;
        told = true;
        return fail();
    }
    if (!WriteTemporary(tmp, bytes, &what)) return fail();
    what = "rename";
    if (rename(tmp.c_str(), path.c_str()) != 0) return fail();
    if (!g_player_files.flush_folder(dir)) {
        fprintf(stderr, "lun-tavo: %s: saved, but its folder could not be flushed (%s): a crash now may lose it\n",
                core::Printable(path).c_str(), strerror(errno));
        return WriteResult::kNotDurable;
    }
    return WriteResult::kSaved;
}

bool PlayerFileExists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

bool FileExists(const std::string& path) { return PlayerFileExists(path); }

int64_t FileSize(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return int64_t(st.st_size);
}

void RemovePlayerFile(const std::string& path) {
    if (unlink(path.c_str()) == 0) SyncFolder(FolderOf(path));
}

void RemoveStaleTemporaries(const std::string& dir, bool (*ours)(const std::string& name)) {
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    bool removed = false;
    const std::string suffix = ".tmp";
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        // Only the temporary of a name we write: anything else is not ours.
        if (!ours(name.substr(0, name.size() - suffix.size()))) continue;
        removed |= unlink((dir + "/" + name).c_str()) == 0;
    }
    closedir(d);
    if (removed) SyncFolder(dir);
}

bool IsStaleVideoTemporary(const std::string& name) {
    const size_t dot = name.rfind('.'), dash = name.rfind('-');
    if (name.empty() || name[0] != '.' || dot == 0 || dot == std::string::npos || dash == std::string::npos ||
        dash < dot)
        return false;
    const std::string video = name.substr(1, dot - 1);
    bool known = false;
    for (const std::string& ext : media::VideoExtensions())
        known |= video.size() > ext.size() && video.compare(video.size() - ext.size(), ext.size(), ext) == 0;
    long pid = 0, n = 0;
    const char *first = name.data() + dot + 1, *mid = name.data() + dash, *last = name.data() + name.size();
    const auto a = std::from_chars(first, mid, pid), b = std::from_chars(mid + 1, last, n);
    if (!known || a.ec != std::errc() || a.ptr != mid || b.ec != std::errc() || b.ptr != last || pid <= 0 ||
        pid > INT_MAX || n < 0)
        return false;
    return kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

std::string VideoTemporaryName(const std::string& dir, const std::string& name, int n) {
    return dir + "/." + name + "." + std::to_string(getpid()) + "-" + std::to_string(n) + ".tmp";
}

void KeepScreenshot(const std::string& folder, const std::string& png) {
    const media::DateTime t = media::LocalTime();
    char name[64];
    snprintf(name, sizeof name, "lun-tavo-%04u%02u%02u-%02u%02u%02u", unsigned(t.year) % 10000u,
             unsigned(t.month) % 100u, unsigned(t.day) % 100u, unsigned(t.hour) % 100u, unsigned(t.minute) % 100u,
             unsigned(t.second) % 100u);
    std::string path = folder + "/" + name + ".png";
    for (int n = 2; PlayerFileExists(path) && n < 1000; ++n)
        path = folder + "/" + name + "-" + std::to_string(n) + ".png";
    WritePlayerFile(path, png);
}

bool IsScreenshotName(const std::string& name) {
    const std::string prefix = "lun-tavo-", suffix = ".png";
    return name.size() >= prefix.size() + 15 + suffix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 && name.find('/') == std::string::npos;
}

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

bool SyncFolder(const std::string& dir) {
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = fsync(fd) == 0;
    close(fd);
    return synced;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string PlayerHome() {
    const char* home = getenv("HOME");
    if (home && home[0] == '/') return home;
    // No usable $HOME (unset, or relative, which would put the player's files
    // wherever the game was started): the password database's home, else "/",
    // where saving fails once, said, and the game plays on.
    struct passwd pw, *found = nullptr;
    char buf[4096];
    if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir && found->pw_dir[0] == '/')
        return found->pw_dir;
    return "/";
}

namespace {

std::string XdgFolder(const char* variable, const char* under_home) {
    const char* xdg = getenv(variable);
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/lun-tavo";
    const std::string home = PlayerHome();
    return (home == "/" ? std::string() : home) + under_home + "/lun-tavo";
}

}  // namespace

std::string DataFolder() { return XdgFolder("XDG_DATA_HOME", "/.local/share"); }
std::string ConfigFolder() { return XdgFolder("XDG_CONFIG_HOME", "/.config"); }

std::string RuntimeFolder() {
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    return runtime && runtime[0] == '/' ? std::string(runtime) : std::string();
}

std::string Quoted(const std::string& value, size_t max) {
    size_t cut = value.size() <= max ? value.size() : max;
    // Never half a UTF-8 character.
    while (cut < value.size() && cut > 0 && (uint8_t(value[cut]) & 0xC0) == 0x80) --cut;
    std::string shown = core::Printable(value.substr(0, cut));
    // C1 control characters (U+0080 ... U+009F) act on a terminal like the
    // C0 ones: escaped too.
    for (size_t i = 0; i + 1 < shown.size(); ++i)
        if (uint8_t(shown[i]) == 0xC2 && uint8_t(shown[i + 1]) >= 0x80 && uint8_t(shown[i + 1]) <= 0x9F) {
            char esc[9];
            snprintf(esc, sizeof esc, "\\xc2\\x%02x", uint8_t(shown[i + 1]));
            shown.replace(i, 2, esc);
            i += 7;
        }
    return "\"" + shown + (cut < value.size() ? "\"..." : "\"");
}

}  // namespace records
