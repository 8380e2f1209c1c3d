// Live objects: every enemy, shot, wall mover and effect is a behaviour plus
// a plain record, kept in one list in the order they were made. Once per frame
// RunObjects runs each behaviour on its record; a behaviour moves its object,
// tests it against the player, draws it and returns true when it is finished.
//
// The list is a plain vector of values: copying a game copies its objects,
// and making an object costs no allocation of its own.
#pragma once

#include <cstdint>
#include <vector>

namespace stage {

struct GameState;

// Kinds, numbered as the stage scripts number them (records keep them as int32).
// A beam is named for the way it travels: it enters from the opposite side.
enum BeamKind : int32_t { kBeamRight = 0, kBeamDown = 1, kBeamLeft = 2, kBeamUp = 3 };
inline bool IsBeamKind(int32_t k) { return k >= kBeamRight && k <= kBeamUp; }
inline bool IsHorizontalBeam(int32_t k) { return k == kBeamRight || k == kBeamLeft; }
enum EmitterKind : int32_t { kEmitterSideAndTopFans = 0, kEmitterTopAndBottomPairs = 1, kEmitterFallingCurtain = 2 };
// The banner pictures: the scroll speeds up or slows down, a life was lost
// (the next stage begins), a stage was cleared.
// clang-format off
enum BannerKind : int32_t { kBannerFaster = 0, kBannerSlower = 1, kBannerStageOver = 2, kBannerStageClear = 3,
                            kBannerKinds = 4 };
// clang-format on
// The boss's fixed sequence of states, in order.
// clang-format off
enum BossState : int32_t {
    kBossAppear = 0, kBossRings, kBossDashSpiral, kBossVanish, kBossReappear, kBossMirroredPairs, kBossRest,
    kBossCrossfire, kBossAimedShots, kBossLowSweep, kBossReturn, kBossCurtain, kBossFarewell, kBossGone,
};
// clang-format on
// Where the boss appears, and comes back to: the middle of the field's top.
constexpr float kBossHomeX = 320, kBossHomeY = 100;

// Records, fields in the order the game defines them (float = single precision).
// clang-format off
struct BallRec { float x, y, vx, vy; };
struct BurstBallRec { float x, y, vx, vy; int32_t birth; };
struct PelletRec { float x, y, vx, vy; };
struct BeamRec { int32_t kind; float x, y; float speed; };  // x, y: the beam's head
struct EmitterRec { int32_t kind; int32_t birth; int32_t duration; };
struct WallMoverRec { int32_t wall; float target; float step; };
struct BannerRec { int32_t kind; int32_t birth; int32_t unused; };
struct ShardRec { float x, y, vx, vy; int32_t birth; };
struct SparkRec { float x, y, vx, vy; int32_t birth; };
struct BossRec { int32_t state; int32_t counter; float x, y; };
// clang-format on

// clang-format off
enum class Behaviour : uint8_t {
    kBall, kBurstBall, kPellet, kBeam, kEmitter, kWallMover, kBanner, kShard, kSpark, kBoss,
};
// clang-format on

union Record {
    BallRec ball;
    BurstBallRec burst_ball;
    PelletRec pellet;
    BeamRec beam;
    EmitterRec emitter;
    WallMoverRec wall_mover;
    BannerRec banner;
    ShardRec shard;
    SparkRec spark;
    BossRec boss;
};

struct LiveObject {
    Behaviour behaviour;
    Record record;
};

using ObjectList = std::vector<LiveObject>;

// Appends a new object; objects made during a pass are run later in the same pass.
void SpawnObject(GameState& g, Behaviour b, const Record& r);
template <typename Rec>
void Spawn(GameState& g, Behaviour b, const Rec& rec) {
    Record r{};
    static_assert(sizeof(Rec) <= sizeof(Record));
    __builtin_memcpy(&r, &rec, sizeof rec);
    SpawnObject(g, b, r);
}

// One pass over every live object, in list order.
void RunObjects(GameState& g);
// Draws the shots the pass put off (RunObjects does, as it ends).
void DrawShots();
// Runs every command whose frame has come, then counts the stage frame.
void DispatchStageEvents(GameState& g);
// Executes one script command; missing arguments read as 0.
void RunStageCommand(GameState& g, char letter, int32_t count, const int32_t* args);

// The behaviours (each returns true to have its object removed).
bool Ball(BallRec& r, GameState& g);
bool BurstBall(BurstBallRec& r, GameState& g);
bool Pellet(PelletRec& r, GameState& g);
bool Beam(BeamRec& r, GameState& g);
bool Emitter(EmitterRec& r, GameState& g);
bool WallMover(WallMoverRec& r, GameState& g);
bool Banner(BannerRec& r, GameState& g);
bool Shard(ShardRec& r, GameState& g);
bool Spark(SparkRec& r, GameState& g);
bool Boss(BossRec& r, GameState& g);

void ShowBanner(GameState& g, int32_t kind);
// Where a banner of age t stands and how opaque it is.
struct BannerLook {
    float x;
    int opacity;
};
BannerLook BannerAt(int32_t t);
void SpawnHitBurst(GameState& g);

}  // namespace stage
