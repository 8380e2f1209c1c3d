// soundgen: renders the game's music from assets/music through a General MIDI
// sound font and synthesises its effects; everything goes out as Ogg Vorbis.
// What it makes, and the volume each effect is played at, come from the
// game's own sound table (core/sounds.h).
//   soundgen STAGE_DIR MUSIC_DIR SOUNDFONT [PIECE...]
//                                   every sound, or only the named pieces
//   soundgen --report FILE.ogg...   loudness and loop seam of encoded files
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/sounds.h"
#include "effects.h"
#include "loudness.h"
#include "render.h"

namespace {

// Each piece of music: its score under assets/music and the sound it makes.
struct Track {
    const char* source;
    const core::sounds::Sound* sound;
};

const Track kTracks[] = {
    {"title", &core::sounds::kTitleMusic},     {"story", &core::sounds::kStoryMusic},
    {"stage0", &core::sounds::kStageMusic[0]}, {"stage1", &core::sounds::kStageMusic[1]},
    {"stage2", &core::sounds::kStageMusic[2]}, {"roll", &core::sounds::kRollTune},
    {"jingle", &core::sounds::kJingle},
};

// Where a sound of the table goes in the staging tree (its path under data/res).
std::string OutPath(const core::sounds::Sound& s) {
    const std::string path = s.path, prefix = "data/res/";
    return path.rfind(prefix, 0) == 0 ? path.substr(prefix.size()) : path;
}

// Every piece at one loudness; the logo's jingle half a unit under it, so it
// is never louder than the title music that follows it.
constexpr double kMusicLufs = -18, kJingleLufs = -18.5, kPeakDbtp = -1;

// A second-order filter (RBJ's cookbook), low- or high-pass, Q = 0.707.
struct Biquad {
    double b0, b1, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    Biquad(double hz, bool high) {
        const double w = 2 * M_PI * hz / soundgen::kRate, alpha = std::sin(w) / (2 * 0.7071), c = std::cos(w);
        const double a0 = 1 + alpha;
        b0 = (high ? (1 + c) / 2 : (1 - c) / 2) / a0;
        b1 = (high ? -(1 + c) : 1 - c) / a0;
        b2 = b0;
        a1 = -2 * c / a0;
        a2 = (1 - alpha) / a0;
    }
    double operator()(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

// Shares of a sound's energy below 150 Hz and between 1 and 5 kHz (what
// small speakers lose, and where they play best).
void Bands(const soundgen::Audio& a, double* low, double* mid) {
    Biquad lp(150, false), hp(1000, true), lp5(5000, false);
    double total = 0, l = 0, m = 0;
    for (size_t i = 0; i < a.frames(); ++i) {
        const double x = 0.5 * (a.lr[2 * i] + a.lr[2 * i + 1]);
        const double y = lp(x), z = lp5(hp(x));
        total += x * x, l += y * y, m += z * z;
    }
    *low = total > 0 ? 100 * l / total : 0;
    *mid = total > 0 ? 100 * m / total : 0;
}

int Report(int argc, char** argv) {
    printf("%-28s %7s %9s %6s %7s %10s %9s %7s %7s\n", "file", "LUFS", "max 400ms", "LRA", "dBTP", "seam step",
           "99th pct", "<150Hz", "1-5kHz");
    for (int i = 2; i < argc; ++i) {
        soundgen::Audio a;
        if (!soundgen::DecodeOgg(argv[i], &a)) {
            fprintf(stderr, "soundgen: cannot decode %s\n", argv[i]);
            return 1;
        }
        const soundgen::Loudness l = soundgen::Measure(a);
        const soundgen::Seam s = soundgen::MeasureSeam(a);
        double low, mid;
        Bands(a, &low, &mid);
        printf("%-28s %7.1f %9.1f %6.1f %7.1f %10.5f %9.5f %6.1f%% %6.1f%%\n", argv[i], l.integrated, l.momentary,
               l.range, l.true_peak, s.step, s.p99, low, mid);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "--report") return Report(argc, argv);
    if (argc < 4) {
        fprintf(stderr,
                "usage: soundgen STAGE_DIR MUSIC_DIR SOUNDFONT [PIECE...]\n       soundgen --report FILE.ogg...\n");
        return 2;
    }
    std::string root = argv[1], music = argv[2], font = argv[3];
    const std::set<std::string> only(argv + 4, argv + argc);
    std::vector<soundgen::Effect> effects = soundgen::MakeEffects();
    // Every sound of the game's table is made here exactly once: a sound with
    // no score or synthesis (or two) would leave the game a silent handle.
    std::map<const core::sounds::Sound*, int> makers;
    for (const Track& t : kTracks) makers[t.sound]++;
    for (const soundgen::Effect& e : effects) makers[e.sound]++;
    for (const core::sounds::Sound* s : core::sounds::kAll)
        if (makers[s] != 1) {
            fprintf(stderr, "soundgen: %s is made %d times (once is right)\n", s->path, makers[s]);
            return 1;
        }
    if (makers.size() != core::sounds::kAll.size()) {
        fprintf(stderr, "soundgen: a sound made here is missing from the game's table\n");
        return 1;
    }
    for (const char* d : {"", "/title", "/game", "/roll", "/circle", "/system"}) mkdir((root + d).c_str(), 0755);
    for (const Track& t : kTracks) {
        if (!only.empty() && !only.count(t.source)) continue;
        soundgen::Piece p;
        soundgen::Audio a;
        std::string error;
        if (!p.Load(music + "/" + t.source + ".txt", &error) || !soundgen::RenderPiece(p, font, &a, &error)) {
            fprintf(stderr, "soundgen: %s\n", error.c_str());
            return 1;
        }
        soundgen::NormaliseLoudness(a, std::string(t.source) == "jingle" ? kJingleLufs : kMusicLufs, kPeakDbtp);
        const std::string out = OutPath(*t.sound);
        if (!soundgen::WriteOgg(root + "/" + out, a)) {
            fprintf(stderr, "soundgen: cannot write %s\n", out.c_str());
            return 1;
        }
        printf("soundgen: %s %.1f s\n", out.c_str(), double(a.frames()) / soundgen::kRate);
    }
    if (!only.empty() && !only.count("effects")) return 0;
    for (soundgen::Effect& e : effects) {
        // The file carries the loudness the effect should be heard at, less
        // the volume the game plays it at.
        soundgen::NormaliseLoudness(e.audio, e.loudness - soundgen::PlaybackDb(*e.sound), kPeakDbtp);
        const std::string out = OutPath(*e.sound);
        if (!soundgen::WriteOgg(root + "/" + out, e.audio, 0.6f)) {
            fprintf(stderr, "soundgen: cannot write %s\n", out.c_str());
            return 1;
        }
    }
    return 0;
}
