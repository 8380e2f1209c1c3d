/*
 * Acts on the automation options: it saves screenshots at chosen frame steps, ends the run at a
 * frame limit or deadline, and writes the program's state as JSON. Each scene change calls
 * WriteStateReport, which takes its text from StateJson; that reads the engine's globals, the
 * strings stored here and, when one is set, the game's reporter.
 */
#include "engine/report.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <nlohmann/json.hpp>

#include "core/core.h"
#include "engine/frame_step.h"
#include "engine/music.h"
#include "engine/system.h"
#include "engine/viewer.h"
#include "media/media.h"
#include "records/records.h"

namespace engine {

Automation g_automation;

namespace {

const char* g_scene = "logo";
GameReporter g_reporter = nullptr;
std::string g_last_game;
std::string g_practice;
// Once the exit is reported, the report stays as it was written.
bool g_exit_written = false;
// The report is written again at every scene change: a path that cannot be
// written is said once, not each time.
bool g_state_unwritable_told = false;

}  // namespace

void SetScene(const char* name) {
    // Only the pointer is kept, so the name must outlive its time as the scene, as a string
    // literal does.
    g_scene = name;
    if (!g_exit_written) WriteStateReport("");
}
const char* Scene() { return g_scene; }
void SetGameReporter(GameReporter reporter) { g_reporter = reporter; }
void SetLastGame(const std::string& summary) { g_last_game = summary; }
void SetPracticeReport(const std::string& json) { g_practice = json; }
const std::string& LastGame() { return g_last_game; }

void TakeScheduledShots(uint32_t step) {
    // The whole list is checked, so it needs no order and one step can save several shots.
    for (auto& [n, path] : g_automation.shots)
        if (n == step && !media::SaveScreenshot(path))
            fprintf(stderr, "lun-tavo: %s: cannot write the screenshot\n",
                    records::Quoted(path, records::kQuotedPath).c_str());
}

void CheckFrameLimit(uint32_t steps_done) {
    // A limit of 10 quits once ten steps are counted, 0 quits at the first check, and a negative
    // limit never does.
    if (g_automation.frames >= 0 && int64_t(steps_done) >= g_automation.frames) Shutdown(ExitReason::kQuit);
    // This compares the counter that stands still in the pause menu, and strictly: a deadline of
    // 600 lets 600 pass and fails at 601.
    if (g_automation.deadline && g_frame.counter > *g_automation.deadline)
        core::Fatal(g_automation.deadline_file, g_automation.deadline_cause);
}

std::string StateJson(const char* exit_reason) {
    GameReport g;
    // Without a reporter the defaults stand: zeros, and the whole screen as bounds.
    if (g_reporter) g_reporter(&g);
    const records::Input& in = records::g_input;
    nlohmann::ordered_json j;
    j["version"] = kStateReportVersion;
    j["frame"] = g_frame.counter;
    j["scene"] = g_scene;
    j["score"] = g.score;
    j["lives"] = g.lives;
    j["stage"] = g.stage;
    j["player"] = {g.player_x, g.player_y};
    j["objects"] = g.objects;
    j["bounds"] = {g.bounds[0], g.bounds[1], g.bounds[2], g.bounds[3]};
    j["music"] = g_music.path;
    j["recording"] = in.recording;
    j["playing_back"] = in.playing_back;
    j["table"] = nlohmann::ordered_json::array();
    for (int i = 0; i < records::kTableSize; ++i) {
        const records::TableEntry e = records::TableEntryAt(i);
        j["table"].push_back({{"score", e.score}, {"name", e.name}, {"events", e.events}});
    }
    const Viewer& v = g_viewer;
    const int speed = kSpeeds[v.speed];
    // A negative table entry is a divisor: -4 would be reported as 0.25.
    j["viewer"] = {{"paused", v.paused}, {"speed", speed < 0 ? 1.0 / -speed : double(speed)}};
    j["last_game"] = g_last_game;
    // The parser throws on malformed text, so SetPracticeReport must be given valid JSON or an
    // empty string.
    j["practice"] = g_practice.empty() ? nlohmann::ordered_json(false) : nlohmann::ordered_json::parse(g_practice);
    j["exit"] = exit_reason;
    // Paths come from scripts and may hold any bytes: invalid UTF-8 is
    // replaced, so the report always parses.
    return j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

void WriteStateReport(const char* exit_reason) {
    if (g_automation.state_path.empty()) return;
    // Set before the file is opened, so a failed exit write also ends the rewrites at scene
    // changes.
    if (*exit_reason) g_exit_written = true;
    std::string json = StateJson(exit_reason);
    FILE* f = fopen(g_automation.state_path.c_str(), "w");
    if (!f) {
        if (!g_state_unwritable_told)
            fprintf(stderr, "lun-tavo: %s: cannot write the state report (%s)\n",
                    records::Quoted(g_automation.state_path, records::kQuotedPath).c_str(), strerror(errno));
        g_state_unwritable_told = true;
        return;
    }
    fputs(json.c_str(), f);
    fclose(f);
}

}  // namespace engine
