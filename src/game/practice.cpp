#include <cstdio>

#include "engine/engine.h"
#include "game/game.h"
#include "media/media.h"
#include "records/records.h"

namespace game {

Practice g_practice;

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
