/*
 * Measures how loud a mix of the recorded game is and how far its ticks lie below its music, part
 * by part. MixRecordedGame has the game write a WAV file; Measure reads three such files in
 * lockstep, 100 ms at a time, and feeds each step to the loudness meters of the current part and
 * of the whole game. The part boundaries come from StageStarts, which replays the same recording
 * in this process. ShareUnder and Percentile sum up lists of gaps like those Measure collects.
 */
#include "mix_figures.h"

#include <ebur128.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/core.h"
#include "core/sounds.h"
#include "fixtures.h"
#include "headless_build.h"
#include "game/game.h"
#include "media/media.h"
#include "records/records.h"

namespace mixfig {

namespace {

constexpr int kRate = 44100, kStep = kRate / 10;  // 100 ms

// Reads a WAV file as --mix writes it (stereo 32-bit float, 44.1 kHz), a
// block at a time.
class WavReader {
public:
    // The chunks must sit just where this layout puts them: 12 bytes of RIFF header, a 26-byte fmt
    // chunk, a 12-byte fact chunk and the 8-byte data header, 58 in all. Format 3 is IEEE float. A
    // valid WAV laid out otherwise is refused.
    bool Open(const std::string& path, std::string* error) {
        file_ = fopen(path.c_str(), "rb");
        uint8_t h[58];
        if (!file_ || fread(h, 1, sizeof h, file_) != sizeof h || memcmp(h, "RIFF", 4) ||
            memcmp(h + 8, "WAVEfmt ", 8) || U16(h + 20) != 3 || U16(h + 22) != 2 || U32(h + 24) != uint32_t(kRate) ||
            U16(h + 34) != 32 || memcmp(h + 38, "fact", 4) || memcmp(h + 50, "data", 4)) {
            *error = path + ": not a mix written by --mix";
            return false;
        }
        // The data size is in bytes and a frame is two 4-byte floats: 80,000 bytes are 10,000
        // frames.
        left_ = U32(h + 54) / 8;
        return true;
    }
    // Up to `frames` frames; 0 at the end.
    size_t Read(float* lr, size_t frames) {
        // Items of 8 bytes make the count whole frames, and the cap at left_ keeps bytes after the
        // data chunk from being taken as sound.
        const size_t n = fread(lr, 8, std::min<size_t>(frames, left_), file_);
        left_ -= n;
        return n;
    }
    ~WavReader() {
        if (file_) fclose(file_);
    }

private:
    static uint32_t U16(const uint8_t* p) { return uint32_t(p[0] | p[1] << 8); }
    static uint32_t U32(const uint8_t* p) { return U16(p) | U16(p + 2) << 16; }
    FILE* file_ = nullptr;
    size_t left_ = 0;
};

// A second-order 300 Hz high-pass (Q 0.707) on both sides.
struct HighPass {
    // s holds, for each side, the last two inputs and then the last two outputs. They carry over
    // from one Run to the next, so blocks must come in order and without gaps.
    double b0, b1, b2, a1, a2, s[2][4] = {};
    HighPass() {
        const double w = 2 * M_PI * 300 / kRate, alpha = std::sin(w) / (2 * 0.7071), c = std::cos(w);
        const double a0 = 1 + alpha;
        // Dividing by a0 here lets Run leave out the factor on y.
        b0 = (1 + c) / 2 / a0, b1 = -(1 + c) / a0, b2 = b0, a1 = -2 * c / a0, a2 = (1 - alpha) / a0;
    }
    void Run(const float* in, float* out, size_t frames) {
        for (size_t i = 0; i < 2 * frames; ++i) {
            double* z = s[i % 2];
            const double x = in[i], y = b0 * x + b1 * z[0] + b2 * z[1] - a1 * z[2] - a2 * z[3];
            z[1] = z[0], z[0] = x, z[3] = z[2], z[2] = y;
            out[i] = float(y);
        }
    }
};

using Meter = std::unique_ptr<ebur128_state, void (*)(ebur128_state*)>;
Meter NewMeter(int mode) {
    // ebur128_destroy wants the address of the pointer, which unique_ptr does not pass, hence the
    // lambda.
    return Meter(ebur128_init(2, kRate, mode), [](ebur128_state* s) { ebur128_destroy(&s); });
}

// The meters of one part: the whole mix, and the music and ticks short-term.
struct Meters {
    // A meter answers only for the modes it was made with: Finish needs integrated loudness and
    // true peak, Step the momentary loudness, ShortTerm the 3 s window.
    Meter mix = NewMeter(EBUR128_MODE_I | EBUR128_MODE_M | EBUR128_MODE_TRUE_PEAK);
    Meter music = NewMeter(EBUR128_MODE_S), ticks = NewMeter(EBUR128_MODE_S);
    Meter music_hp = NewMeter(EBUR128_MODE_S), ticks_hp = NewMeter(EBUR128_MODE_S);
};

double ShortTerm(ebur128_state* s) {
    double v = -HUGE_VAL;
    ebur128_loudness_shortterm(s, &v);
    // Silence measures as minus infinity; -200 stands in for it so that the gaps, which are
    // differences, stay finite.
    return std::isfinite(v) ? v : -200;
}

void Finish(ebur128_state* s, Whole* w) {
    double v;
    if (ebur128_loudness_global(s, &v) == EBUR128_SUCCESS && std::isfinite(v)) w->integrated = v;
    double peak = 0;
    for (unsigned ch = 0; ch < 2; ++ch)
        if (ebur128_true_peak(s, ch, &v) == EBUR128_SUCCESS) peak = std::max(peak, v);
    // Linear peak to decibels: 1 gives 0, 0.5 about -6.02. With silence the field keeps its
    // initial value, as 0 has no finite logarithm.
    if (peak > 0) w->true_peak = 20 * std::log10(peak);
}

// One 100 ms step of all three files into a part's meters.
void Step(Meters& m, Part& part, float* mix, float* music, float* ticks, float* hp_music, float* hp_ticks, size_t n) {
    ebur128_add_frames_float(m.mix.get(), mix, n);
    double v;
    if (ebur128_loudness_momentary(m.mix.get(), &v) == EBUR128_SUCCESS && std::isfinite(v))
        part.whole.loudest = std::max(part.whole.loudest, v);
    ebur128_add_frames_float(m.music.get(), music, n);
    ebur128_add_frames_float(m.ticks.get(), ticks, n);
    ebur128_add_frames_float(m.music_hp.get(), hp_music, n);
    ebur128_add_frames_float(m.ticks_hp.get(), hp_ticks, n);
    double energy = 0;
    for (size_t i = 0; i < 2 * n; ++i) energy += double(ticks[i]) * ticks[i];
    // The threshold is a mean square, so 1e-10 is an RMS of 1e-5, or -100 dB. The meters were fed
    // before this return on purpose: their 3 s windows have to run through the silent steps too.
    if (energy / double(2 * n) < 1e-10) return;  // no tick in this step
    // A gap is music minus ticks in LU: music at -20 and ticks at -30 give 10, and a negative gap
    // means the ticks are the louder.
    part.gaps.full.push_back(ShortTerm(m.music.get()) - ShortTerm(m.ticks.get()));
    part.gaps.high_passed.push_back(ShortTerm(m.music_hp.get()) - ShortTerm(m.ticks_hp.get()));
}

}  // namespace

bool Measure(const std::string& mix, const std::string& music, const std::string& ticks, std::vector<Part>* parts,
             std::string* error) {
    WavReader files[3];
    // Opened before StageStarts, which changes the working directory: relative paths still resolve
    // from the caller's.
    if (!files[0].Open(mix, error) || !files[1].Open(music, error) || !files[2].Open(ticks, error)) return false;
    const std::vector<double> starts = StageStarts();
    parts->assign(1, Part{"story", 0, {}, {}});
    for (size_t k = 0; k < starts.size(); ++k)
        parts->push_back(Part{"stage " + std::to_string(k + 1), starts[k], {}, {}});
    // With three starts the list is story, stage 1, stage 2, "stage 3 and the ending" and the
    // whole game. The loop below counts on this order, with the whole game last.
    if (!parts->empty()) parts->back().name += " and the ending";
    parts->push_back(Part{"the whole game", 0, {}, {}});
    // The whole game runs its meters alongside each part's.
    std::vector<Meters> meters(parts->size());
    Meters& all = meters.back();
    // The filters run through the whole recording and are not restarted at a part's start, which
    // would add a jump of their own there.
    HighPass hp_music, hp_ticks;
    std::vector<float> buf[5];
    for (auto& b : buf) b.resize(2 * kStep);
    size_t at = 0, part = 0;
    for (;;) {
        size_t n = files[0].Read(buf[0].data(), kStep);
        if (n == 0) break;
        if (files[1].Read(buf[1].data(), n) != n || files[2].Read(buf[2].data(), n) != n) {
            *error = "the three mixes differ in length";
            return false;
        }
        hp_music.Run(buf[1].data(), buf[3].data(), n);
        hp_ticks.Run(buf[2].data(), buf[4].data(), n);
        while (part + 2 < parts->size() && double(at) / kRate >= (*parts)[part + 1].from) ++part;
        // A step goes whole to the part its first frame falls in. With a stage starting at 60.05
        // s, the step at 60.0 s still counts for the part before and the one at 60.1 s for the
        // stage. `part` stops short of the last entry, the whole game, which gets every step here.
        for (size_t p : {part, parts->size() - 1})
            Step(meters[p], (*parts)[p], buf[0].data(), buf[1].data(), buf[2].data(), buf[3].data(), buf[4].data(), n);
        at += n;
    }
    for (size_t p = 0; p < parts->size(); ++p) Finish(meters[p].mix.get(), &(*parts)[p].whole);
    (void)all;
    return at > 0;
}

bool MixRecordedGame(const std::string& wav, const std::vector<std::string>& only, std::string* error) {
    std::vector<std::string> argv = {LT_GAME_EXE,
                                     "--headless",
                                     "--nodraw",
                                     "--save-dir",
                                     fixtures::TempDir("mix"),
                                     "--replay",
                                     std::string(LT_SOURCE_DIR) + "/tests/data/full-game.qv",
                                     "--mix",
                                     wav};
    for (const std::string& p : only) argv.insert(argv.end(), {"--mix-only", p});
    std::string out, err;
    if (fixtures::Run(argv, &out, &err) == 0) return true;
    // The command line goes into the error ahead of the output, so that a failed run can be
    // repeated by hand.
    for (const std::string& a : argv) *error += a + " ";
    *error += ": " + out + err;
    return false;
}

bool ReadMix(const std::string& wav, std::vector<float>* lr, std::string* error) {
    WavReader file;
    if (!file.Open(wav, error)) return false;
    lr->clear();
    std::vector<float> block(2 * kStep);
    // The last block may be short, so only the 2 * n floats just read are copied; the rest is left
    // from the block before.
    for (size_t n; (n = file.Read(block.data(), kStep)) > 0;)
        lr->insert(lr->end(), block.begin(), block.begin() + 2 * n);
    return true;
}

std::vector<std::string> MusicPaths() {
    namespace s = core::sounds;
    return {s::kStoryMusic.path, s::kStageMusic[0].path, s::kStageMusic[1].path, s::kStageMusic[2].path,
            s::kRollTune.path};
}

std::vector<std::string> TickPaths() { return {core::sounds::kEffects[core::sounds::kSeGraze].path}; }

std::vector<double> StageStarts() {
    static std::vector<double> starts;
    // Replaying the game is slow, so the result is kept for later calls. An empty list is not
    // taken as a result: after a failed start the next call tries again.
    if (!starts.empty()) return starts;
    const std::string replay = std::string(LT_SOURCE_DIR) + "/tests/data/full-game.qv";
    if (!fixtures::StartHeadlessOnBuild("mixfig", false)) return starts;
    records::LoadReplay(replay, records::ReplayEventsFromSize(records::FileSize(replay)));
    game::GameParams params;
    params.before_frame = [](const stage::GameState& g) {
        // Ticks are milliseconds, the starts seconds, to compare with the frame count over kRate
        // in Measure.
        if (g.stage_load) starts.push_back(media::Ticks() / 1000.0);
    };
    game::GameScene(params);
    records::EndPlayback();
    return starts;
}

double ShareUnder(const std::vector<double>& gaps, double lu) {
    if (gaps.empty()) return 0;
    // A gap equal to `lu` is not under it: for gaps 2, 5 and 8 and a limit of 5 the share is 1/3.
    return double(std::count_if(gaps.begin(), gaps.end(), [&](double g) { return g < lu; })) / double(gaps.size());
}

double Percentile(std::vector<double> gaps, double share) {
    if (gaps.empty()) return 0;
    // Of 10 gaps, a share of 0.5 picks index 5, the sixth smallest, with no interpolation; a share
    // of 1 would give 10 and is held at 9. nth_element reorders the list, which is why `gaps` is
    // taken by value.
    const size_t k = std::min(gaps.size() - 1, size_t(share * double(gaps.size())));
    std::nth_element(gaps.begin(), gaps.begin() + ptrdiff_t(k), gaps.end());
    return gaps[k];
}

}  // namespace mixfig
