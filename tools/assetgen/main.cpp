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

int main(int argc, char** argv) {
    if (argc == 4 && strcmp(argv[1], "pictures") == 0) {
        // Each sheet goes where the picture table says the game looks for it.
        assetgen::Out o;
        o.root = argv[2];
        mkdir(argv[2], 0755);
        if (!assetgen::DrawAllPictures(o, argv[3]) || !assetgen::DrawSettingsPictures(o, argv[3]) ||
            !assetgen::DrawPracticePictures(o, argv[3]) || !o.WroteEverySheetOnce())
            return 1;
        printf("assetgen: %d pictures\n", int(o.written.size()));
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
