#include "app/automation.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/frame_step.h"
#include "app/music.h"
#include "app/shell.h"
#include "media/media.h"
#include "records/input.h"
#include "records/score_table.h"

namespace app {

Options g_options;

namespace {

const char* g_scene = "logo";
GameReporter g_reporter = nullptr;

bool ParseInt(const char* s, int64_t* out) {
    char* end;
    long long v = strtoll(s, &end, 10);
    if (!*s || *end) return false;
    *out = v;
    return true;
}

std::string Escape(const char* s) {
    std::string out;
    for (; *s; ++s) {
        if (*s == '"' || *s == '\\') out += '\\';
        if (uint8_t(*s) >= 32) out += *s;
    }
    return out;
}

}  // namespace

bool ParseOptions(int argc, char** argv, Options* o, std::string* error) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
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
    for (auto& [n, path] : g_options.shots)
        if (n == step && !media::SaveScreenshot(path)) fprintf(stderr, "lun-tavo: cannot write %s\n", path.c_str());
}

void CheckFrameLimit(uint32_t steps_done) {
    if (g_options.frames >= 0 && int64_t(steps_done) >= g_options.frames) Shutdown(ExitReason::kQuit);
}

std::string StateJson(const char* exit_reason) {
    GameReport g;
    if (g_reporter) g_reporter(&g);
    const records::Input& in = records::g_input;
    char buf[512];
    std::string s = "{";
    snprintf(buf, sizeof buf,
             "\"frame\": %u, \"scene\": \"%s\", \"score\": %d, \"lives\": %d, \"stage\": %d, "
             "\"player\": [%.3f, %.3f], \"objects\": %d, \"bounds\": [%.3f, %.3f, %.3f, %.3f], ",
             g_frame.counter, Escape(g_scene).c_str(), g.score, g.lives, g.stage, double(g.player_x),
             double(g.player_y), g.objects, double(g.bounds[0]), double(g.bounds[1]), double(g.bounds[2]),
             double(g.bounds[3]));
    s += buf;
    snprintf(buf, sizeof buf, "\"music\": \"%s\", \"recording\": %s, \"playing_back\": %s, \"table\": [",
             Escape(g_music.path).c_str(), in.recording ? "true" : "false", in.playing_back ? "true" : "false");
    s += buf;
    for (int i = 0; i < 5; ++i) {
        const records::TableEntry e = records::TableEntryAt(i);
        snprintf(buf, sizeof buf, "%s{\"score\": %d, \"name\": \"%s\", \"events\": %d}", i ? ", " : "", e.score,
                 Escape(e.name).c_str(), e.events);
        s += buf;
    }
    s += std::string("], \"exit\": \"") + exit_reason + "\"}\n";
    return s;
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
