// What the headless automation interface needs of the frame loop: scheduled
// screenshots, the frame limit, the scene name and the --state report.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "media/media.h"

namespace engine {

// The automation settings the frame step acts on (from the command line).
struct Automation {
    int64_t frames = -1;                                  // stop after this many frame steps
    std::vector<std::pair<uint32_t, std::string>> shots;  // frame step, PNG path
    std::string state_path;                               // the --state report, written on any exit
    // When set, the global frame counter value past which the run is a fatal
    // condition (a replay being verified that never ends), said as the cause.
    std::optional<uint32_t> deadline;
    std::string deadline_file, deadline_cause;
};
extern Automation g_automation;

// The scene now running, for the report: logo, title, help, novel (the story
// scene: the report keeps its old name), game, ending, results, replays,
// config, music, pause. A new scene rewrites the --state report (its exit
// still empty), so a driver can wait for a scene without a fixed delay.
void SetScene(const char* name);
const char* Scene();
// Sets the scene name for the life of a scope, restoring the previous one.
class SceneScope {
public:
    explicit SceneScope(const char* name) : previous_(Scene()) { SetScene(name); }
    ~SceneScope() { SetScene(previous_); }
    SceneScope(const SceneScope&) = delete;
    SceneScope& operator=(const SceneScope&) = delete;

private:
    const char* previous_;
};

// What the game scene adds to the report while a game is on.
struct GameReport {
    int32_t score = 0, lives = 0, stage = 0;
    float player_x = 0, player_y = 0;
    int32_t objects = 0;
    float bounds[4] = {0, 0, media::kScreenW, media::kScreenH};
};
using GameReporter = void (*)(GameReport*);
void SetGameReporter(GameReporter reporter);

// The summary line of the last game that ended, kept for the report.
void SetLastGame(const std::string& summary);
// Where the practice in progress started, as a JSON object's text
// ({"stage": K} or {"frame": F}, with "quarters" when slowed); "" for none:
// the report then says false.
void SetPracticeReport(const std::string& json);
const std::string& LastGame();

void TakeScheduledShots(uint32_t step);
void CheckFrameLimit(uint32_t steps_done);
// Writes the --state report (if asked for) with the given exit reason, ""
// while the program runs on.
void WriteStateReport(const char* exit_reason);
// The version of the --state report's format. 1 was the report before it
// carried "version" and "last_game"; a reader meeting a higher number than
// it knows reads the fields it knows.
constexpr int kStateReportVersion = 2;
// The report as JSON text.
std::string StateJson(const char* exit_reason);

}  // namespace engine
