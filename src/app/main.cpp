// Lun Tavo: entry point. Finds the game folder, reads the automation options
// and hands over to the scene dispatcher, which never returns.
#include <unistd.h>
#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <string>

#include "app/app.h"
#include "media/media.h"

namespace {

bool IsDir(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder the game reads data/res from and writes data/sd to: --data when
// given, else the executable's folder when it has data/ beside it, else here.
std::string GameFolder() {
    if (!app::g_options.data_dir.empty()) return app::g_options.data_dir;
    char exe[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        std::string dir(exe, size_t(n));
        dir = dir.substr(0, dir.rfind('/'));
        if (IsDir(dir + "/data")) return dir;
    }
    return ".";
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    if (!app::ParseOptions(argc, argv, &app::g_options, &error)) {
        fprintf(stderr, "lun-tavo: %s\n", error.c_str());
        return 2;
    }
    // Paths on the command line are relative to where we were started.
    auto absolute = [](std::string* p) {
        char cwd[PATH_MAX];
        if (!p->empty() && (*p)[0] != '/' && getcwd(cwd, sizeof cwd)) *p = std::string(cwd) + "/" + *p;
    };
    app::Options& o = app::g_options;
    absolute(&o.state_path);
    absolute(&o.replay);
    absolute(&o.autoplay);
    for (auto& shot : o.shots) absolute(&shot.second);
    if (!o.input_script.empty() && !media::LoadInputScript(o.input_script, &error)) {
        fprintf(stderr, "lun-tavo: %s\n", error.c_str());
        return 2;
    }
    std::string folder = GameFolder();
    if (chdir(folder.c_str()) != 0) {
        fprintf(stderr, "lun-tavo: %s: cannot enter the game folder\n", folder.c_str());
        return 1;
    }
    app::RunDispatcher();
}
