#include <cstdio>

#include "engine/engine.h"
#include "game/game.h"
#include "media/media.h"
#include "records/records.h"

namespace game {

Practice g_practice;

namespace {

// Everything a frame's course depends on, as it stood at the take-over: the
// game, the frame counter its ages are measured by, the wipe that decides
// when a lost game ends, and the input (press states, the events so far).
struct TakeOverPoint {
    bool set = false;
    stage::GameState game;
    uint32_t counter = 0;
    engine::Wipe wipe;
    records::Input input;
    bool return_was_held = true;
};
TakeOverPoint g_point;
KeepQuestion g_take_over_question;

bool KeyPressed(const char* name, bool* was_held) {
    const bool held = media::RawKeyHeld(media::RawKeyFromName(name));
    const bool pressed = held && !*was_held;
    *was_held = held;
    return pressed;
}

void TakeOver(stage::GameState& g) {
    records::Input& in = records::g_input;
    // The original's events up to here are the run's; the player's follow.
    in.events.resize(in.next_event);
    in.event_count = int32_t(in.events.size());
    in.next_event = 0;
    in.playing_back = false;
    in.leave_playback = false;
    in.recording = true;
    // A replay being verified has a deadline; a game in the player's hands has none.
    engine::g_automation.deadline.reset();
    g_point.set = true;
    g_point.game = g;
    g_point.counter = engine::g_frame.counter;
    g_point.wipe = engine::g_frame.wipe;
    g_point.input = in;
    BeginPractice({-1, int64_t(in.replay_frame), records::g_settings.settings.practice_quarters});
    g_practice.retry_was_held = true;
    engine::g_frame.pacer.period = PracticeFramePeriod(g_practice.start.quarters);
}

// Back to the take-over: the stage's pictures, music and cut-in as the
// game there needs them, then the values.
void BackToTakeOver(stage::GameState& g) {
    if (g.stage != g_point.game.stage) LoadStage(g, g_point.game.stage);
    if (g_point.game.cutin.running && !g.cutin.running) LoadCutIn(g);
    if (!g_point.game.cutin.running && g.cutin.running) ReleaseCutIn(g);
    g = g_point.game;
    engine::g_frame.counter = g_point.counter;
    engine::g_frame.wipe = g_point.wipe;
    records::g_input = g_point.input;
}

}  // namespace

void TakeOverStep(stage::GameState& g) {
    const bool return_pressed = KeyPressed("Return", &g_point.return_was_held);
    if (records::g_input.playing_back && !g_practice.on) {
        if (return_pressed || records::PadPressed(records::kPadTakeOver)) TakeOver(g);
        return;
    }
    if (g_point.set && RetryPressed()) BackToTakeOver(g);
}

bool TakenOver() { return g_point.set; }
int64_t TakeOverFrame() { return g_point.set ? g_practice.start.taken_over_at : -1; }

void SetTakeOverQuestion(const KeepQuestion& keep) { g_take_over_question = keep; }

void EndTakeOver(const stage::GameState& g, GameOutcome outcome, uint32_t frames) {
    if (!g_point.set) return;
    records::PracticeRecord record;
    record.taken_over_at = g_practice.start.taken_over_at;
    record.quarters = g_practice.start.quarters;
    record.summary = SummaryLine(frames, g, outcome);
    if (outcome == GameOutcome::kLeft) record.left_at = frames;
    engine::g_frame.pacer.period = engine::kFramePeriodMs;
    const bool to_title = engine::g_system.return_to_title;
    engine::g_system.return_to_title = false;
    if (g_take_over_question) g_take_over_question(record, outcome);
    if (records::g_input.recording) records::DiscardRecording();
    engine::g_system.return_to_title = to_title;
    g_point = TakeOverPoint{};
    EndPractice();
}

void BeginPractice(const PracticeStart& start) {
    g_practice = Practice{true, start, false};
    engine::SetPracticeReport(PracticeReportJson(start));
}

void EndPractice() {
    g_practice = Practice{};
    engine::SetPracticeReport("");
    engine::g_frame.pacer.period = engine::kFramePeriodMs;
}

uint32_t PracticeFramePeriod(int quarters) {
    if (quarters < 2 || quarters > 4) quarters = 4;
    return engine::kFramePeriodMs * 4 / uint32_t(quarters);
}

bool RetryPressed() {
    static const int backspace = media::RawKeyFromName("Backspace");
    const bool held = media::RawKeyHeld(backspace);
    const bool pressed = held && !g_practice.retry_was_held;
    g_practice.retry_was_held = held;
    return pressed || records::PadPressed(records::kPadRetry);
}

bool LifeLostAndCounted(const stage::GameState& g, int32_t lives_at_start) {
    return g.lives.Get() < lives_at_start && g.hit_countdown <= 0;
}

std::string PracticeReportJson(const PracticeStart& start) {
    char text[96];
    if (start.stage >= 0)
        snprintf(text, sizeof text, "{\"stage\": %d", start.stage);
    else
        snprintf(text, sizeof text, "{\"frame\": %lld", static_cast<long long>(start.taken_over_at));
    std::string json = text;
    if (start.quarters != 4) json += ", \"quarters\": " + std::to_string(start.quarters);
    return json + "}";
}

void StagePractice(int32_t stage, const KeepQuestion& keep) {
    const records::Settings& settings = records::g_settings.settings;
    PracticeStart start{stage, -1, settings.practice_quarters};
    BeginPractice(start);
    for (;;) {
        GameParams params;
        params.start_stage = stage;
        params.single_stage = true;
        int32_t lives_at_start = -1;
        g_practice.retry_was_held = true;  // a Backspace still down from the last run is not a retry
        params.cut_short = [&](const stage::GameState& g) {
            if (lives_at_start < 0) lives_at_start = g.lives.Get();
            const bool retry = RetryPressed();
            return retry || (settings.practice_retry && LifeLostAndCounted(g, lives_at_start));
        };
        engine::g_frame.pacer.period = PracticeFramePeriod(start.quarters);
        const uint32_t first = engine::g_frame.counter;
        const GameOutcome outcome = GameScene(params);
        engine::g_frame.pacer.period = engine::kFramePeriodMs;
        if (outcome == GameOutcome::kCutShort) {
            records::DiscardRecording();
            continue;
        }
        records::PracticeRecord record;
        record.stage = stage;
        record.quarters = start.quarters;
        const uint32_t frames = engine::g_frame.counter - first;
        record.summary = SummaryLine(frames, g_game, outcome);
        if (outcome == GameOutcome::kLeft) record.left_at = frames;
        // A run left through the pause menu is still offered: the request
        // waits until the question is answered.
        const bool to_title = engine::g_system.return_to_title;
        engine::g_system.return_to_title = false;
        if (keep) keep(record, outcome);
        if (records::g_input.recording) records::DiscardRecording();
        engine::g_system.return_to_title = to_title;
        break;
    }
    EndPractice();
}

}  // namespace game
