// A replay under the viewer: the game scene in playback mode, with the
// viewer's moves made by running the game on unseen from the start, or from
// a state the game kept on the way.
//
// A kept state is the whole of what decides the game's course from a frame
// of the game loop on: the game's state, the frame counter and the screen
// wipe, where the replay's input stands and the music's place. The story and
// the ending keep their state in their own loops: a move into the story
// starts from the beginning again, one into the ending from the last state
// kept before it.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>

#include "core/core.h"
#include "core/pictures.h"
#include "core/sounds.h"
#include "engine/engine.h"
#include "game/game.h"
#include "media/media.h"
#include "records/records.h"

namespace game {

using namespace stage;

namespace {

// A state is kept every this many frames of the game loop: a move costs at
// most this many unseen frames past the state it starts from.
constexpr uint32_t kKeepEvery = 64;
// A forward move is made from a kept state when it spares this many frames.
constexpr uint32_t kWorthAJump = 600;

struct KeptState {
    GameState game;
    engine::Wipe wipe;
    uint8_t press[records::kButtonCount] = {};
    uint32_t replay_frame = 0;
    size_t next_event = 0;
    int32_t last_mask = 0;
    char music[sizeof engine::Music::path] = {};
    uint32_t music_frames = 0;
    media::RandomState random;
};

struct Playback {
    bool on = false;
    std::map<uint32_t, KeptState> kept;  // by the frame counter they were kept at
    int background_stage = -1;           // the stage whose background is loaded
    // What the replay began with, to begin again.
    uint8_t press[records::kButtonCount] = {};
    engine::Wipe wipe;
    media::RandomState random;
    // Where the game loop first ran, and where each stage began.
    uint32_t game_start = 0;
    int32_t stage_seen = -1;
    bool surveying = false;
};

// The first run stops this many frames after the replay's last event (every
// stage, the boss and the ending end on their own clocks well within it),
// and after an hour of game time whatever the events say.
constexpr uint32_t kPastLastEvent = 20000, kLongestRun = 116129;
Playback g_playback;

// The latest kept state before `frame`.
const KeptState* KeptBefore(uint32_t frame, uint32_t* at) {
    auto it = g_playback.kept.lower_bound(frame);
    if (it == g_playback.kept.begin()) return nullptr;
    --it;
    *at = it->first;
    return &it->second;
}

// The pictures a kept state needs that the scene may not hold now.
void MatchPictures(GameState& g) {
    if (!g.stage_load && g.stage != g_playback.background_stage) {
        media::DeleteImage(g_assets.background);
        media::SetColorKey(255, 0, 255);
        g_assets.background = core::LoadSheet(core::sheets::kStageBackground[g.stage]);
        g_playback.background_stage = g.stage;
    }
    // The cut-in's calls set its state too: the kept state's stands.
    const bool captions = g_assets.caption_sheet != media::kNone;
    const CutIn cutin = g.cutin;
    if (cutin.running && !captions) LoadCutIn(g);
    if (!cutin.running && captions) ReleaseCutIn(g);
    g.cutin = cutin;
}

void Restore(const KeptState& s, uint32_t frame, GameState& g) {
    g = s.game;
    engine::g_frame.counter = frame;
    engine::g_frame.wipe = s.wipe;
    records::Input& in = records::g_input;
    std::copy(std::begin(s.press), std::end(s.press), in.press);
    in.replay_frame = s.replay_frame;
    in.next_event = s.next_event;
    in.last_mask = s.last_mask;
    in.leave_playback = false;
    media::RestoreRandom(s.random);
    MatchPictures(g);
    if (std::strcmp(engine::g_music.path, s.music) != 0) {
        if (s.music[0])
            engine::PlayMusic(s.music);
        else
            engine::StopMusic();
    }
    engine::g_music.frames = s.music_frames;
}

// The replay from its first frame again: as it stood when it began.
void Rewind() {
    const engine::Viewer& v = engine::g_viewer;
    engine::g_frame.counter = v.first;
    engine::g_frame.wipe = g_playback.wipe;
    records::Input& in = records::g_input;
    std::copy(std::begin(g_playback.press), std::end(g_playback.press), in.press);
    in.replay_frame = 0;
    in.next_event = 0;
    in.last_mask = 0;
    in.leave_playback = false;
    media::RestoreRandom(g_playback.random);
    engine::StopMusic();
    g_playback.background_stage = -1;
}

bool PrefersToMove(uint32_t target) {
    uint32_t at = 0;
    return KeptBefore(target, &at) && at > engine::g_frame.counter + kWorthAJump;
}

}  // namespace

void NoteStageLoaded(int32_t stage) {
    if (g_playback.on) g_playback.background_stage = stage;
}

void KeepPlaybackState(const GameState& g) {
    Playback& p = g_playback;
    if (!p.on || !engine::g_viewer.keys) return;
    const uint32_t frame = engine::g_frame.counter;
    engine::Viewer& v = engine::g_viewer;
    if (p.game_start == 0) p.game_start = frame + 1;
    if (!v.marks[0]) v.marks[0] = p.game_start;
    if (g.stage != p.stage_seen && g.stage > 0 && g.stage < engine::kStageMarks && !v.marks[g.stage])
        v.marks[g.stage] = frame;
    p.stage_seen = g.stage;
    if ((frame - v.first) % kKeepEvery != 0 || p.kept.count(frame)) return;
    // Made from the game's state, never a fresh one: a fresh state masks its
    // values with draws from the generator, and the sparks draw from it too.
    KeptState& s = p.kept.emplace(frame, KeptState{g, engine::g_frame.wipe, {}, 0, 0, 0, {}, 0, media::SaveRandom()})
                       .first->second;
    const records::Input& in = records::g_input;
    std::copy(std::begin(in.press), std::end(in.press), s.press);
    s.replay_frame = in.replay_frame;
    s.next_event = in.next_event;
    s.last_mask = in.last_mask;
    std::memcpy(s.music, engine::g_music.path, sizeof s.music);
    s.music_frames = engine::g_music.frames;
}

bool TakeViewerMove(GameState& g) {
    engine::Viewer& v = engine::g_viewer;
    if (!g_playback.on || !v.unwind || g_playback.surveying) return false;
    uint32_t at = 0;
    const KeptState* s = KeptBefore(v.target, &at);
    if (!s) return false;  // only from the start
    // Forward, a state kept behind the frame on screen would only go back.
    if (v.target > engine::g_frame.counter && at <= engine::g_frame.counter) {
        engine::ViewerMoved();
        return true;
    }
    Restore(*s, at, g);
    engine::ViewerMoved();
    return true;
}

std::string MeasureLoadedReplay(const GameParams& params) {
    // Whatever the screen that asks has running stays as it was: the frame
    // counter, the wipe, the press states, the generator, the last game's
    // line and the game's values for the report.
    const uint32_t counter = engine::g_frame.counter;
    const engine::Wipe wipe = engine::g_frame.wipe;
    uint8_t press[records::kButtonCount];
    std::copy(std::begin(records::g_input.press), std::end(records::g_input.press), press);
    const media::RandomState random = media::SaveRandom();
    const std::string last_game = engine::LastGame();
    const GameState game = g_game;

    engine::StartViewer(false);
    engine::Viewer& v = engine::g_viewer;
    const std::vector<records::ReplayEvent>& events = records::g_input.events;
    const int64_t last_event = events.empty() ? 0 : std::max<int64_t>(events.back().frame, 0);
    v.unseen_limit = v.first + uint32_t(std::min<int64_t>(last_event + kPastLastEvent, kLongestRun));
    v.show_at = UINT32_MAX;
    v.target = UINT32_MAX;
    engine::ViewerMoved();
    const GameOutcome outcome = GameScene(params);
    const std::string summary = SummaryLine(engine::g_frame.counter - v.first, g_game, outcome);
    engine::StopMusic();  // what the game started, unheard, ends with it
    engine::EndViewer();

    engine::g_frame.counter = counter;
    engine::g_frame.wipe = wipe;
    std::copy(std::begin(press), std::end(press), records::g_input.press);
    media::RestoreRandom(random);
    engine::SetLastGame(last_game);
    g_game = game;
    return summary;
}

GameOutcome PlayReplay(const GameParams& params, bool viewer_keys) {
    Playback& p = g_playback;
    p = Playback{};
    p.on = true;
    engine::StartViewer(viewer_keys);
    engine::Viewer& v = engine::g_viewer;
    v.prefers_to_move = PrefersToMove;
    if (params.taken_over_at >= 0) v.taken_over_at = v.first + uint32_t(params.taken_over_at);
    std::copy(std::begin(records::g_input.press), std::end(records::g_input.press), p.press);
    p.wipe = engine::g_frame.wipe;
    p.random = media::SaveRandom();
    GameParams scene;
    scene.start_stage = params.start_stage;
    scene.single_stage = params.single_stage;
    scene.cut_short = params.cut_short;
    if (viewer_keys) {
        // One unseen run first: the replay's length and its stages' starts
        // for the timeline and the keys, and states kept all along.
        const std::vector<records::ReplayEvent>& events = records::g_input.events;
        const int64_t last_event = events.empty() ? 0 : std::max<int64_t>(events.back().frame, 0);
        v.unseen_limit = v.first + uint32_t(std::min<int64_t>(last_event + kPastLastEvent, kLongestRun));
        v.show_at = UINT32_MAX;
        v.target = UINT32_MAX;
        p.surveying = true;
        engine::ViewerMoved();
        GameScene(scene);
        p.surveying = false;
        v.unseen_limit = UINT32_MAX;
        v.last = engine::g_frame.counter > v.first + 1 ? engine::g_frame.counter - 1 : v.first + 1;
        Rewind();
        engine::ViewerFromStart();
    }
    GameOutcome outcome;
    for (;;) {
        scene.on_end = params.on_end;
        outcome = GameScene(scene);
        if (!v.unwind) break;
        Rewind();
        engine::ViewerMoved();
    }
    engine::EndViewer();
    p = Playback{};
    return outcome;
}

}  // namespace game
