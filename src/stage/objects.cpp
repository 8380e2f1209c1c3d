#include "stage/stage.h"

#include "media/media.h"

// A kind of live object that RunOne does not run is an error, not a warning.
#pragma GCC diagnostic error "-Wswitch"

namespace stage {

void SpawnObject(GameState& g, Behaviour b, const Record& r) { g.objects.push_back({b, r}); }

namespace {

bool RunOne(LiveObject& o, GameState& g) {
    Record& r = o.record;
    switch (o.behaviour) {
        case Behaviour::kBall: return Ball(r.ball, g);
        case Behaviour::kBurstBall: return BurstBall(r.burst_ball, g);
        case Behaviour::kPellet: return Pellet(r.pellet, g);
        case Behaviour::kBeam: return Beam(r.beam, g);
        case Behaviour::kEmitter: return Emitter(r.emitter, g);
        case Behaviour::kWallMover: return WallMover(r.wall_mover, g);
        case Behaviour::kBanner: return Banner(r.banner, g);
        case Behaviour::kShard: return Shard(r.shard, g);
        case Behaviour::kSpark: return Spark(r.spark, g);
        case Behaviour::kBoss: return Boss(r.boss, g);
    }
    return true;
}

}  // namespace

void RunObjects(GameState& g) {
    // Survivors are packed down in place as the pass goes; objects appended
    // during the pass land beyond the read position and are run in turn. The
    // object is run on a copy because a behaviour that spawns may move the
    // vector's storage.
    size_t write = 0;
    for (size_t read = 0; read < g.objects.size(); ++read) {
        LiveObject o = g.objects[read];
        if (!RunOne(o, g)) g.objects[write++] = o;
    }
    g.objects.resize(write);
    DrawPlayerUnderShots(g);
    DrawShots();
}

void DispatchStageEvents(GameState& g) {
    EventQueue& q = g.queue;
    // Events run strictly in file order; the comparison is unsigned, so an
    // event with a negative frame never runs and holds back all behind it.
    while (!q.empty()) {
        const StageEvent& e = q.script->events[q.next];
        if (uint32_t(e.frame) > uint32_t(q.frame)) break;
        auto keep = q.script;  // the command may not outlive its script
        RunStageCommand(g, e.letter, e.count, keep->args.data() + e.first);
        q.next++;
    }
    q.frame++;
}

namespace {

float Position(int32_t a) { return float(a) * 0.8f; }
float Speed(int32_t a) { return float(a) / 10.0f; }

}  // namespace

void RunStageCommand(GameState& g, char letter, int32_t count, const int32_t* args) {
    auto arg = [&](int i) { return i < count ? args[i] : 0; };
    const int32_t now = int32_t(g.clock);
    switch (letter) {
        case 's':
            Spawn(g, Behaviour::kBall, BallRec{Position(arg(0)), Position(arg(1)), Speed(arg(2)), Speed(arg(3))});
            PlaySe(g, kSeBall);
            break;
        case 'b':
            Spawn(g, Behaviour::kBurstBall,
                  BurstBallRec{Position(arg(0)), Position(arg(1)), Speed(arg(2)), Speed(arg(3)), now});
            PlaySe(g, kSeBall);
            break;
        case 'l': {
            BeamRec b{arg(0), 0, 0, Speed(arg(2))};
            bool aimed = arg(1) == -1;
            float p = Position(arg(1));
            // A beam starts a whole screen beyond the side it enters from.
            switch (b.kind) {
                // clang-format off
                case kBeamRight: b.x = -media::kScreenW; b.y = aimed ? g.player.y : p; break;
                case kBeamDown: b.x = aimed ? g.player.x : p; b.y = -media::kScreenH; break;
                case kBeamLeft: b.x = 1280; b.y = aimed ? g.player.y : p; break;
                case kBeamUp: b.x = aimed ? g.player.x : p; b.y = 960; break;
                // clang-format on
                default: break;  // never moved, drawn or removed
            }
            Spawn(g, Behaviour::kBeam, b);
            PlaySe(g, kSeBeam);
            break;
        }
        case 'm': Spawn(g, Behaviour::kEmitter, EmitterRec{arg(0), now, int32_t(int64_t(arg(1)) * 33)}); break;
        case 'w':
            Spawn(g, Behaviour::kWallMover, WallMoverRec{arg(0), Position(arg(1)), Speed(arg(2))});
            PlaySe(g, kSeWall);
            break;
        case 'k':
            g.bg.target = float(arg(0)) / 10.0f;
            g.bg.step = float(arg(1)) / 1000.0f;
            ShowBanner(g, g.bg.target > g.bg.speed ? kBannerFaster : kBannerSlower);
            break;
        case 'C':
            if (!g.stage_load && g.stage != kLastStage) {
                g.stage++;
                g.stage_load = true;
                ShowBanner(g, kBannerStageClear);
            }
            break;
        case 'L': Spawn(g, Behaviour::kBoss, BossRec{kBossAppear, -1, kBossHomeX, kBossHomeY}); break;
        default: break;  // letters that name no command are dropped
    }
}

void ShowBanner(GameState& g, int32_t kind) {
    Spawn(g, Behaviour::kBanner, BannerRec{kind, int32_t(g.clock), 0});
    PlaySe(g, kSeBanner);
}

}  // namespace stage
