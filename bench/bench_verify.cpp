// The three speeds a verifier cares about, on the recorded full game the tests
// also replay (tests/data/full-game.qv), each as a ratio to real time (the
// game runs at 32.26 frames a second):
//   BM_ReplayUndrawn  --replay --nodraw: what a score server runs
//   BM_ReplayDrawn    --replay, drawn on the headless screen
//   BM_PlannerStage   the autoplayer planning stage 1 (CPU seconds)
// and the blitter on its own, one full-screen modulated copy: ours against
// the software renderer's.
#include <benchmark/benchmark.h>
#include <SDL.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <random>
#include <string>

#include "fixtures.h"
#include "media/blit.h"
#include "media/media.h"

namespace {

const std::string kGame = LT_GAME_EXE;
const std::string kReplay = std::string(LT_SOURCE_DIR) + "/tests/data/full-game.qv";
constexpr double kRealFps = 1000.0 / media::kFramePeriodMs;

double Fps(const std::string& out) {
    const size_t at = out.find("fps=");
    return at == std::string::npos ? 0 : std::stod(out.substr(at + 4));
}

void Replay(benchmark::State& state, const std::string& extra) {
    double fps = 0;
    for (auto _ : state) {
        std::string out;
        if (fixtures::Run(
                fixtures::Join({kGame, "--headless", "--timedemo", "--replay", kReplay}, fixtures::Words(extra)),
                &out) != 0) {
            state.SkipWithError("the game failed");
            return;
        }
        fps = Fps(out);
    }
    state.counters["fps"] = fps;
    state.counters["x_real_time"] = fps / kRealFps;
}

void BM_ReplayUndrawn(benchmark::State& state) { Replay(state, " --nodraw"); }
void BM_ReplayDrawn(benchmark::State& state) { Replay(state, ""); }

double ChildCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + 1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

void BM_PlannerStage(benchmark::State& state) {
    const std::string out_file = fixtures::TempDir("bench-planner") + "/stage.qv";
    for (auto _ : state) {
        const double before = ChildCpuSeconds();
        std::string out;
        if (fixtures::Run({kGame, "--headless", "--nodraw", "--autoplay", out_file, "--stage", "0"}, &out) != 0) {
            state.SkipWithError("the game failed");
            return;
        }
        state.SetIterationTime(ChildCpuSeconds() - before);
    }
}

std::vector<uint32_t> Noise(size_t n) {
    std::mt19937 rng(7);
    std::vector<uint32_t> v(n);
    for (uint32_t& p : v) p = rng() | (rng() % 2 ? 0xff000000u : 0);
    return v;
}

// One 640 x 480 copy at brightness 130 with alpha blending, as the backgrounds draw.
void BM_ModulatedCopyOurs(benchmark::State& state) {
    const std::vector<uint32_t> picture = Noise(640 * 480);
    std::vector<uint32_t> screen = Noise(640 * 480);
    const media::Modulation m{130, 130, 130, 255};
    for (auto _ : state) {
        media::BlendCopy(picture.data(), 640, screen.data(), 640, 640, 480, m, false);
        benchmark::DoNotOptimize(screen.data());
    }
}

void BM_ModulatedCopyRenderer(benchmark::State& state) {
    const std::vector<uint32_t> picture = Noise(640 * 480);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 640, 480);
    SDL_UpdateTexture(t, nullptr, picture.data(), 640 * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(t, 130, 130, 130);
    for (auto _ : state) {
        SDL_RenderCopy(renderer, t, nullptr, nullptr);
        SDL_RenderFlush(renderer);
    }
    SDL_DestroyTexture(t);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

BENCHMARK(BM_ReplayUndrawn)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReplayDrawn)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlannerStage)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_ModulatedCopyOurs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ModulatedCopyRenderer)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
