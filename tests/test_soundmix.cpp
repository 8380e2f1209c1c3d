// The game's sound as a player hears it in the recorded full game
// (tests/data/full-game.qv): each stage's piece against the stage it plays
// under, the music's level against the action, and the effects mixed over the
// music the way the game mixes them (the game's own mixer, the volumes of the
// sound table, each effect on the frames the game played it).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <map>
#include <numeric>

#include "core/core.h"
#include "core/sounds.h"
#include "fixtures.h"
#include "headless_build.h"
#include "engine/engine.h"
#include "game/game.h"
#include "loudness.h"
#include "media/media.h"
#include "media/mixer.h"
#include "mix_figures.h"
#include "records/records.h"

namespace {

using core::sounds::kEffectCount;
namespace sounds = core::sounds;

constexpr double kFrameSeconds = 0.031;  // one frame step of the game

// One game frame of the recorded game, as it stands before the frame runs.
struct Frame {
    int32_t stage;
    bool load;  // the frame loads its stage (and starts its music)
    int32_t objects;
    bool boss;
    int32_t se[kEffectCount];  // effects asked for so far
};

// A stage as the recorded game played it: its frames, and per frame the live
// objects and the effects played on it.
struct Stage {
    double start = 0;  // where the stage begins in the game's mix (s)
    std::vector<int32_t> objects;
    std::vector<bool> boss;  // the Warden is on the field
    std::vector<std::array<int32_t, kEffectCount>> played;
    double Seconds() const { return double(objects.size()) * kFrameSeconds; }
};

// Plays the recorded full game in this process, undrawn and unheard, as the
// program's --replay does, and cuts it into its stages.
const std::vector<Stage>& RecordedGame() {
    static std::vector<Stage> stages;
    if (!stages.empty()) return stages;
    const std::string replay = std::string(LT_SOURCE_DIR) + "/tests/data/full-game.qv";
    EXPECT_TRUE(fixtures::StartHeadlessOnBuild("soundmix", false));
    records::LoadReplay(replay, records::ReplayEventsFromSize(records::FileSize(replay)));
    std::vector<Frame> frames;
    game::GameParams params;
    std::vector<double> starts;
    params.before_frame = [&frames, &starts](const stage::GameState& g) {
        if (g.stage_load) starts.push_back(media::Ticks() / 1000.0);
        bool boss = false;
        for (const stage::LiveObject& o : g.objects) boss = boss || o.behaviour == stage::Behaviour::kBoss;
        Frame f{g.stage, g.stage_load, int32_t(g.objects.size()), boss, {}};
        std::copy(g.se_count, g.se_count + kEffectCount, f.se);
        frames.push_back(f);
    };
    EXPECT_EQ(game::GameScene(params), game::GameOutcome::kCleared);
    records::EndPlayback();
    // The effects of frame i are those counted by the start of frame i + 1.
    for (size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].load) {
            stages.emplace_back();
            if (stages.size() <= starts.size()) stages.back().start = starts[stages.size() - 1];
        }
        if (stages.empty()) continue;
        std::array<int32_t, kEffectCount> played{};
        if (i + 1 < frames.size())
            for (int k = 0; k < kEffectCount; ++k) played[size_t(k)] = frames[i + 1].se[k] - frames[i].se[k];
        stages.back().objects.push_back(frames[i].objects);
        stages.back().boss.push_back(frames[i].boss);
        stages.back().played.push_back(played);
    }
    return stages;
}

std::string Built(const sounds::Sound& s) {
    return std::string(LT_BUILD_DIR) + "/stage/res/" + std::string(s.path).substr(std::string("data/res/").size());
}

soundgen::Audio Decode(const sounds::Sound& s) {
    soundgen::Audio a;
    EXPECT_TRUE(soundgen::DecodeOgg(Built(s), &a)) << s.path;
    return a;
}

// The last stage's piece plays on under the ending's fade of the music too.
TEST(RecordedGame, EveryStagePlaysUnderOnePassOfItsPiece) {
    const auto& stages = RecordedGame();
    ASSERT_EQ(stages.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        const double piece = double(Decode(sounds::kStageMusic[k]).frames()) / soundgen::kRate;
        const double under = stages[k].Seconds() + (k == 2 ? engine::kMusicFadeFrames * kFrameSeconds : 0);
        printf("stage %zu: %.1f s, its piece %.1f s\n", k, under, piece);
        EXPECT_GE(piece, under + 0.5) << "stage " << k << " restarts its loop";
    }
}

// The staff roll's tune starts as the ending picture has faded in, and the
// screen stays black after the picture has faded out until the tune is over:
// the tune ends with the pictures, at most half a second after them.
TEST(Sounds, TheRollTuneEndsWithTheEndingPictures) {
    const std::string timing = fixtures::ReadFile(std::string(LT_SOURCE_DIR) + "/assets/res/roll/roll.txt");
    int hold = 0, duration = 0, rows = 0;
    ASSERT_EQ(sscanf(timing.c_str(), "%d %d %d", &hold, &duration, &rows), 3);
    constexpr int kFadeOut = 66;  // frames of the picture's fade to black
    const double pictures = (hold + duration + kFadeOut) * kFrameSeconds;
    const double tune = double(Decode(sounds::kRollTune).frames()) / soundgen::kRate;
    printf("the roll: pictures %.2f s, tune %.2f s\n", pictures, tune);
    EXPECT_LE(tune, pictures + 0.5);
    // ... and does not stop before the pictures are nearly gone.
    EXPECT_GE(tune, pictures - 0.5);
}

// A part of a sound as a sound of its own.
soundgen::Audio Cut(const soundgen::Audio& a, double from, double seconds) {
    soundgen::Audio out;
    const size_t f = std::min(a.frames(), size_t(from * soundgen::kRate));
    const size_t t = std::min(a.frames(), f + size_t(seconds * soundgen::kRate));
    out.lr.assign(a.lr.begin() + ptrdiff_t(2 * f), a.lr.begin() + ptrdiff_t(2 * t));
    return out;
}

// Ranks with ties sharing their mean rank; then Spearman's coefficient.
std::vector<double> Ranks(const std::vector<double>& v) {
    std::vector<size_t> order(v.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return v[a] < v[b]; });
    std::vector<double> r(v.size());
    for (size_t i = 0; i < order.size();) {
        size_t j = i;
        while (j + 1 < order.size() && v[order[j + 1]] == v[order[i]]) ++j;
        for (size_t k = i; k <= j; ++k) r[order[k]] = 0.5 * double(i + j);
        i = j + 1;
    }
    return r;
}
double Spearman(const std::vector<double>& a, const std::vector<double>& b) {
    const std::vector<double> x = Ranks(a), y = Ranks(b);
    const double mx = std::accumulate(x.begin(), x.end(), 0.0) / double(x.size());
    const double my = std::accumulate(y.begin(), y.end(), 0.0) / double(y.size());
    double sxy = 0, sxx = 0, syy = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
        syy += (y[i] - my) * (y[i] - my);
    }
    return sxy / std::sqrt(sxx * syy);
}

constexpr double kWindow = 3.0;  // seconds: the short-term loudness window

// The music's loudness (LUFS) and the mean count of live objects, window by
// window over a stage, the piece starting with the stage.
void LevelsAndAction(size_t k, std::vector<double>* level, std::vector<double>* action) {
    const Stage& st = RecordedGame()[k];
    const soundgen::Audio piece = Decode(sounds::kStageMusic[k]);
    const size_t per = size_t(kWindow / kFrameSeconds);
    for (size_t w = 0; (w + 1) * per <= st.objects.size(); ++w) {
        level->push_back(soundgen::Measure(Cut(piece, double(w * per) * kFrameSeconds, kWindow)).integrated);
        double sum = 0;
        for (size_t i = w * per; i < (w + 1) * per; ++i) sum += st.objects[i];
        action->push_back(sum / double(per));
    }
}

TEST(RecordedGame, TheMusicRisesWithTheAction) {
    for (size_t k = 0; k < 3; ++k) {
        std::vector<double> level, action;
        LevelsAndAction(k, &level, &action);
        const double rho = Spearman(level, action);
        printf("stage %zu: rank correlation of the music's level with live objects %.2f\n", k, rho);
        EXPECT_GT(rho, 0.4) << "stage " << k;
    }
}

// The last stage's piece marks the Warden's entrance (the 12 s after it are
// louder than the 12 s before), and its loudest stretch falls on the Warden's
// last volleys, the most crowded stretch of the stage.
TEST(RecordedGame, TheWardensEntranceAndLastVolleysAreTheClimax) {
    const Stage& st = RecordedGame()[2];
    const size_t enters = size_t(std::find(st.boss.begin(), st.boss.end(), true) - st.boss.begin());
    ASSERT_LT(enters, st.boss.size());
    std::vector<double> level, action;
    LevelsAndAction(2, &level, &action);
    const size_t at = size_t(std::lround(double(enters) * kFrameSeconds / kWindow));
    ASSERT_TRUE(at >= 4 && at + 4 <= level.size());
    const double before = (level[at - 4] + level[at - 3] + level[at - 2] + level[at - 1]) / 4;
    const double after = (level[at] + level[at + 1] + level[at + 2] + level[at + 3]) / 4;
    const auto loudest = std::max_element(level.begin(), level.end()) - level.begin();
    const auto crowded = std::max_element(action.begin(), action.end()) - action.begin();
    printf(
        "the Warden enters at %.1f s: %.1f LUFS before, %.1f after; the loudest music at %.0f s, the most "
        "objects at %.0f s\n",
        double(enters) * kFrameSeconds, before, after, double(loudest) * kWindow, double(crowded) * kWindow);
    EXPECT_GT(after, before + 1.5);
    EXPECT_LE(std::abs(loudest - crowded), 2);
}

// A stage as the game mixes it: its music (streamed, looping, full volume)
// and the given effects on the frames the game played them (each decoded
// whole, at its volume), through the game's own mixer pulled 31 ms at a time
// as the headless clock pulls it. `lowest`: the limiter's least gain per frame.
soundgen::Audio MixStage(size_t k, bool music, std::vector<int> effects, std::vector<float>* lowest = nullptr) {
    const Stage& st = RecordedGame()[k];
    media::Mixer m;
    if (music) m.Play(m.LoadStream(fixtures::ReadFile(Built(sounds::kStageMusic[k])), 3), true);
    int handle[kEffectCount];
    for (int e : effects) {
        const sounds::Sound& s = sounds::kEffects[e];
        handle[e] = m.LoadMemory(fixtures::ReadFile(Built(s)), s.buffers);
        m.SetVolume(handle[e], core::VolumeCurve(s.loudness));
    }
    soundgen::Audio out;
    double carry = 0;
    for (size_t f = 0; f < st.objects.size(); ++f) {
        for (int e : effects)
            for (int n = 0; n < st.played[f][size_t(e)]; ++n) m.Play(handle[e], false);
        carry += kFrameSeconds * media::kMixRate;
        const int n = int(carry);
        carry -= n;
        const size_t at = out.lr.size();
        out.lr.resize(at + 2 * size_t(n));
        m.Mix(out.lr.data() + at, n);
        if (lowest) lowest->push_back(m.LimiterLowest());
    }
    return out;
}

// The recorded game's mix as the program writes it (--mix), hearing only the
// sounds loaded from `only`: mixed once for each list, then kept.
const std::vector<float>& ProgramMix(const std::vector<std::string>& only) {
    static std::map<std::vector<std::string>, std::vector<float>> mixes;
    if (mixes.count(only)) return mixes[only];
    const std::string wav = fixtures::TempDir("soundmix-mix") + "/mix.wav";
    std::string error;
    EXPECT_TRUE(mixfig::MixRecordedGame(wav, only, &error)) << error;
    EXPECT_TRUE(mixfig::ReadMix(wav, &mixes[only], &error)) << error;
    return mixes[only];
}

// Stage k of a mix of the whole game.
soundgen::Audio StageOf(const std::vector<float>& mix, size_t k) {
    const Stage& st = RecordedGame()[k];
    const size_t from = std::min(mix.size(), 2 * size_t(st.start * media::kMixRate));
    const size_t to = std::min(mix.size(), from + 2 * size_t(st.Seconds() * media::kMixRate));
    soundgen::Audio a;
    a.lr.assign(mix.begin() + long(from), mix.begin() + long(to));
    return a;
}

// The graze tick sounds on every grazing frame: in the game's own mix (the
// ticks heard alone, then the music alone, the ticks following the music as
// the game has them), it stays well under the music in every stage.
TEST(RecordedGame, TheGrazeTicksStayUnderTheMusic) {
    const std::vector<float>&ticks_mix = ProgramMix(mixfig::TickPaths()), &music_mix = ProgramMix(mixfig::MusicPaths());
    for (size_t k = 0; k < 3; ++k) {
        const soundgen::Loudness ticks = soundgen::Measure(StageOf(ticks_mix, k));
        const soundgen::Loudness music = soundgen::Measure(StageOf(music_mix, k));
        printf("stage %zu: graze ticks %.1f LUFS, music %.1f LUFS\n", k, ticks.integrated, music.integrated);
        EXPECT_LE(ticks.integrated, music.integrated - 8) << "stage " << k;
    }
}

// In-place radix-2 FFT of a power-of-two length.
void Fft(std::vector<std::complex<double>>& x) {
    const size_t n = x.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(x[i], x[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * M_PI / double(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> wk = 1;
            for (size_t k = 0; k < len / 2; ++k, wk *= w) {
                const std::complex<double> u = x[i + k], v = x[i + k + len / 2] * wk;
                x[i + k] = u + v;
                x[i + k + len / 2] = u - v;
            }
        }
    }
}

// The thirds of an octave from 315 Hz to 8 kHz: critical bands, roughly,
// so what masks a sound lies in its own.
std::vector<double> Thirds() {
    std::vector<double> centres;
    for (int k = 1; k <= 15; ++k) centres.push_back(250 * std::pow(2.0, k / 3.0));
    return centres;
}

// A sound's mean square in each third (both sides averaged), block by block:
// Hann-windowed blocks of 4096 samples every 2048, at `gain`.
constexpr size_t kBlock = 4096, kHop = 2048;
std::vector<std::vector<double>> BandBlocks(const soundgen::Audio& a, double gain) {
    const std::vector<double> centres = Thirds();
    const double edge = std::pow(2.0, 1.0 / 6), hz = double(soundgen::kRate) / kBlock;
    std::vector<std::vector<double>> blocks;
    std::vector<std::complex<double>> x(kBlock);
    for (size_t at = 0; at + kBlock <= a.frames() || (at == 0 && a.frames() > 0); at += kHop) {
        std::vector<double> bands(centres.size());
        for (int ch = 0; ch < 2; ++ch) {
            for (size_t i = 0; i < kBlock; ++i) {
                const double w = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / kBlock);
                x[i] = at + i < a.frames() ? gain * w * a.lr[2 * (at + i) + size_t(ch)] : 0.0;
            }
            Fft(x);
            // Mean square of a band: its bins on both sides of zero, over the
            // window's own mean square (3/8).
            for (size_t b = 0; b < centres.size(); ++b)
                for (size_t k = size_t(centres[b] / edge / hz) + 1; double(k) * hz < centres[b] * edge; ++k)
                    bands[b] += 0.5 * 2 * std::norm(x[k]) / (double(kBlock) * kBlock * 0.375);
        }
        blocks.push_back(bands);
    }
    return blocks;
}

// The loudest `window` seconds of band `b` (dB).
double LoudestInBand(const std::vector<std::vector<double>>& blocks, size_t b, double window) {
    const size_t n = std::max<size_t>(1, std::min(blocks.size(), size_t(window * soundgen::kRate / kHop)));
    double best = 0;
    for (size_t from = 0; from + n <= blocks.size(); ++from) {
        double sum = 0;
        for (size_t i = from; i < from + n; ++i) sum += blocks[i][b];
        best = std::max(best, sum / double(n));
    }
    return 10 * std::log10(std::max(best, 1e-20));
}

// A warning (a beam, a wall on the move, a banner) played as the game plays
// it stands 6 dB over the loudest stage music (its loudest 3 s) in its own
// band above 250 Hz, where a laptop's speakers still play.
TEST(Sounds, WarningsStandOverTheLoudestStageMusicInTheirOwnBand) {
    const std::vector<double> centres = Thirds();
    std::vector<std::vector<double>> music[3];
    for (int k = 0; k < 3; ++k) music[k] = BandBlocks(Decode(sounds::kStageMusic[k]), 1);
    for (int e : {sounds::kSeBeam, sounds::kSeWall, sounds::kSeBanner}) {
        const sounds::Sound& s = sounds::kEffects[e];
        const auto warning = BandBlocks(Decode(s), media::Mixer::Gain(core::VolumeCurve(s.loudness)));
        double best = -200;
        size_t band = 0;
        for (size_t b = 0; b < centres.size(); ++b) {
            const double level = LoudestInBand(warning, b, 0.4);
            if (level > best) best = level, band = b;
        }
        double loudest_music = -200;
        for (const auto& m : music) loudest_music = std::max(loudest_music, LoudestInBand(m, band, kWindow));
        printf("%s: %.1f dB in the band at %.0f Hz, the loudest stage music %.1f dB\n", s.path, best, centres[band],
               loudest_music);
        EXPECT_GE(best, loudest_music + 6) << s.path;
    }
}

std::vector<int> AllEffects() {
    std::vector<int> all(kEffectCount);
    std::iota(all.begin(), all.end(), 0);
    return all;
}

// Every stage mixed whole, music and every effect as the game played them:
// nothing reaches full scale, and the limiter seldom has work to do, and
// never much.
TEST(RecordedGame, TheWholeMixNeverClipsAndTheLimiterSeldomWorks) {
    for (size_t k = 0; k < 3; ++k) {
        std::vector<float> lowest;
        const soundgen::Audio mix = MixStage(k, true, AllEffects(), &lowest);
        float peak = 0;
        for (float v : mix.lr) peak = std::max(peak, std::fabs(v));
        const size_t limited = size_t(std::count_if(lowest.begin(), lowest.end(), [](float g) { return g < 0.944f; }));
        const float least = *std::min_element(lowest.begin(), lowest.end());
        printf("stage %zu: peak %.3f, %zu of %zu frames turned down 0.5 dB or more, least gain %.1f dB\n", k, peak,
               limited, lowest.size(), 20 * std::log10(least));
        EXPECT_LT(peak, 1.0f) << "stage " << k;
        EXPECT_LE(double(limited), 0.01 * double(lowest.size())) << "stage " << k;
        EXPECT_GE(least, 0.5f) << "stage " << k;
    }
}

// The loudest moment of each stage's piece with the hit and a banner on it
// at once: the limiter holds the sum under full scale, turns it down only so
// far, and gives the music back within a third of a second.
TEST(Sounds, TheLimiterHoldsTheLoudestMomentsWithoutPumping) {
    for (int k = 0; k < 3; ++k) {
        const soundgen::Audio piece = Decode(sounds::kStageMusic[k]);
        // The loudest 400 ms, in steps of 100 ms.
        double best = -100, at = 0;
        for (double t = 0; t + 0.4 < double(piece.frames()) / soundgen::kRate; t += 0.1) {
            const double l = soundgen::Measure(Cut(piece, t, 0.4)).integrated;
            if (l > best) best = l, at = t;
        }
        const soundgen::Audio around = Cut(piece, std::max(0.0, at - 0.2), 2.0);
        media::Mixer m;
        m.Play(m.LoadMemory(soundgen::EncodeOgg(around.lr, 2, soundgen::kRate, 0.6f), 1), false);
        std::vector<float> out(2 * 2 * soundgen::kRate);
        m.Mix(out.data(), soundgen::kRate / 5);
        for (int e : {sounds::kSeHit, sounds::kSeBanner}) {
            const sounds::Sound& s = sounds::kEffects[e];
            const int h = m.LoadMemory(fixtures::ReadFile(Built(s)), s.buffers);
            m.SetVolume(h, core::VolumeCurve(s.loudness));
            m.Play(h, false);
        }
        m.LimiterLowest();
        m.Mix(out.data() + 2 * soundgen::kRate / 5, soundgen::kRate);  // the hit's second
        const float least = m.LimiterLowest();
        m.Mix(out.data() + 2 * (soundgen::kRate / 5 + soundgen::kRate), soundgen::kRate / 3);
        m.LimiterLowest();
        m.Mix(out.data() + 2 * (soundgen::kRate / 5 + soundgen::kRate + soundgen::kRate / 3), soundgen::kRate / 10);
        const float back = m.LimiterLowest();
        float peak = 0;
        for (float v : out) peak = std::max(peak, std::fabs(v));
        printf("stage %d's loudest moment (%.1f s) with the hit: peak %.3f, least gain %.1f dB\n", k, at, peak,
               20 * std::log10(least));
        EXPECT_LT(peak, 1.0f) << k;
        EXPECT_GE(least, 0.6f) << k;
        EXPECT_GE(back, 0.99f) << k;
    }
}
}  // namespace
