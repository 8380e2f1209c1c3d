#include "app/automation.h"
#include "app/frame_step.h"
#include "app/music.h"
#include "app/shell.h"
#include "game/assets.h"
#include "game/scene.h"
#include "media/media.h"
#include "records/replay.h"
#include "records/score_table.h"
#include "screens/screens.h"
#include "stage/geometry.h"
#include "stage/objects.h"

namespace game {

GameState g_game;
GameOutcome g_outcome = GameOutcome::kLeft;
int32_t g_start_stage = 0;
bool g_single_stage = false;
BeforeFrame g_before_frame = nullptr;

namespace {

const char* const kScripts[3] = {"data/res/game/stg0.txt", "data/res/game/stg1.txt", "data/res/game/stg2.txt"};
const char* const kBackgrounds[3] = {"data/res/game/back0.jpg", "data/res/game/back1.jpg", "data/res/game/back2.jpg"};
const char* const kMusic[3] = {"data/res/game/bgmstg0.ogg", "data/res/game/bgmstg1.ogg", "data/res/game/bgmstg2.ogg"};

void Report(app::GameReport* r) {
    const GameState& g = g_game;
    r->active = true;
    r->score = g.score.Get();
    r->lives = g.lives.Get();
    r->stage = g.stage;
    r->player_x = g.player.x;
    r->player_y = g.player.y;
    r->objects = int32_t(g.objects.size());
    for (int i = 0; i < 4; ++i) r->bounds[i] = g.bounds[i];
}

}  // namespace

void ResetGame(GameState& g) { g = GameState{}; }

void LoadStage(GameState& g, int32_t index) {
    if (index < 0 || index > 2) return;
    stage::LoadStageScript(g.queue, kScripts[index]);
    media::DeleteImage(g_assets.background);
    media::SetColorKey(255, 0, 255);
    g_assets.background = media::LoadImage(kBackgrounds[index]);
    g.bg.a = g.bg.b = 0;
    g.bg.flash = 64;
    if (!g_quiet) app::PlayMusic(kMusic[index]);
    g.bg.speed = g.bg.target = 1;
    g.bg.step = 0;
    g.bounds[kLeft] = 0;
    g.bounds[kTop] = 0;
    g.bounds[kRight] = 640;
    g.bounds[kBottom] = 480;
}

FrameEnd AfterFrame(GameState& g) {
    if (g.hit_countdown > 0) {
        if (--g.hit_countdown == 0) {
            if (g.lives.Get() == 0) {
                app::StartWipe(app::kWipeClose, 32, 0, 0, 0);  // the countdown stays at 0
            } else {
                if (g.stage != 2 && !g.stage_load) {
                    g.stage++;
                    g.stage_load = true;
                    g.objects.clear();
                    stage::ShowBanner(g, 2);
                    PlaySe(kSeLifeLost);
                }
                g.hit_countdown = -1;
            }
        }
    } else if (g.hit_countdown == 0 && !app::WipeRunning()) {
        return FrameEnd::kGameOver;
    }
    if (g.ending_fade > 0) {
        int32_t e = --g.ending_fade;
        media::SetBrightness(255, 255, 255);
        media::SetBlend(media::kBlendAlpha, 255 - stage::Trunc(float(e) * 3.984375f));
        media::DrawBox(0, 0, 640, 480, media::Rgb(255, 255, 255));
        media::SetBlend(media::kBlendAlpha, 255);
        if (e == 0) return FrameEnd::kCleared;
    }
    return FrameEnd::kGoOn;
}

FrameEnd GameFrame(GameState& g) {
    if (g.stage_load) {
        LoadStage(g, g.stage);
        g.stage_load = false;
    }
    BackgroundStep(g);
    stage::DispatchStageEvents(g);
    PlayerUpdate(g);
    stage::RunObjects(g);
    DrawPlayer(g);
    media::SetClip(0, 0, 640, 480);
    DrawBoundLines(g);
    CutInStep(g);
    HudStep(g);
    return AfterFrame(g);
}

void GameScene() {
    app::SceneScope scene("game");
    LoadGameAssets();
    GameState& g = g_game;
    ResetGame(g);
    g.stage = g_start_stage;
    app::SetGameReporter(Report);
    records::OpenGameRecord();
    app::PlayMusic("data/res/game/bgmnov.ogg");
    if (!g_single_stage) screens::NovelScene();  // checking one stage skips the story
    LoadCutIn(g);
    app::StartWipe(app::kWipeOpen, 32, 0, 0, 0);
    g_outcome = GameOutcome::kLeft;
    for (;;) {
        if (g_before_frame) g_before_frame(g);
        if (app::FrameStep()) break;
        g.clock = app::g_frame.counter;
        FrameEnd end = GameFrame(g);
        if (end == FrameEnd::kGameOver) {
            app::FadeOutMusic();
            g_outcome = GameOutcome::kOver;
            break;
        }
        if (g_single_stage && g.stage != g_start_stage) {
            g_outcome = GameOutcome::kStageDone;
            break;
        }
        if (end == FrameEnd::kCleared) {
            g_outcome = GameOutcome::kCleared;
            screens::Ending();
            break;
        }
    }
    records::EndOfGame(g.score.Get());
    // The game's values stay for the report until the next game.
    ReleaseCutIn(g);
    ReleaseGameAssets();
}

}  // namespace game
