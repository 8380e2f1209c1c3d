// Figures of the game's sound as a player hears it: the recorded full game
// (tests/data/full-game.qv) played by the real program, its mix written by
// --mix, measured as loudness meters measure (libebur128): integrated
// loudness, the loudest 400 ms, the true peak (oversampled), and the graze
// ticks' short-term (3 s) loudness against the music's, in 100 ms steps,
// full range and through a 300 Hz high-pass (a laptop's speakers).
#pragma once

#include <string>
#include <vector>

namespace mixfig {

// Loudness of a stretch of the whole mix.
struct Whole {
    double integrated = -70;  // LUFS
    double loudest = -70;     // LUFS, the loudest 400 ms
    double true_peak = -70;   // dBTP
};

// The music's short-term loudness over the ticks', at each 100 ms step in
// which the ticks sound (LU).
struct Gaps {
    std::vector<double> full, high_passed;
};

// One stretch of the game: its name and where it starts in the mix (s).
struct Part {
    std::string name;
    double from = 0;
    Whole whole;
    Gaps gaps;
};

// The recorded game's stretches: before the first stage (the story), each
// stage (the third with the Warden and the ending after it), and the whole.
// `whole` is read from `mix`, the gaps from `music` and `ticks` (the same
// game with only the music, and only the ticks, heard). False with a message.
bool Measure(const std::string& mix, const std::string& music, const std::string& ticks, std::vector<Part>* parts,
             std::string* error);

// Writes the recorded game's mix to `wav` through the program's --mix,
// hearing only `only` (every sound when empty). False with its output.
bool MixRecordedGame(const std::string& wav, const std::vector<std::string>& only, std::string* error);
// Reads a mix MixRecordedGame wrote: interleaved left and right samples.
bool ReadMix(const std::string& wav, std::vector<float>* lr, std::string* error);
// The paths heard in the music-only and ticks-only mixes.
std::vector<std::string> MusicPaths();
std::vector<std::string> TickPaths();

// Where each stage of the recorded game starts in its mix (seconds): the
// game played in this process, undrawn and unheard, its clock read at each
// stage load.
std::vector<double> StageStarts();

// The share of gaps under `lu`, and the gap with `share` of them under it.
double ShareUnder(const std::vector<double>& gaps, double lu);
double Percentile(std::vector<double> gaps, double share);

}  // namespace mixfig
