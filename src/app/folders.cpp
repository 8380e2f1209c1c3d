// Where the game reads its data and where it keeps the player's records.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "app/app.h"
#include "records/records.h"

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

}  // namespace

namespace {

// The installed game's read-only share folder beside the executable's bin/,
// or "" when the executable runs from a build tree (data/ beside it).
std::string InstalledFolder() {
    const std::string exe = ExecutableFolder();
    if (exe.empty() || IsDir(exe + "/data")) return "";
    const std::string installed = exe + "/../share/lun-tavo";
    return IsDir(installed + "/data") ? installed : "";
}

}  // namespace

std::string GameFolder(const Options& o) {
    if (!o.data_dir.empty()) return o.data_dir;
    const std::string exe = ExecutableFolder();
    if (!exe.empty() && IsDir(exe + "/data")) return exe;
    const std::string installed = InstalledFolder();
    return installed.empty() ? "." : installed;
}

std::string SaveFolder(const Options& o) {
    if (!o.save_dir.empty()) return o.save_dir;
    // Headless runs keep their records under the game folder so tests stay
    // self-contained, but never in an installed game's share folder, which is
    // not the player's to write (and a package removal would leave them).
    if (o.headless && (!o.data_dir.empty() || InstalledFolder().empty())) return "data/sd";
    // Never the game folder: records there would be lost to a reinstall.
    return records::DataFolder();
}

}  // namespace app
