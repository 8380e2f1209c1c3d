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

namespace game {
struct GameState;
}

namespace stage {

// Records, fields in the order the game defines them (float = single precision).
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

enum class Behaviour : uint8_t {
    kBall, kBurstBall, kPellet, kBeam, kEmitter, kWallMover, kBanner, kShard, kSpark, kBoss,
};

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
void SpawnObject(game::GameState& g, Behaviour b, const Record& r);
template <typename Rec>
void Spawn(game::GameState& g, Behaviour b, const Rec& rec) {
    Record r{};
    static_assert(sizeof(Rec) <= sizeof(Record));
    __builtin_memcpy(&r, &rec, sizeof rec);
    SpawnObject(g, b, r);
}

// One pass over every live object, in list order.
void RunObjects(game::GameState& g);
// Runs every command whose frame has come, then counts the stage frame.
void DispatchStageEvents(game::GameState& g);
// Executes one script command; missing arguments read as 0.
void RunStageCommand(game::GameState& g, char letter, int32_t count, const int32_t* args);

// The behaviours (each returns true to have its object removed).
bool Ball(BallRec& r, game::GameState& g);
bool BurstBall(BurstBallRec& r, game::GameState& g);
bool Pellet(PelletRec& r, game::GameState& g);
bool Beam(BeamRec& r, game::GameState& g);
bool Emitter(EmitterRec& r, game::GameState& g);
bool WallMover(WallMoverRec& r, game::GameState& g);
bool Banner(BannerRec& r, game::GameState& g);
bool Shard(ShardRec& r, game::GameState& g);
bool Spark(SparkRec& r, game::GameState& g);
bool Boss(BossRec& r, game::GameState& g);

void ShowBanner(game::GameState& g, int32_t kind);
// Where a banner of age t stands and how opaque it is.
struct BannerLook { float x; int opacity; };
BannerLook BannerAt(int32_t t);
void SpawnHitBurst(game::GameState& g);

}  // namespace stage
