// soundgen: renders the game's music from assets/music through a General MIDI
// sound font and synthesises its effects; everything goes out as Ogg Vorbis.
//   soundgen STAGE_DIR MUSIC_DIR SOUNDFONT
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "effects.h"
#include "render.h"

namespace {

struct Track {
    const char* source;
    const char* out;
};

const Track kTracks[] = {
    {"title", "title/title.ogg"},     {"story", "game/bgmnov.ogg"},   {"stage0", "game/bgmstg0.ogg"},
    {"stage1", "game/bgmstg1.ogg"},   {"stage2", "game/bgmstg2.ogg"}, {"roll", "roll/roll.ogg"},
    {"jingle", "circle/circle.ogg"},
};

// Music at one level; effects a little under it, as the game plays them at
// volumes of their own.
constexpr double kMusicRms = -18, kEffectRms = -21, kPeak = -1;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: soundgen STAGE_DIR MUSIC_DIR SOUNDFONT\n");
        return 2;
    }
    std::string root = argv[1], music = argv[2], font = argv[3];
    for (const char* d : {"", "/title", "/game", "/roll", "/circle", "/system"}) mkdir((root + d).c_str(), 0755);
    for (const Track& t : kTracks) {
        soundgen::Piece p;
        soundgen::Audio a;
        std::string error;
        if (!p.Load(music + "/" + t.source + ".txt", &error) || !soundgen::RenderPiece(p, font, &a, &error)) {
            fprintf(stderr, "soundgen: %s\n", error.c_str());
            return 1;
        }
        soundgen::Normalise(a, kMusicRms, kPeak);
        if (!soundgen::WriteOgg(root + "/" + t.out, a)) {
            fprintf(stderr, "soundgen: cannot write %s\n", t.out);
            return 1;
        }
        printf("soundgen: %s %.1f s\n", t.out, double(a.frames()) / soundgen::kRate);
    }
    for (auto& [path, a] : soundgen::MakeEffects()) {
        soundgen::Normalise(a, kEffectRms, kPeak);
        if (!soundgen::WriteOgg(root + "/" + path, a, 0.6f)) {
            fprintf(stderr, "soundgen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
