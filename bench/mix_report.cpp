// Prints the figures of the game's sound over the recorded full game, as the
// program mixes it (--mix): for the story, each stage and the whole game,
// the integrated loudness, the loudest 400 ms and the true peak, and the
// graze ticks' short-term gap under the music (percentiles and the share
// under 8 LU), full range and through a 300 Hz high-pass.
//   mix_report [FOLDER [--made]]   the three mixes are written to FOLDER and kept
//                                  (default: a temporary folder); --made measures
//                                  the mixes already in FOLDER
#include <cstdio>

#include "fixtures.h"
#include "mix_figures.h"

namespace {

void PrintGaps(const char* what, const std::vector<double>& gaps) {
    if (gaps.empty()) {
        printf("    %-12s no ticks\n", what);
        return;
    }
    printf(
        "    %-12s %5zu steps  1%% %5.1f  5%% %5.1f  50%% %5.1f  95%% %5.1f LU  under 8 LU %5.1f%%  under 0 %4.1f%%\n",
        what, gaps.size(), mixfig::Percentile(gaps, 0.01), mixfig::Percentile(gaps, 0.05),
        mixfig::Percentile(gaps, 0.5), mixfig::Percentile(gaps, 0.95), 100 * mixfig::ShareUnder(gaps, 8),
        100 * mixfig::ShareUnder(gaps, 0));
}

}  // namespace

int main(int argc, char** argv) {
    const bool keep = argc > 1;
    const std::string dir = keep ? argv[1] : fixtures::TempDir("mix_report");
    const std::string mix = dir + "/mix.wav", music = dir + "/music.wav", ticks = dir + "/ticks.wav";
    std::string error;
    const bool made = argc > 2 && std::string(argv[2]) == "--made";  // measure the mixes already there
    if (!made &&
        (!mixfig::MixRecordedGame(mix, {}, &error) || !mixfig::MixRecordedGame(music, mixfig::MusicPaths(), &error) ||
         !mixfig::MixRecordedGame(ticks, mixfig::TickPaths(), &error))) {
        fprintf(stderr, "mix_report: %s\n", error.c_str());
        return 1;
    }
    std::vector<mixfig::Part> parts;
    if (!mixfig::Measure(mix, music, ticks, &parts, &error)) {
        fprintf(stderr, "mix_report: %s\n", error.c_str());
        return 1;
    }
    for (const mixfig::Part& p : parts) {
        printf("%s (from %.1f s): integrated %.1f LUFS, loudest 400 ms %.1f LUFS (%+.1f LU), true peak %.1f dBTP\n",
               p.name.c_str(), p.from, p.whole.integrated, p.whole.loudest, p.whole.loudest - p.whole.integrated,
               p.whole.true_peak);
        PrintGaps("full range", p.gaps.full);
        PrintGaps("300 Hz up", p.gaps.high_passed);
    }
    if (!keep) fixtures::RemoveAll(dir);
    return 0;
}
