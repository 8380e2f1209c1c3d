// How long the replay viewer takes to move in the recorded full game, drawn
// on the headless screen: moves back and forth over the whole game (from its
// state when asked until the frame asked for is on screen), then the frame
// rate at 16 times. Prints the worst and the median move and the rate.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "core/core.h"
#include "engine/engine.h"
#include "game/game.h"
#include "headless_build.h"
#include "media/media.h"
#include "records/records.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
    std::vector<uint32_t> targets;  // the replay's frames, in the order asked for
    size_t next = 0;
    bool waiting = false;
    Clock::time_point asked;
    std::vector<double> ms;  // each move's time
    // The 16x part: presents counted over the time they took.
    bool fast = false;
    int presents = 0;
    Clock::time_point fast_start;
    double fast_seconds = 0;
};
Run g_run;

constexpr int kFastPresents = 300;

// Every present: a move done, the next asked for, and at the end the speed.
void OnPresent(const uint32_t*, int) {
    Run& r = g_run;
    engine::Viewer& v = engine::g_viewer;
    if (!v.keys || v.last == 0) return;  // the first, unseen run
    if (r.fast) {
        if (++r.presents == kFastPresents) {
            r.fast_seconds = std::chrono::duration<double>(Clock::now() - r.fast_start).count();
            records::g_input.leave_playback = true;
        }
        return;
    }
    if (r.waiting && v.shown == v.first + r.targets[r.next - 1]) {
        r.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - r.asked).count());
        r.waiting = false;
    }
    if (r.waiting) return;
    if (r.next < r.targets.size()) {
        r.asked = Clock::now();
        engine::ViewerSeek(v.first + r.targets[r.next++]);
        r.waiting = true;
        return;
    }
    // From the start of stage 1 at 16 times.
    engine::ViewerSeek(v.marks[0]);
    v.speed = engine::kSpeedCount - 1;
    r.fast = true;
    r.fast_start = Clock::now();
}

}  // namespace

int main() {
    if (!fixtures::StartHeadlessOnBuild("bench_seek", false)) {
        fprintf(stderr, "bench_seek: cannot start on the build\n");
        return 1;
    }
    media::SetDrawingDisabled(false);
    engine::LoadFpsImages();
    const std::string replay = std::string(LT_SOURCE_DIR) + "/tests/data/full-game.qv";
    const int32_t events = records::ReplayEventsFromSize(records::FileSize(replay));
    if (events < 0) {
        fprintf(stderr, "bench_seek: %s is not a replay\n", replay.c_str());
        return 1;
    }
    records::LoadReplay(replay, events);
    engine::LoadPlaybackBanner(false);
    // Far back and forth over the whole game: every 499 frames in a scattered
    // order, the story and the ending included.
    constexpr uint32_t kLength = 14564;
    for (uint32_t k = 0; k < 29; ++k) g_run.targets.push_back(1 + (k * 17 % 29) * 499 % kLength);
    g_run.targets.push_back(kLength - 1);
    g_run.targets.push_back(2);
    media::SetScreenSink(OnPresent);
    const auto start = Clock::now();
    game::PlayReplay({}, true);
    const double total = std::chrono::duration<double>(Clock::now() - start).count();
    media::SetScreenSink(nullptr);
    std::vector<double> ms = g_run.ms;
    if (ms.empty()) {
        fprintf(stderr, "bench_seek: no move was made\n");
        return 1;
    }
    std::sort(ms.begin(), ms.end());
    printf("seeks=%zu worst_ms=%.1f median_ms=%.1f\n", ms.size(), ms.back(), ms[ms.size() / 2]);
    printf("fps_at_16x=%.1f (the screen shows 32)\n", g_run.fast_seconds > 0 ? kFastPresents / g_run.fast_seconds : 0);
    printf("whole_run_s=%.2f\n", total);
    return 0;
}
