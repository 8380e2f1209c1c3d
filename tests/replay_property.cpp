#include "replay_property.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "fixtures.h"
#include "game_folder.h"
#include "records/records.h"

namespace property {

const char* const kFullGameLine = "frames=14565 score=6697 lives=2 stage=2 cleared=1";

// Title (Z), the menu's first item (Z), the two help pages (Z, Z).
const char* const kToGame = "130 z\n131 -\n145 z\n146 -\n185 z\n186 -\n200 z\n201 -\n";

namespace {

std::string KeyNames(int mask) {
    static const std::pair<int, const char*> kNames[] = {
        {kDown, "down"}, {kLeft, "left"}, {kRight, "right"}, {kUp, "up"}, {kZ, "z"}, {kX, "x"}, {kEsc, "esc"}};
    std::string s;
    for (auto [bit, name] : kNames)
        if (mask & bit) s += std::string(s.empty() ? "" : " ") + name;
    return s.empty() ? "-" : s;
}

uint32_t Below(std::mt19937_64& rng, uint32_t n) { return n ? uint32_t(rng() % n) : 0; }

}  // namespace

Trial RandomTrial(std::mt19937_64& rng, uint32_t story_frames, uint32_t game_frames) {
    Trial t;
    t.seed = rng();
    const uint32_t count = 1 + Below(rng, 4);
    for (uint32_t i = 0; i < count; ++i) {
        Pause p;
        // The story's first lines, the boss and the ending are where a held
        // key matters most: a third of the pauses go to the story, a fifth to
        // the last 3,000 frames.
        const uint32_t where = Below(rng, 10);
        p.at = where < 3 ? Below(rng, 128) : where < 5 ? game_frames - 1 - Below(rng, 3000) : Below(rng, game_frames);
        p.length = 3 + int(Below(rng, 40));
        p.close = Below(rng, 2) ? kZ : kX;
        p.junk = int(Below(rng, 4)) & (kLeft | kRight);
        if (Below(rng, 2)) {
            // Any key may still be held as the menu closes, except that Up or
            // Down beside Z would move the cursor off "continue" and confirm
            // another item (with X too: Z is read first).
            p.leftover = int(1 + Below(rng, 63));
            p.leftover &= p.close == kZ ? ~(kUp | kDown) : ~kZ;
            p.leftover_frames = int(1 + Below(rng, 12));
        }
        if (p.leftover) t.clean = false;
        t.pauses.push_back(p);
    }
    std::sort(t.pauses.begin(), t.pauses.end(), [](const Pause& a, const Pause& b) { return a.at < b.at; });
    t.pauses.erase(
        std::unique(t.pauses.begin(), t.pauses.end(), [](const Pause& a, const Pause& b) { return a.at == b.at; }),
        t.pauses.end());
    if (Below(rng, 10) < 3) {
        t.random_from = story_frames + Below(rng, game_frames - story_frames);
        t.clean = false;
    }
    return t;
}

std::string Describe(const Trial& trial) {
    std::string s;
    for (const Pause& p : trial.pauses)
        s += "pause at " + std::to_string(p.at) + " for " + std::to_string(p.length) + " steps, closed by " +
             KeyNames(p.close) + ", junk " + KeyNames(p.junk) + ", then " + KeyNames(p.leftover) + " for " +
             std::to_string(p.leftover_frames) + "; ";
    if (trial.random_from) s += "random play from " + std::to_string(trial.random_from);
    return s;
}

std::string MakeScript(const std::vector<Change>& base, uint32_t story_frames, uint32_t first_game_step,
                       uint32_t game_frames, const Trial& trial, uint32_t* steps) {
    std::vector<int> m(first_game_step, 0);
    std::istringstream intro(kToGame);
    for (std::string line; std::getline(intro, line);) {
        uint32_t at = uint32_t(std::stoul(line));
        int mask = line.find(" z") != std::string::npos ? kZ : 0;
        for (uint32_t s = at; s < first_game_step; ++s) m[s] = mask;
    }
    std::mt19937_64 rng(trial.seed);
    size_t next_change = 0, next_pause = 0;
    int base_mask = 0, random_mask = 0, leftover = 0, leftover_frames = 0;
    uint32_t random_left = 0;
    for (uint32_t r = 0; r < game_frames; ++r) {
        while (next_change < base.size() && base[next_change].frame <= int64_t(r)) base_mask = base[next_change++].mask;
        for (; next_pause < trial.pauses.size() && trial.pauses[next_pause].at == r; ++next_pause) {
            const Pause& p = trial.pauses[next_pause];
            m.push_back(kEsc | p.junk);
            for (int i = 1; i < p.length - 2; ++i) m.push_back(p.junk);
            m.push_back(0);  // so that closing is a fresh press
            m.push_back(p.close | p.leftover);
            leftover = p.leftover;
            leftover_frames = p.leftover_frames;
        }
        int mask = r < story_frames ? base_mask : base_mask & ~(kZ | kX);
        if (trial.random_from && r >= trial.random_from) {
            if (random_left == 0) {
                random_mask = int(rng() % 16);  // the four arrows, any together
                random_left = 4 + uint32_t(rng() % 28);
            }
            random_left--;
            mask = random_mask;
        }
        if (leftover_frames > 0) {
            mask |= leftover;
            leftover_frames--;
        }
        m.push_back(mask);
    }
    *steps = uint32_t(m.size());
    std::string script;
    for (size_t s = 0; s < m.size(); ++s)
        if (s == 0 || m[s] != m[s - 1]) script += std::to_string(s) + " " + KeyNames(m[s]) + "\n";
    return script;
}

std::vector<Change> ReadReplay(const std::string& path) {
    std::vector<Change> out;
    const std::string file = fixtures::ReadFile(path);
    const int32_t events = records::ReplayEventsFromSize(int64_t(file.size()));
    if (events < 0) return out;
    std::vector<uint8_t> bytes(file.begin(), file.end()), payload(4 + 8 * size_t(events));
    std::string cause;
    if (!records::UnsealPayload(bytes, payload.size(), payload.data(), &cause)) return out;
    for (int32_t k = 0; k < events; ++k) {
        const uint8_t* e = payload.data() + 4 + 8 * size_t(k);
        out.push_back({uint32_t(e[0] | (e[1] << 8) | (e[2] << 16) | (uint32_t(e[3]) << 24)), e[4]});
    }
    return out;
}

namespace {

std::vector<std::string> Command(const std::string& exe, const std::string& game_dir, const std::string& save_dir) {
    return {exe, "--headless", "--data", game_dir, "--save-dir", save_dir};
}

}  // namespace

Outcome RunTrial(const std::string& exe, const std::string& game_dir, const std::string& dir, const std::string& script,
                 uint32_t steps, bool drawn) {
    Outcome o;
    const std::string save = dir + "/sd", input = dir + "/input.txt", state = dir + "/state.json";
    fixtures::RemoveAll(save);
    fixtures::RemoveAll(state);
    fixtures::WriteFile(input, script);
    std::string err;
    // Slack after the script: a game thrown off its course by a held key may
    // outlast the recorded one (a life lost in the last stage).
    int status = fixtures::Run(
        fixtures::Join(Command(exe, game_dir, save),
                       {"--nodraw", "--input", input, "--frames", std::to_string(steps + 8000), "--state", state}),
        nullptr, &err);
    const std::string report = fixtures::ReadFile(state);
    // The game's own summary line; a pause left with Z held may have gone on
    // to the title (or a new game's story) after it, which changes nothing here.
    o.recorded = fixtures::StateField(report, "last_game");
    if (status == 0 && o.recorded.empty() && fixtures::StateField(report, "scene") == "novel") {
        o.ok = o.unfinished = true;
        return o;
    }
    if (status != 0 || o.recorded.empty() || o.recorded == "<none>") {
        o.why = "the recorded game did not end (status " + std::to_string(status) + ", scene " +
                fixtures::StateField(report, "scene") + ") " + err;
        return o;
    }
    const std::string replay = save + "/r" + fixtures::StateField(report, "/table/0/name") + ".qv";
    for (bool draw : {false, true}) {
        if (draw && !drawn) break;
        std::string out;
        std::vector<std::string> watch = Command(exe, game_dir, dir + "/watch");
        if (!draw) watch.push_back("--nodraw");
        status = fixtures::Run(fixtures::Join(watch, {"--replay", replay}), &out, &err);
        if (status != 0 || out.substr(0, out.find('\n')) != o.recorded) {
            o.why = std::string(draw ? "drawn" : "undrawn") + " replay gave \"" + out.substr(0, out.find('\n')) +
                    "\" for the recorded \"" + o.recorded + "\" " + err;
            return o;
        }
        o.replayed = out.substr(0, out.find('\n'));
    }
    o.ok = true;
    return o;
}

uint32_t FindFirstGameStep(const std::string& exe, const std::string& game_dir, const std::string& dir) {
    const std::string input = dir + "/intro.txt", state = dir + "/intro.json";
    fixtures::WriteFile(input, kToGame);
    auto recording_after = [&](uint32_t steps) {
        fixtures::Run(
            fixtures::Join(Command(exe, game_dir, dir + "/intro"),
                           {"--nodraw", "--input", input, "--frames", std::to_string(steps), "--state", state}));
        return fixtures::StateField(fixtures::ReadFile(state), "recording") == "true";
    };
    uint32_t lo = 131, hi = 1000;  // the game has not begun at lo and has at hi
    while (hi - lo > 1) {
        const uint32_t mid = (lo + hi) / 2;
        (recording_after(mid) ? hi : lo) = mid;
    }
    // --frames N ends inside step N - 1: a recording open by then began in
    // the scene code after step N - 2, so step N - 1 is the game's first.
    return hi - 1;
}

}  // namespace property
