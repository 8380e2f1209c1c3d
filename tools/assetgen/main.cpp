// assetgen: makes the game's pictures (and, with --sounds, its sounds) from
// the sources in assets/.
//   assetgen pictures STAGE_DIR ASSETS_DIR
//   assetgen --contact-sheet PATH STAGE_DIR
//   assetgen icons DIR NAME          (DIR/<n>x<n>/apps/NAME.png, for the install)
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "pictures.h"

namespace {

void MakeDirs(const std::string& root) {
    const char* dirs[] = {"",        "/fps",    "/system", "/pause",  "/game",  "/title", "/score",
                          "/replay", "/config", "/listen", "/circle", "/novel", "/roll"};
    for (const char* d : dirs) mkdir((root + d).c_str(), 0755);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && strcmp(argv[1], "pictures") == 0) {
        MakeDirs(argv[2]);
        int n = assetgen::DrawAllPictures(argv[2], argv[3]);
        const int settings = n < 0 ? -1 : assetgen::DrawSettingsPictures(argv[2], argv[3]);
        const int practice = settings < 0 ? -1 : assetgen::DrawPracticePictures(argv[2], argv[3]);
        if (n < 0 || settings < 0 || practice < 0) return 1;
        n += settings + practice;
        printf("assetgen: %d pictures\n", n);
        return 0;
    }
    if (argc == 4 && strcmp(argv[1], "icons") == 0) {
        mkdir(argv[2], 0755);
        return assetgen::DrawIcons(argv[2], argv[3]) > 0 ? 0 : 1;
    }
    if (argc == 4 && strcmp(argv[1], "--contact-sheet") == 0) return assetgen::ContactSheet(argv[3], argv[2]) ? 0 : 1;
    fprintf(stderr,
            "usage: assetgen pictures STAGE_DIR ASSETS_DIR | icons DIR NAME | --contact-sheet PATH STAGE_DIR\n");
    return 2;
}
