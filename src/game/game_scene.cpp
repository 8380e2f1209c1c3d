#include <cstdio>
#include <cstring>
#include <iterator>

#include "core/core.h"
#include "core/pictures.h"
#include "core/sounds.h"
#include "engine/engine.h"
#include "game/game.h"
#include "media/media.h"
#include "records/records.h"

namespace game {

using namespace stage;

GameState g_game;

namespace {

const char* const kScripts[kLastStage + 1] = {"data/res/game/stg0.txt", "data/res/game/stg1.txt",
                                              "data/res/game/stg2.txt"};
static_assert(std::size(core::sheets::kStageBackground) == kLastStage + 1, "a background for every stage");

// Reads g_game directly, so it still gives the last game's values after GameScene has returned.
void Report(engine::GameReport* r) {
    const GameState& g = g_game;
    r->score = g.score.Get();
    r->lives = g.lives.Get();
    r->stage = g.stage;
    r->player_x = g.player.x;
    r->player_y = g.player.y;
    r->objects = int32_t(g.objects.size());
    for (int i = 0; i < 4; ++i) r->bounds[i] = g.bounds[i];
}

// FNV-1a, 64 bits: a digest to tell data apart, not to guard it.
void Digest(uint64_t* h, const void* bytes, size_t n) {
    const auto* b = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < n; ++i) *h = (*h ^ b[i]) * 0x100000001b3ull;
}

void DigestFile(uint64_t* h, const char* path) {
    Digest(h, path, std::strlen(path) + 1);
    std::string bytes;
    // A missing file and an empty one are different data.
    const int64_t mark = media::ReadWholeFile(path, &bytes) ? int64_t(bytes.size()) : -1;
    Digest(h, bytes.data(), bytes.size());
    Digest(h, &mark, sizeof mark);
}

}  // namespace

std::string CourseDigest() {
    // What decides a game's course beside the buttons: the stage scripts,
    // the story (its frames are played), the staff roll's timing, and the
    // roll tune's length (the ending holds for it).
    uint64_t h = 0xcbf29ce484222325ull;
    for (const char* path : kScripts) DigestFile(&h, path);
    DigestFile(&h, "data/res/game/nv0.txt");
    DigestFile(&h, "data/res/roll/roll.txt");
    const int tune = core::sounds::Load(core::sounds::kRollTune);
    const int64_t tune_ms = media::SoundLengthMs(tune);
    media::DeleteSound(tune);
    Digest(&h, &tune_ms, sizeof tune_ms);
    char text[17];
    snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

void ResetGame(GameState& g) { g = GameState{}; }

void LoadStage(GameState& g, int32_t index) {
    if (index < 0 || index > kLastStage) return;
    LoadStageScript(g.queue, kScripts[index]);
    media::DeleteImage(g_assets.background);
    media::SetColorKey(255, 0, 255);
    g_assets.background = core::LoadSheet(core::sheets::kStageBackground[index]);
    NoteStageLoaded(index);
    g.bg.a = g.bg.b = 0;
    g.bg.flash = 64;
    if (!g.quiet) engine::PlayMusic(core::sounds::kStageMusic[index]);
    g.bg.speed = g.bg.target = 1;
    g.bg.step = 0;
    g.bounds[kLeftWall] = 0;
    g.bounds[kTopWall] = 0;
    g.bounds[kRightWall] = media::kScreenW;
    g.bounds[kBottomWall] = media::kScreenH;
}

// hit_countdown has three phases: above 0 it counts down, 0 means the closing wipe is running, and
// a negative value is idle. Game over is returned only on a later frame, once the wipe has
// finished.
FrameEnd AfterFrame(GameState& g) {
    if (g.hit_countdown > 0) {
        if (--g.hit_countdown == 0) {
            if (g.lives.Get() == 0) {
                engine::StartWipe(engine::WipeKind::kClose, 32, 0, 0, 0);  // the countdown stays at 0
            } else {
                // Losing a life before the last stage also ends the stage: 0 goes on to 1. The
                // stage_load test keeps a change already requested from skipping a second stage.
                // Banners are live objects too, so the field is cleared before ShowBanner. On the
                // last stage play simply continues.
                if (g.stage != kLastStage && !g.stage_load) {
                    g.stage++;
                    g.stage_load = true;
                    g.objects.clear();
                    ShowBanner(g, kBannerStageOver);
                    PlaySe(g, kSeLifeLost);
                }
                g.hit_countdown = -1;
            }
        }
    } else if (g.hit_countdown == 0 && !engine::WipeRunning()) {
        return FrameEnd::kGameOver;
    }
    if (g.ending_fade > 0) {
        // The white box grows more opaque as e falls, reaching 255 at e = 0, the frame that
        // reports kCleared.
        int32_t e = --g.ending_fade;
        media::SetBrightness(255, 255, 255);
        media::SetBlend(media::kBlendAlpha, 255 - core::Trunc(float(e) * core::kFade64Step));
        media::DrawBox(0, 0, media::kScreenW, media::kScreenH, media::Rgb(255, 255, 255));
        media::SetBlend(media::kBlendAlpha, 255);
        if (e == 0) return FrameEnd::kCleared;
    }
    return FrameEnd::kGoOn;
}

FrameEnd GameFrame(GameState& g, uint8_t held) {
    if (g.stage_load) {
        LoadStage(g, g.stage);
        g.stage_load = false;
    }
    BackgroundStep(g);
    DispatchStageEvents(g);
    PlayerUpdate(g, held);
    RunObjects(g);
    DrawPlayer(g);
    media::SetClip(0, 0, media::kScreenW, media::kScreenH);
    DrawBoundLines(g);
    CutInStep(g);
    engine::g_frame.banner_held = g.cutin.running;
    HudStep(g);
    // The player's input display goes over the HUD, so with it off no
    // picture of the game changes; a replay's viewer draws its own.
    if (records::g_settings.settings.input_display && !records::g_input.playing_back) {
        int32_t held = 0;
        for (int b = 0; b < records::kButtonCount; ++b)
            if (records::Held(records::Button(b))) held |= 1 << b;
        engine::DrawInputLamps(held);
    }
    return AfterFrame(g);
}

namespace {

// The direction buttons held on this frame, from the input step.
uint8_t HeldDirections() {
    using records::Held;
    return uint8_t((Held(records::kDown) ? kHeldDown : 0) | (Held(records::kLeft) ? kHeldLeft : 0) |
                   (Held(records::kRight) ? kHeldRight : 0) | (Held(records::kUp) ? kHeldUp : 0));
}

}  // namespace

std::string SummaryLine(uint32_t frames, const stage::GameState& g, GameOutcome outcome) {
    // Even with every 32-bit value at full width the line has 81 characters, so it is never cut
    // short.
    char line[128];
    snprintf(line, sizeof line, "frames=%u score=%d lives=%d stage=%d cleared=%d", frames, g.score.Get(), g.lives.Get(),
             g.stage, outcome == GameOutcome::kCleared ? 1 : 0);
    return line;
}

GameOutcome GameScene(const GameParams& params) {
    engine::SceneScope scene("game");
    const uint32_t first_frame = engine::g_frame.counter;
    LoadGameAssets();
    GameState& g = g_game;
    engine::ExitHook hook([&] {
        ReleaseCutIn(g);
        ReleaseGameAssets();
    });
    ResetGame(g);
    g.stage = params.start_stage;
    engine::SetGameReporter(Report);
    records::OpenGameRecord();
    engine::PlayMusic(core::sounds::kStoryMusic);
    if (!params.single_stage) StoryScene();  // checking one stage skips the story
    LoadCutIn(g);
    engine::StartWipe(engine::WipeKind::kOpen, 32, 0, 0, 0);
    GameOutcome outcome = GameOutcome::kLeft;
    // A replay's viewer may leave the story for a later frame of the game loop.
    bool play = !engine::g_viewer.unwind || TakeViewerMove(g);
    while (play) {
        KeepPlaybackState(g);
        if (params.before_frame) params.before_frame(g);
        if (engine::FrameStep()) {
            play = TakeViewerMove(g);
            continue;
        }
        PracticeStep(g);  // a replay handed to the player, or a practice put back to where it began
        g.clock = engine::g_frame.counter;
        FrameEnd end = GameFrame(g, HeldDirections());
        if (params.put_back && params.put_back(g)) continue;
        if (params.cut_short && params.cut_short(g)) {
            outcome = GameOutcome::kCutShort;
            break;
        }
        if (end == FrameEnd::kGameOver) {
            engine::FadeOutMusic();
            outcome = GameOutcome::kOver;
            break;
        }
        if (params.single_stage && g.stage != params.start_stage) {
            outcome = GameOutcome::kStageDone;
            break;
        }
        if (end == FrameEnd::kCleared) {
            Ending();
            if (!engine::g_viewer.unwind) {
                outcome = GameOutcome::kCleared;
                break;
            }
            // A move back from the ending goes on from a state of the game loop.
            play = TakeViewerMove(g);
        }
    }
    // A game left through the pause menu, or cut short, has no result to report.
    if (outcome != GameOutcome::kLeft && outcome != GameOutcome::kCutShort)
        engine::SetLastGame(SummaryLine(engine::g_frame.counter - first_frame, g, outcome));
    if (params.on_end) params.on_end(g);
    EndTakeOver(g, outcome, engine::g_frame.counter - first_frame);
    // The game's values stay for the report until the next game.
    engine::g_frame.banner_held = false;
    ReleaseCutIn(g);
    ReleaseGameAssets();
    return outcome;
}

}  // namespace game
