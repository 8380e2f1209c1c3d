// Lun Tavo: entry point. Reads the command line, finds the game folder and
// the save folder, and hands over to the scene dispatcher, which never returns.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/app.h"
#include "media/media.h"
#include "core/core.h"
#include "records/records.h"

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
    absolute(&o.open);
    absolute(&o.autoplay);
    absolute(&o.video);
    absolute(&o.save_dir);
    absolute(&o.settings_path);
    absolute(&o.mix_path);
    for (auto& shot : o.shots) absolute(&shot.second);
    if (!o.input_script.empty() && !media::LoadInputScript(o.input_script, &error)) {
        fprintf(stderr, "lun-tavo: %s: %s\n", records::Quoted(o.input_script, records::kQuotedPath).c_str(),
                core::Printable(error).c_str());
        return 2;
    }
    records::g_replay_records.version = LT_VERSION;
    o.save_dir = app::SaveFolder(o);
    std::string folder = app::GameFolder(o);
    if (chdir(folder.c_str()) != 0) {
        fprintf(stderr, "lun-tavo: %s: cannot enter the game folder\n",
                records::Quoted(folder, records::kQuotedPath).c_str());
        return 1;
    }
    app::RunDispatcher();
}
