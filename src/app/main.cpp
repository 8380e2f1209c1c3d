// Lun Tavo: entry point. Reads the command line, finds the game folder and
// the save folder, and hands over to the scene dispatcher, which never returns.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/app.h"
#include "media/media.h"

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

// The folder the game reads data/res from: --data when given; else the
// executable's folder when data/ is beside it (a build tree); else the
// installed share/lun-tavo beside the executable's bin/; else here.
std::string GameFolder() {
    if (!app::g_options.data_dir.empty()) return app::g_options.data_dir;
    const std::string exe = ExecutableFolder();
    if (!exe.empty()) {
        if (IsDir(exe + "/data")) return exe;
        const std::string installed = exe + "/../share/lun-tavo";
        if (IsDir(installed + "/data")) return installed;
    }
    return ".";
}

// The folder records go to: --save-dir when given; headless, data/sd under
// the game folder (so tests stay self-contained); otherwise the player's data
// folder, which no rebuild or reinstall touches.
std::string SaveFolder() {
    const app::Options& o = app::g_options;
    if (!o.save_dir.empty()) return o.save_dir;
    if (o.headless) return "data/sd";
    const char* xdg = getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/lun-tavo";
    const char* home = getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/lun-tavo";
    return "data/sd";
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    app::Options& o = app::g_options;
    if (!app::ParseOptions(argc, argv, &o, &error)) {
        fprintf(stderr, "lun-tavo: %s\n\n%s", error.c_str(), app::Usage());
        return 2;
    }
    if (o.help) {
        fputs(app::Usage(), stdout);
        return 0;
    }
    if (o.version) {
        printf("lun-tavo %s\n", LT_VERSION);
        return 0;
    }
    // Paths on the command line are relative to where we were started.
    auto absolute = [](std::string* p) {
        char cwd[PATH_MAX];
        if (!p->empty() && (*p)[0] != '/' && getcwd(cwd, sizeof cwd)) *p = std::string(cwd) + "/" + *p;
    };
    absolute(&o.state_path);
    absolute(&o.replay);
    absolute(&o.autoplay);
    absolute(&o.save_dir);
    absolute(&o.settings_path);
    for (auto& shot : o.shots) absolute(&shot.second);
    if (!o.input_script.empty() && !media::LoadInputScript(o.input_script, &error)) {
        fprintf(stderr, "lun-tavo: %s\n", error.c_str());
        return 2;
    }
    o.save_dir = SaveFolder();
    std::string folder = GameFolder();
    if (chdir(folder.c_str()) != 0) {
        fprintf(stderr, "lun-tavo: %s: cannot enter the game folder\n", folder.c_str());
        return 1;
    }
    app::RunDispatcher();
}
