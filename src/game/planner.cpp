#include "game/planner.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/game.h"
#include "media/media.h"

// Every kind of live object must say here whether the planner keeps away
// from it: a switch over Behaviour that leaves a kind out does not compile.
#pragma GCC diagnostic error "-Wswitch"

namespace game {

using namespace stage;

bool SimulateFrame(GameState& g, uint8_t mask) {
    if (g.stage_load) return false;
    g.clock++;
    GameFrame(g, mask);
    return true;
}

namespace {

// The planner's own beam band: it keeps out of a little less than the graze
// band across a beam's course (a beam is still worth grazing), and minds a
// beam until its tail has passed by a margin.
constexpr float kBeamWaryAcross = kBeamHitHalfWidth + kGrazeMargin - 16;
constexpr float kBeamWaryBehind = kBeamLength + 20;

// A beam bearing down on the player's row or column, or over it now.
double BeamDanger(const BeamRec& b, float px, float py) {
    bool horizontal = IsHorizontalBeam(b.kind);
    float across = horizontal ? std::fabs(py - b.y) : std::fabs(px - b.x);
    if (across >= kBeamWaryAcross) return 0;
    // Is the band over the player now, or will it be within 64 frames?
    float head = horizontal ? b.x : b.y, at = horizontal ? px : py;
    float ahead = (b.kind == kBeamRight || b.kind == kBeamDown) ? at - head : head - at;  // > 0: not there yet
    float behind = -ahead;                                                                // > kBeamLength: passed
    if (behind > kBeamWaryBehind || ahead > b.speed * 64 + 20) return 0;
    return double(kBeamWaryAcross - across) * double(kBeamWaryAcross - across) * 1.5;
}

// How threatening the field is to the player: shots that will pass close
// (judged from their course, beyond the search's horizon), beams bearing down
// on the player's row or column, and walls and corners close by.
double Danger(const GameState& g) {
    const float px = g.player.x, py = g.player.y;
    double d = 0;
    auto shot = [&](float x, float y, float vx, float vy, float hit) {
        float dx = x - px, dy = y - py, v2 = vx * vx + vy * vy;
        float t = v2 > 0 ? std::clamp(-(dx * vx + dy * vy) / v2, 0.0f, 32.0f) : 0.0f;
        float cx = dx + vx * t, cy = dy + vy * t;
        float closest = std::sqrt(cx * cx + cy * cy), reach = hit + 24;
        if (closest < reach) d += double(reach - closest) * double(reach - closest) * (1.0 - t / 48.0);
    };
    for (const LiveObject& o : g.objects) {
        switch (o.behaviour) {
            case Behaviour::kPellet: {
                const PelletRec& r = o.record.pellet;
                shot(r.x, r.y, r.vx, r.vy, kPelletHitRadius);
                break;
            }
            case Behaviour::kBall: {
                const BallRec& r = o.record.ball;
                shot(r.x, r.y, r.vx, r.vy, kBallHitRadius);
                break;
            }
            case Behaviour::kBurstBall: {
                const BurstBallRec& r = o.record.burst_ball;
                shot(r.x, r.y, r.vx, r.vy, kBallHitRadius);
                // The burst to come: keep away from where it will open.
                float dist = std::hypot(r.x - px, r.y - py);
                if (dist < 160) d += double(160 - dist) * double(160 - dist) * 0.3;
                break;
            }
            case Behaviour::kBeam: d += BeamDanger(o.record.beam, px, py); break;
            // Nothing the player can run into.
            case Behaviour::kEmitter:
            case Behaviour::kWallMover:
            case Behaviour::kBanner:
            case Behaviour::kShard:
            case Behaviour::kSpark:
            case Behaviour::kBoss: break;
        }
    }
    // Keep room to move: the walls and the corners are traps.
    float room_x = std::min(px - g.bounds[kLeftWall], g.bounds[kRightWall] - px);
    float room_y = std::min(py - g.bounds[kTopWall], g.bounds[kBottomWall] - py);
    for (float room : {room_x, room_y})
        if (room < 90) d += double(90 - room) * double(90 - room) * 2.0;
    float cx = (g.bounds[kLeftWall] + g.bounds[kRightWall]) / 2, cy = (g.bounds[kTopWall] + g.bounds[kBottomWall]) / 2;
    d += 0.05 * std::hypot(px - cx, py - cy);
    // Most attacks fall from above: the upper field leaves no time to react.
    float low = (g.bounds[kTopWall] + 2 * g.bounds[kBottomWall]) / 3;
    d += 0.02 * double(py - low) * double(py - low);
    return d;
}

// The part of the field the player is in: 80-pixel squares.
int Cell(const GameState& g) { return int(g.player.x) / 80 + 16 * (int(g.player.y) / 80); }

struct Node {
    GameState g;
    uint8_t first;
    double value;
};

bool Better(const Node& a, const Node& b) { return a.value > b.value; }

// Keeps the best `width` nodes, best first: the best line of every first
// move, then the best of each part of the field, so the beam never crowds
// into one spot, then the best of the rest.
std::vector<Node> KeepBest(std::vector<Node> next, int width) {
    std::sort(next.begin(), next.end(), Better);
    std::vector<bool> take(next.size(), false);
    bool first_seen[16] = {};
    int kept = 0;
    for (size_t i = 0; i < next.size() && kept < width; ++i)
        if (!first_seen[next[i].first]) {
            first_seen[next[i].first] = true;
            take[i] = true;
            ++kept;
        }
    std::vector<int> cells;
    for (size_t i = 0; i < next.size(); ++i)
        if (take[i]) cells.push_back(Cell(next[i].g));
    for (size_t i = 0; i < next.size() && kept < width; ++i)
        if (!take[i] && std::find(cells.begin(), cells.end(), Cell(next[i].g)) == cells.end()) {
            take[i] = true;
            cells.push_back(Cell(next[i].g));
            ++kept;
        }
    for (size_t i = 0; i < next.size() && kept < width; ++i)
        if (!take[i]) {
            take[i] = true;
            ++kept;
        }
    std::vector<Node> beam;
    for (size_t i = 0; i < next.size(); ++i)
        if (take[i]) beam.push_back(std::move(next[i]));
    std::sort(beam.begin(), beam.end(), Better);
    return beam;
}

}  // namespace

uint8_t Planner::NextMask(const GameState& g) {
    if (left_ <= 0) {
        move_ = Decide(g);
        left_ = s_.chunk;
    }
    left_--;
    return move_;
}

uint8_t Planner::Decide(const GameState& root) {
    const bool undrawn = media::DrawingDisabled();
    media::SetDrawingDisabled(true);
    const int32_t lives = root.lives.Get();
    std::vector<Node> beam{{root, 0, 0}};
    beam.front().g.quiet = true;  // the copies are never heard
    uint8_t best_first = 0;
    for (int level = 0; level < s_.levels && !beam.empty(); ++level) {
        std::vector<Node> next;
        for (const Node& n : beam)
            for (uint8_t m : kMoves) {
                Node c{n.g, level == 0 ? m : n.first, n.value};
                int32_t score = c.g.score.Get();
                bool alive = true, ended = false;
                for (int f = 0; f < s_.chunk && alive && !ended; ++f) {
                    ended = !SimulateFrame(c.g, m);
                    ++simulated_;
                    alive = c.g.lives.Get() == lives;
                }
                if (!alive) continue;
                // Grazes count for more the sooner they come; danger counts at every level.
                double gained = double(c.g.score.Get() - score);
                c.value += gained * 12.0 / double(level + 1) - Danger(c.g) / double(level + 1);
                if (ended) c.value += 1e6;  // the stage is over: nothing more can go wrong
                next.push_back(std::move(c));
            }
        if (next.empty()) break;
        beam = KeepBest(std::move(next), s_.beam);
        best_first = beam.front().first;
    }
    media::SetDrawingDisabled(undrawn);
    return best_first;
}

}  // namespace game
