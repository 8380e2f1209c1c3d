// The recorded full game (tests/data/full-game.qv, 7:31 of play) exported as
// a video by the real program through ffmpeg: how many times faster than
// real time it is made (the wall clock: drawing and encoding overlap on the
// machine's cores), and the file's size.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <chrono>
#include <string>

#include "fixtures.h"

namespace {

const std::string kReplay = std::string(LT_SOURCE_DIR) + "/tests/data/full-game.qv";
constexpr double kGameSeconds = 14565 * 0.031;

void Export(benchmark::State& state, const std::string& ext, int scale) {
    const std::string dir = fixtures::TempDir("bench-video");
    const std::string out = dir + "/full" + ext;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (fixtures::Run({LT_GAME_EXE, "--replay", kReplay, "--video", out, "--video-scale", std::to_string(scale)}) !=
            0) {
            state.SkipWithError("the export failed (is ffmpeg installed?)");
            return;
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    struct stat st {};
    stat(out.c_str(), &st);
    state.counters["x_real_time"] = kGameSeconds / seconds;
    state.counters["seconds"] = seconds;
    state.counters["MB"] = double(st.st_size) / 1e6;
    fixtures::RemoveAll(dir);
}

void BM_VideoWebm640(benchmark::State& s) { Export(s, ".webm", 1); }
void BM_VideoWebm1280(benchmark::State& s) { Export(s, ".webm", 2); }
void BM_VideoMp4640(benchmark::State& s) { Export(s, ".mp4", 1); }
BENCHMARK(BM_VideoWebm640)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_VideoWebm1280)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_VideoMp4640)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
