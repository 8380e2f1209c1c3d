// Where objects live and how they touch the player. Objects move in a plane
// three screens wide and high, centred on the visible screen; the strips
// outside the play-field bounds show the outer screens (the margin view).
// Angles are degrees, 0 right, 90 down. Every step is single precision.
#pragma once

#include <cstdint>

namespace stage {

struct GameState;

constexpr float kPi = 3.1415927410125732f;

// The library sine and cosine of an angle in degrees, through single precision.
float LibSin(float degrees);
float LibCos(float degrees);
float AngleTo(float dx, float dy);  // [0, 360)
float Distance(float dx, float dy);
// Moves cell toward target by step; true once it has arrived.
bool Approach(float& cell, float target, float step);
bool IsOutOfField(float x, float y, float vx, float vy);
void SetFieldClip(const GameState& g, float x, float y);
float WrapX(float x);
float WrapY(float y);
// The clip rectangle SetFieldClip chooses, for tests.
struct ClipRect {
    int x1, y1, x2, y2;
};
ClipRect FieldClip(const float bounds[4], float x, float y);

// The contact radii, from the player's centre: a shot hits within its hit
// radius and grazes within the graze margin beyond it; a beam's band hits
// within its hit half-width across its course. The planner judges by these too.
constexpr float kGrazeMargin = 62;
constexpr float kBallHitRadius = 44;
constexpr float kPelletHitRadius = 14;
constexpr float kBeamHitHalfWidth = 64;
// A beam's band trails its head by this much along its course, in either
// orientation (the horizontal picture is as long; the vertical one is shorter).
constexpr float kBeamLength = 320;

bool NearPlayer(GameState& g, float x, float y, float r, bool sparks);
bool InBeam(GameState& g, int32_t kind, bool sparks, float x, float y, float r);
// The contact rule: one hit test, then (only without a hit) one graze test.
void TouchCircle(GameState& g, float x, float y, float hit_radius, float graze_radius);
void TouchBeam(GameState& g, int32_t kind, float x, float y);
void SpawnSparks(GameState& g, float x, float y);

// Single-precision sign: -1, 0 or 1.
inline float Sign(float v) { return v > 0 ? 1.0f : v < 0 ? -1.0f : 0.0f; }

}  // namespace stage
