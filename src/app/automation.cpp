/*
 * Turns command-line arguments into an Options, then lets g_options steer a run: screenshots at
 * chosen steps, a frame limit and a JSON report of the state. The scene name and the game's
 * reporter are registered here by other code and kept in file-level pointers. StateJson gathers
 * them with the frame counter, music, input flags and score table, and WriteStateReport puts the
 * result on disk.
 */
#include "app/automation.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <nlohmann/json.hpp>

#include "app/frame_step.h"
#include "app/music.h"
#include "app/shell.h"
#include "media/media.h"
#include "records/input.h"
#include "records/score_table.h"

namespace app {

Options g_options;

namespace {

// Only the pointer is kept, so a name given to SetScene must outlive its use here, as a string
// literal does.
const char* g_scene = "logo";
GameReporter g_reporter = nullptr;

// Accepts a whole decimal number: strtoll must stop at the closing NUL, so "12x" fails, and an
// empty string is refused separately because it would stop there too. *out is written only on
// success.
bool ParseInt(const char* s, int64_t* out) {
    char* end;
    long long v = strtoll(s, &end, 10);
    if (!*s || *end) return false;
    *out = v;
    return true;
}

}  // namespace

bool ParseOptions(int argc, char** argv, Options* o, std::string* error) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Consumes the next argument by advancing i, so the loop does not read it again as an
        // option. A value that itself starts with dashes is taken as it is.
        auto value = [&](std::string* v) {
            if (i + 1 >= argc) {
                *error = a + " needs a value";
                return false;
            }
            *v = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") o->headless = true;
        else if (a == "--window") o->windowed = true;
        else if (a == "--timedemo") o->timedemo = true;
        else if (a == "--nodraw") o->nodraw = true;
        else if (a == "--data") { if (!value(&o->data_dir)) return false; }
        else if (a == "--input") { if (!value(&o->input_script)) return false; }
        else if (a == "--state") { if (!value(&o->state_path)) return false; }
        else if (a == "--replay") { if (!value(&o->replay)) return false; }
        else if (a == "--autoplay") { if (!value(&o->autoplay)) return false; }
        else if (a == "--stage") {
            int64_t n;
            // The order of the tests matters: n is unset until ParseInt succeeds. A missing value
            // also ends here, and this message replaces the one value() wrote.
            if (!value(&v) || !ParseInt(v.c_str(), &n) || n < 0 || n > 2) {
                *error = "--stage needs 0, 1 or 2";
                return false;
            }
            o->start_stage = int32_t(n);
            o->single_stage = true;
        }
        else if (a == "--frames" || a == "--clock") {
            int64_t n;
            if (!value(&v) || !ParseInt(v.c_str(), &n) || n < 0) {
                *error = a + " needs a non-negative number";
                return false;
            }
            (a == "--frames" ? o->frames : o->clock) = n;
        } else if (a == "--shot") {
            if (!value(&v)) return false;
            // The first colon splits the value, so 120:a:b.png means step 120 and the path
            // a:b.png. An empty number or an empty path is refused.
            size_t colon = v.find(':');
            int64_t n;
            if (colon == std::string::npos || !ParseInt(v.substr(0, colon).c_str(), &n) || n < 0 ||
                colon + 1 == v.size()) {
                *error = "--shot needs N:PATH";
                return false;
            }
            o->shots.emplace_back(uint32_t(n), v.substr(colon + 1));
        } else {
            *error = "unknown option " + a;
            return false;
        }
    }
    return true;
}

void SetScene(const char* name) { g_scene = name; }
const char* Scene() { return g_scene; }
void SetGameReporter(GameReporter reporter) { g_reporter = reporter; }

void TakeScheduledShots(uint32_t step) {
    // Steps are matched exactly, and several shots may share one step. A failed write is reported
    // without ending the run.
    for (auto& [n, path] : g_options.shots)
        if (n == step && !media::SaveScreenshot(path)) fprintf(stderr, "lun-tavo: cannot write %s\n", path.c_str());
}

void CheckFrameLimit(uint32_t steps_done) {
    // A negative limit means none; with a limit of 600, the call reporting 600 steps done is the
    // first to quit.
    if (g_options.frames >= 0 && int64_t(steps_done) >= g_options.frames) Shutdown(ExitReason::kQuit);
}

std::string StateJson(const char* exit_reason) {
    GameReport g;
    // Without a reporter, g stays as constructed and the report still has all its keys.
    if (g_reporter) g_reporter(&g);
    const records::Input& in = records::g_input;
    // The ordered kind keeps keys in the order they are added, so the report's layout follows the
    // assignments below.
    nlohmann::ordered_json j;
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
    j["exit"] = exit_reason;
    // Paths come from scripts and may hold any bytes: invalid UTF-8 is
    // replaced, so the report always parses.
    return j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

void WriteStateReport(const char* exit_reason) {
    if (g_options.state_path.empty()) return;
    std::string json = StateJson(exit_reason);
    FILE* f = fopen(g_options.state_path.c_str(), "w");
    if (!f) {
        fprintf(stderr, "lun-tavo: cannot write %s\n", g_options.state_path.c_str());
        return;
    }
    fputs(json.c_str(), f);
    fclose(f);
}

}  // namespace app
