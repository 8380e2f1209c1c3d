// Where the game reads its data and where it keeps the player's records.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "app/app.h"

namespace app {

namespace {

bool IsDir(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ExecutableFolder() {
    char exe[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return "";
    std::string dir(exe, size_t(n));
    return dir.substr(0, dir.rfind('/'));
}

// The player's home: $HOME when it is an absolute path, else the home the
// password database gives the user, else "/" (no home at all: the save will
// fail, said once, and the game plays on without saving).
std::string HomeFolder() {
    const char* home = getenv("HOME");
    if (home && home[0] == '/') return home;
    struct passwd pw, *found = nullptr;
    char buf[4096];
    if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return "/";
}

}  // namespace

std::string GameFolder(const Options& o) {
    if (!o.data_dir.empty()) return o.data_dir;
    const std::string exe = ExecutableFolder();
    if (!exe.empty()) {
        if (IsDir(exe + "/data")) return exe;
        const std::string installed = exe + "/../share/lun-tavo";
        if (IsDir(installed + "/data")) return installed;
    }
    return ".";
}

std::string SaveFolder(const Options& o) {
    if (!o.save_dir.empty()) return o.save_dir;
    if (o.headless) return "data/sd";
    const char* xdg = getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/lun-tavo";
    // Never the game folder: records there would be lost to a reinstall, and
    // an installed game folder is not the player's to write.
    return HomeFolder() + "/.local/share/lun-tavo";
}

}  // namespace app
