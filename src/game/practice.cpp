#include <cstdio>
#include <cstring>

#include "engine/engine.h"
#include "game/game.h"
#include "media/media.h"
#include "records/records.h"

namespace game {

Practice g_practice;

namespace {

// Everything a frame's course depends on, as it stood at the take-over: the
// game, the frame counter its ages are measured by, the wipe that decides
// when a lost game ends, and the input (press states, the events so far);
// with the generator and the music's place, so that the picture and the
// sound come back too.
struct TakeOverPoint {
    bool set = false;
    stage::GameState game;
    uint32_t counter = 0;
    engine::Wipe wipe;
    records::Input input;
    media::RandomState random;
    char music[sizeof engine::Music::path] = {};
    uint32_t music_frames = 0;
};
TakeOverPoint g_point;
KeepQuestion g_take_over_question;

void KeepPoint(const stage::GameState& g) {
    TakeOverPoint& p = g_point;
    p.set = true;
    p.game = g;
    p.counter = engine::g_frame.counter;
    p.wipe = engine::g_frame.wipe;
    p.input = records::g_input;
    p.random = media::SaveRandom();
    std::memcpy(p.music, engine::g_music.path, sizeof p.music);
    p.music_frames = engine::g_music.frames;
}

void TakeOver(stage::GameState& g) {
    records::Input& in = records::g_input;
    // Past a replay's last event its frame count stands still; the player's
    // events are counted from the game frame where the game really is.
    const uint32_t frame = engine::g_frame.counter - engine::g_viewer.first;
    if (frame > in.replay_frame) in.replay_frame = frame;
    // The original's events up to here are the run's; the player's follow.
    in.events.resize(in.next_event);
    in.event_count = int32_t(in.events.size());
    in.next_event = 0;
    in.playing_back = false;
    in.leave_playback = false;
    in.recording = true;
    // A replay being verified has a deadline; a game in the player's hands has none.
    engine::g_automation.deadline.reset();
    KeepPoint(g);
    BeginPractice({-1, int64_t(in.replay_frame), records::g_settings.settings.practice_quarters});
    g_practice.retry_was_held = true;
    engine::g_frame.pacer.period = PracticeFramePeriod(g_practice.start.quarters);
    engine::ViewerTakenOver(g_point.counter);
}

// Back to the take-over: the stage's background and the cut-in as the game
// there needs them, the music where it was, then the values.
void BackToTakeOver(stage::GameState& g) {
    const TakeOverPoint& p = g_point;
    if (!p.game.stage_load && g.stage != p.game.stage) LoadStage(g, p.game.stage);
    if (p.game.cutin.running && !g.cutin.running) LoadCutIn(g);
    if (!p.game.cutin.running && g.cutin.running) ReleaseCutIn(g);
    g = p.game;
    engine::g_frame.counter = p.counter;
    engine::g_frame.wipe = p.wipe;
    // The input as it was, but for the live pad: its buttons are pressed or
    // not now, whatever they were then.
    records::Input& in = records::g_input;
    const uint32_t pad_now = in.pad_now, pad_before = in.pad_before;
    in = p.input;
    in.pad_now = pad_now;
    in.pad_before = pad_before;
    media::RestoreRandom(p.random);
    if (std::strcmp(engine::g_music.path, p.music) != 0) {
        if (p.music[0])
            engine::PlayMusic(p.music);
        else
            engine::StopMusic();
    }
    engine::g_music.frames = p.music_frames;
    if (engine::g_music.handle != media::kNone)
        media::SetSoundPosition(engine::g_music.handle, int64_t(p.music_frames) * engine::kFramePeriodMs);
    if (engine::g_viewer.active) engine::ViewerBackTo();
    engine::SetPracticeReport(PracticeReportJson(g_practice.start, ++g_practice.again));
    engine::WriteStateReport("");
}

bool g_put_back = false;  // the last frame asked to start again

}  // namespace

void PracticeStep(stage::GameState& g) {
    // A replay under the viewer's keys, on a frame that is shown: Return, or
    // the pad's take-over button, as the viewer read them.
    engine::Viewer& v = engine::g_viewer;
    if (records::g_input.playing_back && !g_practice.on) {
        if (v.take_over && v.keys && v.drawing) TakeOver(g);
        v.take_over = false;
        return;
    }
    if (!g_practice.on) return;
    // Stage practice begins again from its second frame, kept as it comes:
    // the first loads the stage (its script, background and music), which
    // then need not be loaded again each time.
    if (!g_point.set) {
        if (!g.stage_load) KeepPoint(g);
        return;
    }
    const bool retry = RetryPressed();
    if (retry || g_put_back) BackToTakeOver(g);
    g_put_back = false;
}

GameParams PracticeReplayParams(const std::string& path) {
    GameParams params;
    records::PracticeRecord r;
    if (!records::ReadPracticeRecord(path, &r)) return params;
    if (r.stage >= 0) {
        params.start_stage = r.stage;
        params.single_stage = true;
    }
    if (r.left_at >= 0)
        params.cut_short = [left_at = r.left_at](const stage::GameState&) {
            return records::g_input.playing_back &&
                   int64_t(engine::g_frame.counter - engine::g_viewer.first) >= left_at;
        };
    params.taken_over_at = r.taken_over_at;
    return params;
}

bool TakenOver() { return g_point.set && g_practice.start.taken_over_at >= 0; }
int64_t TakeOverFrame() { return g_point.set ? g_practice.start.taken_over_at : -1; }

// The end of a practice run: the player is asked whether to keep it, with the
// run's events closed and a pending way back to the title held until the
// answer, then the practice ends.
static void AskToKeep(const KeepQuestion& keep, const records::PracticeRecord& record, GameOutcome outcome) {
    records::g_input.frozen = true;
    const bool to_title = engine::g_system.return_to_title;
    engine::g_system.return_to_title = false;
    if (keep) keep(record, outcome);
    if (records::g_input.recording) records::DiscardRecording();
    engine::g_system.return_to_title = to_title;
    g_point = TakeOverPoint{};
    EndPractice();
}

void SetTakeOverQuestion(const KeepQuestion& keep) { g_take_over_question = keep; }

void EndTakeOver(const stage::GameState& g, GameOutcome outcome, uint32_t frames) {
    if (!TakenOver()) return;
    records::PracticeRecord record;
    record.taken_over_at = g_practice.start.taken_over_at;
    record.quarters = g_practice.start.quarters;
    record.summary = SummaryLine(frames, g, outcome);
    if (outcome == GameOutcome::kLeft) record.left_at = frames;
    engine::g_frame.pacer.period = engine::kFramePeriodMs;
    // The question is a screen of its own: the viewer's marks are not over
    // it, and its keys are not the run's events.
    engine::EndViewer();
    AskToKeep(g_take_over_question, record, outcome);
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

std::string PracticeReportJson(const PracticeStart& start, int again) {
    char text[96];
    if (start.stage >= 0)
        snprintf(text, sizeof text, "{\"stage\": %d", start.stage);
    else
        snprintf(text, sizeof text, "{\"frame\": %lld", static_cast<long long>(start.taken_over_at));
    std::string json = text;
    if (start.quarters != 4) json += ", \"quarters\": " + std::to_string(start.quarters);
    if (again > 0) json += ", \"again\": " + std::to_string(again);
    return json + "}";
}

void StagePractice(int32_t stage, const KeepQuestion& keep) {
    const records::Settings& settings = records::g_settings.settings;
    PracticeStart start{stage, -1, settings.practice_quarters};
    BeginPractice(start);
    g_point = TakeOverPoint{};
    g_put_back = false;
    GameParams params;
    params.start_stage = stage;
    params.single_stage = true;
    int32_t lives_at_start = -1;
    g_practice.retry_was_held = true;  // a Backspace still down from the menu is not a retry
    // A light lost, with the setting on: back to the start before the stage
    // moves on (or the lost game's wipe begins).
    params.put_back = [&](const stage::GameState& g) {
        if (lives_at_start < 0) lives_at_start = g.lives.Get();
        g_put_back = settings.practice_retry && LifeLostAndCounted(g, lives_at_start);
        return g_put_back;
    };
    engine::g_frame.pacer.period = PracticeFramePeriod(start.quarters);
    const uint32_t first = engine::g_frame.counter;
    const GameOutcome outcome = GameScene(params);
    engine::g_frame.pacer.period = engine::kFramePeriodMs;
    records::PracticeRecord record;
    record.stage = stage;
    record.quarters = start.quarters;
    const uint32_t frames = engine::g_frame.counter - first;
    record.summary = SummaryLine(frames, g_game, outcome);
    if (outcome == GameOutcome::kLeft) record.left_at = frames;
    // A run left through the pause menu is still offered: the request
    // waits until the question is answered. The run's events end here.
    AskToKeep(keep, record, outcome);
}

}  // namespace game
