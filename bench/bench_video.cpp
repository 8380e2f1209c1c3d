// The recorded full game (tests/data/full-game.qv, 14,565 frames, 7:31 of
// play) exported as a video by the real program through ffmpeg: frames a
// second and the multiple of real time (the wall clock: drawing and encoding
// overlap on the machine's cores; the game's real time is 1000/31 = 32.26
// frames a second), the file's size, and how sharp it is: every decoded
// frame against the game's own screen of its step, drawn again in this
// process, as PSNR over R, G and B (the worst and the median, the worst
// frame, and how many fall under 35 dB).
//
// Pin it to two cores to measure what a player's machine does (and note
// the machine's load: cpu_seconds is the game's and the encoder's time):
//   taskset -c 0,1 build/bench_video --benchmark_filter=Webm640
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "fixtures.h"
#include "game/game.h"
#include "headless_build.h"
#include "media/media.h"
#include "records/records.h"

namespace {

const std::string kReplay = std::string(LT_SOURCE_DIR) + "/tests/data/full-game.qv";
constexpr double kRealTimeFps = 1000.0 / 31.0;

double Psnr(const uint8_t* rgb, const uint32_t* argb, int pitch_words) {
    double sum = 0;
    for (int y = 0; y < media::kScreenH; ++y)
        for (int x = 0; x < media::kScreenW; ++x) {
            const uint32_t p = argb[y * pitch_words + x];
            const uint8_t* q = rgb + (size_t(y) * media::kScreenW + size_t(x)) * 3;
            const double dr = double(q[0]) - double((p >> 16) & 255), dg = double(q[1]) - double((p >> 8) & 255),
                         db = double(q[2]) - double(p & 255);
            sum += dr * dr + dg * dg + db * db;
        }
    const double mse = sum / (double(media::kScreenW) * media::kScreenH * 3);
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

struct Sharpness {
    std::vector<double> psnr;  // by frame
    bool ok = false;
};

// Plays the replay in this process, drawn, and reads the video's decoded
// frames (brought to 640 x 480) in step with its screens.
Sharpness Measure(const std::string& video, int scale) {
    Sharpness s;
    // The decoder's pictures made RGB as a player shows them: the colour of a
    // 4:2:0 picture interpolated, not repeated; a larger video's game pixel
    // is a block, and its mean is what the block shows. Every decoded frame
    // once, as it is: never repeated or dropped to keep a rate.
    const std::string vf = std::string("scale=640:480:flags=") + (scale > 1 ? "area" : "bicubic") +
                           "+accurate_rnd+full_chroma_int,format=rgb24";
    const std::string cmd =
        "ffmpeg -v error -i '" + video + "' -vf " + vf + " -vsync passthrough -f rawvideo -pix_fmt rgb24 -";
    FILE* decoded = popen(cmd.c_str(), "r");
    if (!decoded || !fixtures::StartHeadlessOnBuild("bench-video", false)) return s;
    media::SetDrawingDisabled(false);
    engine::LoadSystemAssets();
    std::vector<uint8_t> frame(size_t(media::kScreenW) * media::kScreenH * 3);
    bool short_read = false;
    media::SetScreenSink([&](const uint32_t* argb, int pitch) {
        if (short_read || fread(frame.data(), 1, frame.size(), decoded) != frame.size()) {
            short_read = true;
            return;
        }
        s.psnr.push_back(Psnr(frame.data(), argb, pitch / 4));
    });
    records::LoadReplay(kReplay, records::ReplayEventsFromSize(records::FileSize(kReplay)));
    game::GameScene({});
    records::EndPlayback();
    media::SetScreenSink({});
    // Anything left over is a frame the game did not show.
    const bool extra = fread(frame.data(), 1, 1, decoded) == 1;
    pclose(decoded);
    media::End();
    s.ok = !short_read && !extra && !s.psnr.empty();
    return s;
}

void Export(benchmark::State& state, const std::string& ext, int scale, const char* quality = "standard") {
    const std::string dir = fixtures::TempDir("bench-video");
    const std::string out = dir + "/full" + ext;
    double seconds = 0, cpu = 0;
    std::string summary;
    auto children_cpu = [] {
        rusage r{};
        getrusage(RUSAGE_CHILDREN, &r);
        return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
    };
    for (auto _ : state) {
        const double cpu_before = children_cpu();
        const auto start = std::chrono::steady_clock::now();
        if (fixtures::Run({LT_GAME_EXE, "--replay", kReplay, "--video", out, "--overwrite", "--video-scale",
                           std::to_string(scale), "--video-quality", quality},
                          &summary) != 0) {
            state.SkipWithError("the export failed (is ffmpeg installed?)");
            return;
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu = children_cpu() - cpu_before;
    }
    const size_t at = summary.find("frames=");
    const double frames = at == std::string::npos ? 0 : atof(summary.c_str() + at + 7);
    struct stat st {};
    stat(out.c_str(), &st);
    state.counters["seconds"] = seconds;
    // The game and the encoder together: on a shared machine the wall clock
    // waits for other work, the processor time much less.
    state.counters["cpu_seconds"] = cpu;
    state.counters["frames_per_s"] = frames / seconds;
    state.counters["x_real_time"] = frames / seconds / kRealTimeFps;
    state.counters["MB"] = double(st.st_size) / 1e6;
    Sharpness sharp = Measure(out, scale);
    if (!sharp.ok || sharp.psnr.size() != size_t(frames)) {
        state.SkipWithError("the decoded frames do not match the game's screens one for one");
    } else {
        std::vector<double> sorted = sharp.psnr;
        std::sort(sorted.begin(), sorted.end());
        const size_t worst = size_t(std::min_element(sharp.psnr.begin(), sharp.psnr.end()) - sharp.psnr.begin());
        state.counters["psnr_worst"] = sorted.front();
        state.counters["psnr_median"] = sorted[sorted.size() / 2];
        state.counters["worst_frame"] = double(worst);
        state.counters["under_35dB"] =
            double(std::count_if(sorted.begin(), sorted.end(), [](double p) { return p < 35; }));
    }
    fixtures::RemoveAll(dir);
}

void BM_VideoWebm640(benchmark::State& s) { Export(s, ".webm", 1); }
void BM_VideoWebm1280(benchmark::State& s) { Export(s, ".webm", 2); }
void BM_VideoWebm1280High(benchmark::State& s) { Export(s, ".webm", 2, "high"); }
void BM_VideoMp4640(benchmark::State& s) { Export(s, ".mp4", 1); }
BENCHMARK(BM_VideoWebm640)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_VideoWebm1280)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_VideoWebm1280High)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_VideoMp4640)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
