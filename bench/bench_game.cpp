// One game frame (update and draw on the headless renderer) at the heaviest
// load the boss makes: the spiral and the curtain in flight, several hundred
// sparks, and the player grazing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "core/core.h"
#include "fixtures.h"
#include "stage/stage.h"
#include "game/game.h"
#include "media/blit.h"
#include "media/media.h"

namespace {

using fixtures::Picture;

void MakeAssets(const std::string& dir) {
    Picture enemy(400, 450, 0xFF00FF);
    enemy.Fill(1, 1, 153, 154, 0xF0E0A0);
    enemy.Fill(256, 1, 42, 42, 0xA0E0FF);
    enemy.Fill(0, 155, 320, 160, 0xFFFFFF);
    enemy.Fill(0, 350, 384, 96, 0xC08060);
    fixtures::WritePicture(dir + "/data/res/game/enemy.png", enemy);
    Picture player_sheet(420, 230, 0xFF00FF);
    player_sheet.Fill(0, 0, 288, 96, 0x80FF80);
    player_sheet.Fill(0, 100, 232, 124, 0x4080FF);
    fixtures::WritePicture(dir + "/data/res/game/player_sheet.png", player_sheet);
    fixtures::WritePicture(dir + "/data/res/game/score.png", Picture(341, 31, 0xFFFFFF));
    fixtures::WritePicture(dir + "/data/res/game/back0.jpg", Picture(640, 1024, 0x203040));
    fixtures::WritePicture(dir + "/data/res/game/lineh.png", Picture(640, 14, 0xFFFFFF));
    fixtures::WritePicture(dir + "/data/res/game/linev.png", Picture(14, 480, 0xFFFFFF));
}

stage::GameState HeavyBossFrame() {
    stage::GameState g;
    g.clock = 5000;
    g.stage = stage::kLastStage;
    g.stage_load = false;
    // The boss in its spiral frame, then the curtain and a field of sparks.
    stage::Spawn(g, stage::Behaviour::kBoss,
                 stage::BossRec{stage::kBossDashSpiral, 79, stage::kBossHomeX, stage::kBossHomeY});
    stage::Spawn(g, stage::Behaviour::kBoss,
                 stage::BossRec{stage::kBossCurtain, -1, stage::kBossHomeX, stage::kBossHomeY});
    for (int i = 0; i < 400; ++i)
        stage::Spawn(g, stage::Behaviour::kSpark,
                     stage::SparkRec{float(i % 640), float(i % 480), 0.3f, -0.2f, int32_t(g.clock - i % 30)});
    return g;
}

void BM_BossFrame(benchmark::State& state) {
    std::string dir = fixtures::TempDir("bench");
    MakeAssets(dir);
    if (chdir(dir.c_str()) != 0) return;
    media::Config c;
    c.headless = true;
    media::Start(c);
    core::FillSineTable();
    stage::LoadGameAssets();
    stage::GameState base = HeavyBossFrame();
    base.quiet = true;
    game::LoadStage(base, 2);
    base.player.invulnerable = 100;  // no hit ends the load early
    game::GameFrame(base, 0);        // the volleys are now on the list
    size_t objects = base.objects.size();
    for (auto _ : state) {
        stage::GameState g = base;
        game::GameFrame(g, 0);
        benchmark::DoNotOptimize(g.objects.data());
    }
    state.counters["objects"] = double(objects);
    state.counters["ns_per_object"] = benchmark::Counter(
        double(objects), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    stage::ReleaseGameAssets();
    media::End();
}

BENCHMARK(BM_BossFrame)->Unit(benchmark::kMicrosecond);

// The window's own enlargement of a frame, where GL would draw on the
// processor: 640 x 480 to the sizes "fill" and whole multiples give on
// common screens (1024 x 768, 1440 x 1080, 1920 x 1440).
void BM_WindowEnlarge(benchmark::State& state) {
    const int w = int(state.range(0)), h = w * 3 / 4;
    const int factor = w % 640 == 0 ? w / 640 : std::max(2, w / 640);
    const media::ScaleAxis across = media::SharpAxis(640, w, factor), down = media::SharpAxis(480, h, factor);
    std::vector<uint32_t> src(640 * 480), out(size_t(w) * size_t(h)), rows;
    for (size_t i = 0; i < src.size(); ++i) src[i] = uint32_t(i * 2654435761u);
    for (auto _ : state) {
        media::Enlarge(src.data(), 640, across, down, out.data(), w, &rows);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * w * h * 4);
}

BENCHMARK(BM_WindowEnlarge)->Arg(1024)->Arg(1440)->Arg(1920)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
