/*
 * Brings the program up, moves it from scene to scene and takes it down again. RunDispatcher calls
 * Startup, then either plays one replay or autoplay run and exits, or shows the logo and loops
 * over the title, running the scene that each title result selects. Every scene returns to that
 * loop, and the ways out lead through Shutdown, apart from the early exit when the program is
 * already running. g_shell holds the pictures and sounds shared by the scenes, and g_exit_status
 * carries the status to the final exit.
 */
#include "app/shell.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/automation.h"
#include "app/frame_step.h"
#include "app/music.h"
#include "app/autoplay.h"
#include "app/sine_table.h"
#include "game/scene.h"
#include "media/media.h"
#include "records/input.h"
#include "records/config.h"
#include "records/replay.h"
#include "records/save_file.h"
#include "records/score_table.h"
#include "screens/screens.h"

namespace app {

Shell g_shell;

namespace {

const char* kMarkerPath = "data/res/mirel.mrl";
// Stays 0 unless Fatal sets it; Shutdown passes it to exit.
int g_exit_status = 0;

void CheckMarker() {
    int f = media::FileOpen(kMarkerPath);
    if (!f) Fatal(kMarkerPath, "missing (the game's data is not installed)");
    uint8_t b[4] = {};
    int64_t got = media::FileRead(f, b, 4);
    media::FileClose(f);
    // Assembled byte by byte, lowest first, so the result does not depend on the machine's byte
    // order: for 0x4C54564D the file has to begin with 0x4D. A short read leaves zeros in b and is
    // caught by the test on got.
    uint32_t v = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
    if (got != 4 || v != kMarkerValue) Fatal(kMarkerPath, "holds the wrong value (data from another version?)");
}

void LoadSystemAssets() {
    media::SetColorKey(255, 0, 255);
    g_shell.backdrop = media::LoadImage("data/res/system/back.jpg");
    // Matched with paths by index, so the two arrays must keep the same order.
    int* sounds[3] = {&g_shell.se_select, &g_shell.se_ok, &g_shell.se_cancel};
    const char* paths[3] = {"data/res/system/seselect.ogg", "data/res/system/seok.ogg",
                            "data/res/system/secancel.ogg"};
    for (int i = 0; i < 3; ++i) {
        media::SetSoundMode(media::SoundMode::kMemory);
        *sounds[i] = media::LoadSound(paths[i], 3);
        media::SetSoundVolume(*sounds[i], VolumeCurve(0.5f));
    }
}

void ClearScreen() {
    media::SetBrightness(0, 0, 0);
    media::SetBlend(media::BlendMode(), 255);
    media::DrawBox(0, 0, 640, 480, media::Rgb(0, 0, 0));
    media::Present();
    // Drawn again after Present so that the next screen starts out black as well. Brightness is
    // restored last, once both boxes are done.
    media::DrawBox(0, 0, 640, 480, media::Rgb(0, 0, 0));
    media::SetBrightness(255, 255, 255);
}

// The order matters: the archive extension and key are set before CheckMarker makes the first read
// of game data, and a bad marker stops the run before configuration, scores and pictures are
// loaded.
void Startup() {
    media::SetArchiveEnabled(true);
    media::Config config;
    config.headless = g_options.headless;
    config.windowed = g_options.windowed;
    switch (media::Start(config)) {
        case media::StartResult::kOk: break;
        // Leaves through exit directly, with status 0, so no state report is written and nothing
        // is released.
        case media::StartResult::kAlreadyRunning:
            fprintf(stderr, "Lun Tavo is already running\n");
            exit(0);
        case media::StartResult::kFailed: Fatal("display", "the platform failed to start");
    }
    // Zero is a valid start time; a negative value means that --clock was not given.
    if (g_options.clock >= 0) media::SetCalendarStart(g_options.clock);
    media::SetBlend(media::kBlendAlpha, 255);
    media::SetClip(0, 0, 640, 480);
    media::SetArchiveExtension("qv");
    media::SetArchiveKey("k907lamp");
    CheckMarker();
    records::RemoveStaleTemporaries(records::kSaveDir);
    records::LoadConfig();
    LoadFpsImages();
    FillSineTable();
    records::LoadScoreTable();
    LoadSystemAssets();
    ClearScreen();
    if (!media::PumpMessages()) Shutdown(ExitReason::kWindow);
}

}  // namespace

void PlaySelect() { media::PlaySound(g_shell.se_select, false); }
void PlayOk() { media::PlaySound(g_shell.se_ok, false); }
void PlayCancel() { media::PlaySound(g_shell.se_cancel, false); }

namespace {

void PrintSummary(uint32_t frames) {
    const game::GameState& g = game::g_game;
    printf("frames=%u score=%d lives=%d stage=%d cleared=%d\n", frames, g.score.Get(), g.lives.Get(), g.stage,
           game::g_outcome == game::GameOutcome::kCleared ? 1 : 0);
}

// --replay FILE: the replay in the game scene, then one summary line.
[[noreturn]] void PlayReplayFile() {
    const std::string& path = g_options.replay;
    int32_t events = records::ReplayEventsFromSize(records::FileSize(path));
    // A negative count covers both a missing file and one of an impossible size, so FileExists
    // picks the message.
    if (events < 0) Fatal(path, records::FileExists(path) ? "not a replay file (its size fits no event count)" : "missing");
    // Taken before LoadReplay, so the time for loading counts in the --timedemo figure.
    auto start = std::chrono::steady_clock::now();
    uint32_t first = g_frame.counter;
    records::LoadReplay(path, events, false);
    game::g_start_stage = g_options.start_stage;
    game::g_single_stage = g_options.single_stage;
    game::GameScene();
    records::EndPlayback();
    // The difference leaves out frames stepped before the replay began. With --timedemo, 6000
    // frames in 2 seconds print fps=3000.0.
    uint32_t frames = g_frame.counter - first;
    PrintSummary(frames);
    if (g_options.timedemo) {
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        printf("fps=%.1f\n", seconds > 0 ? frames / seconds : 0.0);
    }
    Shutdown(ExitReason::kQuit);
}

// --autoplay FILE: a game played by the planner, written as a replay.
[[noreturn]] void Autoplay() {
    uint32_t first = g_frame.counter;
    game::g_single_stage = g_options.single_stage;
    RunAutoplay(g_options.autoplay, g_options.start_stage);
    PrintSummary(g_frame.counter - first);
    Shutdown(ExitReason::kQuit);
}

}  // namespace

void RunDispatcher() {
    Startup();
    // Set after Startup, so loading and the first cleared screen still run with drawing enabled.
    if (g_options.nodraw) {
        media::SetDrawingDisabled(true);
        media::SetMixingDisabled(true);
    }
    // Neither this call nor the next one returns. When both options are given the replay wins, and
    // the logo and title are not reached.
    if (!g_options.replay.empty()) PlayReplayFile();
    if (!g_options.autoplay.empty()) Autoplay();
    screens::LogoScreen();
    // Every scene releases what it loaded: the title always finds the same
    // number of pictures and sounds alive (the music, which may run on from
    // scene to scene, aside). A difference is a leak, said once.
    auto sounds_held = [] { return media::LiveSoundCount() - (g_music.handle != media::kNone ? 1 : 0); };
    // The baseline is taken after the logo and before the first title, the same point in the cycle
    // at which later passes compare.
    const int images = media::LiveImageCount(), sounds = sounds_held();
    bool leak_told = false;
    for (;;) {
        g_shell.return_to_title = false;
        if (!leak_told && (media::LiveImageCount() != images || sounds_held() != sounds)) {
            fprintf(stderr, "lun-tavo: %d pictures and %d sounds held at the title, %d and %d at first\n",
                    media::LiveImageCount(), sounds_held(), images, sounds);
            leak_told = true;
        }
        int result = screens::TitleScreen();
        switch (result) {
            case screens::kTitleGame:
                screens::HelpPages();
                game::GameScene();
                break;
            case screens::kTitleReplays: records::ReplayScreen(); break;
            case screens::kTitleConfig: screens::ConfigScreen(); break;
            case screens::kTitleMusic: screens::MusicRoom(); break;
            case screens::kTitleDemo: records::DemoReplay(); break;
            case screens::kTitleExit: Shutdown(ExitReason::kQuit);
            default: break;  // 5, 6 and anything else: the title again
        }
    }
}

void Shutdown(ExitReason reason) {
    static bool shutting_down = false;
    // Reached when a step below ends in Shutdown or Fatal again. Exiting at once avoids releasing
    // things twice or looping, and a status of 1 set by that Fatal still counts.
    if (shutting_down) exit(g_exit_status);
    shutting_down = true;
    // Written first, before playback is ended and the resources are released.
    WriteStateReport(reason == ExitReason::kQuit ? "quit" : reason == ExitReason::kWindow ? "window" : "fatal");
    StopMusic();
    ReleaseFpsImages();
    // A game in progress is neither recorded nor entered in the table.
    if (records::g_input.recording) records::DiscardRecording();
    if (records::g_input.playing_back) records::EndPlayback();
    media::DeleteImage(g_shell.backdrop);
    media::DeleteSound(g_shell.se_select);
    media::DeleteSound(g_shell.se_ok);
    media::DeleteSound(g_shell.se_cancel);
    media::End();
    fflush(stdout);
    exit(g_exit_status);
}

void Fatal(const std::string& file, const std::string& cause) {
    fprintf(stderr, "lun-tavo: %s: %s\n", file.c_str(), cause.c_str());
    // Has to be set before the call, since Shutdown does not return and reads it on the way out.
    g_exit_status = 1;
    Shutdown(ExitReason::kFatal);
}

}  // namespace app
