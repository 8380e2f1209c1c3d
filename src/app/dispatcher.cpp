// Start-up and the scene dispatcher: the logo, then forever the title and the
// scene chosen there.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/app.h"
#include "core/core.h"
#include "core/pictures.h"
#include "engine/engine.h"
#include "game/game.h"
#include "media/media.h"
#include "menus/menus.h"
#include "records/records.h"

namespace app {

Options g_options;

namespace {

const char* kMarkerPath = "data/res/mirel.mrl";

void CheckMarker() {
    int f = media::FileOpen(kMarkerPath);
    if (!f) {
        // A damaged archive counts as none: say so, not that a file inside it is missing.
        std::string archive, cause;
        if (media::RefusedArchive(&archive, &cause)) core::Fatal(archive, cause);
        core::Fatal(kMarkerPath, "missing (the game's data is not installed)");
    }
    uint8_t b[4] = {};
    int64_t got = media::FileRead(f, b, 4);
    media::FileClose(f);
    if (got != 4 || core::GetU32(b) != core::kMarkerValue)
        core::Fatal(kMarkerPath, "holds the wrong value (data from another version?)");
}

void ClearScreen() {
    media::SetBrightness(0, 0, 0);
    media::SetBlend(media::BlendMode(), 255);
    media::DrawBox(0, 0, media::kScreenW, media::kScreenH, media::Rgb(0, 0, 0));
    media::Present();
    media::DrawBox(0, 0, media::kScreenW, media::kScreenH, media::Rgb(0, 0, 0));
    media::SetBrightness(255, 255, 255);
}

// The save folder exists before anything is saved in window mode (it holds
// the single-instance lock); headless it is made by the first save.
void PrepareSaveFolder(media::Config* config) {
    records::SetSaveDir(g_options.save_dir);
    if (g_options.headless) return;
    const std::string& dir = records::SaveDir();
    records::MakeFolders(dir);
    // The lock stays with the records; when their folder cannot be made, in
    // the runtime folder, so that one copy runs at a time all the same.
    config->lock_paths = {records::SavePath("lun-tavo.lock")};
    if (!records::RuntimeFolder().empty()) config->lock_paths.push_back(records::RuntimeFolder() + "/lun-tavo.lock");
    config->lock_unavailable = [](const std::string& path) {
        fprintf(stderr, "lun-tavo: no lock file can be made (%s): another copy could run beside this one\n",
                records::Quoted(path, records::kQuotedPath).c_str());
    };
    const std::string shots = records::SavePath("screenshots");
    records::RemoveStaleTemporaries(shots, records::IsScreenshotName);
    config->keep_screenshot = [shots](const std::string& png) { records::KeepScreenshot(shots, png); };
}

void Startup() {
    engine::InstallFatalHandler();
    engine::g_automation.frames = g_options.frames;
    engine::g_automation.shots = g_options.shots;
    engine::g_automation.state_path = g_options.state_path;
    media::SetArchiveEnabled(true);
    // The player's settings: headless runs read none unless given one, so
    // tests stay self-contained. The command line overrides them for this run.
    const std::string settings_path = !g_options.settings_path.empty()
                                          ? g_options.settings_path
                                          : (g_options.headless ? std::string() : records::DefaultSettingsPath());
    records::LoadSettings(settings_path);
    const records::Settings& settings = records::g_settings.settings;
    media::Config config;
    config.headless = g_options.headless;
    config.windowed = g_options.windowed || (!settings.fullscreen && !g_options.fullscreen);
    config.whole_multiples = g_options.scale >= 0 ? g_options.scale == 1 : settings.whole_multiples;
    PrepareSaveFolder(&config);
    switch (media::Start(config)) {
        case media::StartResult::kOk: break;
        case media::StartResult::kAlreadyRunning: fprintf(stderr, "Lun Tavo is already running\n"); exit(0);
        case media::StartResult::kFailed: core::Fatal("display", media::StartError());
    }
    if (g_options.clock >= 0) media::SetCalendarStart(g_options.clock);
    StartMixFile(g_options.mix_path, g_options.mix_only);  // before any sound is loaded
    media::SetBlend(media::kBlendAlpha, 255);
    media::SetClip(0, 0, media::kScreenW, media::kScreenH);
    media::SetArchiveExtension("qv");
    media::SetArchiveKey(core::kArchiveKey);
    CheckMarker();
    records::ApplySettings();
    if (g_options.scale >= 0) media::SetWholeMultiples(g_options.scale == 1);
    media::SetWindowIcon(core::sheets::kWindowIcon.path);
    // An export and its copies use no save folder: nothing but the replay
    // and the game data can stop them, and they touch no one's records.
    if (!g_options.no_records) records::LoadConfig();
    // A video leaves out the frame-rate plate and the replay banner unless asked.
    const bool plain_video = !g_options.video.empty() && !g_options.video_overlays;
    if (!plain_video) engine::LoadFpsImages();
    core::FillSineTable();
    records::g_replay_records.course_digest = game::CourseDigest;
    if (!g_options.no_records) {
        records::LoadScoreTable();
        records::TidySaveFolder();  // only once the table is read: it decides what a killed save left
        TidyKilledExports();
    }
    engine::LoadSystemAssets();
    ClearScreen();
    if (!media::PumpMessages()) engine::Shutdown(engine::ExitReason::kWindow);
}

void PrintSummary(uint32_t frames, game::GameOutcome outcome) {
    printf("%s\n", game::SummaryLine(frames, game::g_game, outcome).c_str());
}

constexpr uint32_t kReplayEndBound = 20000;

// A replay whose record names other game data is played with one line on
// stderr (and one on screen), or refused with --strict: what it shows may
// not be the game it recorded.
void TellOtherData(const std::string& path) {
    records::ReplayRecord record;
    const bool other = records::ReadReplayRecord(path, &record) == records::RecordState::kOtherData;
    if (!other) return;
    const std::string what = "made with other game data (version " + records::Quoted(record.game, 20) + ", data " +
                             records::Quoted(record.data, 20) + "; this game's " + records::CourseDigest() + ")";
    if (g_options.strict) core::Fatal(path, what + ", refused with --strict");
    fprintf(stderr, "lun-tavo: %s: %s; it may show another game\n", core::Printable(path).c_str(), what.c_str());
    engine::ViewerNextOtherData(true);
}

// --replay FILE: the replay in the game scene, then one summary line.
[[noreturn]] void PlayReplayFile() {
    const std::string& path = g_options.replay;
    auto start = std::chrono::steady_clock::now();
    uint32_t first = engine::g_frame.counter;
    records::LoadReplayFile(path);
    TellOtherData(path);
    if (g_options.video.empty() || g_options.video_overlays) engine::LoadPlaybackBanner(false);
    game::GameParams params;
    params.start_stage = g_options.start_stage;
    params.single_stage = g_options.single_stage;
    // A kept practice run says how it began: a stage alone is played alone
    // (unless --stage says otherwise), and a run the player left ends where
    // it was left.
    {
        game::GameParams practice = game::PracticeReplayParams(path);
        if (!g_options.single_stage) {
            params.start_stage = practice.start_stage;
            params.single_stage = practice.single_stage;
        }
        params.cut_short = practice.cut_short;
        params.taken_over_at = practice.taken_over_at;
    }
    // A verifier must always get an answer. Every stage, the boss and the
    // ending run on their own clocks, so a game ends well within
    // kReplayEndBound frames of its last input (a whole game is about
    // 15,000); one that has not is waiting for a key the file never holds
    // (a story without its Z presses, a one-stage replay played whole). The
    // events' frames are the file's word, so the bound is also capped
    // absolutely: an hour of game time, or less with --replay-limit.
    const records::Input& in = records::g_input;
    const int64_t last_event = in.events.empty() ? 0 : std::max<int64_t>(in.events.back().frame, 0);
    const int64_t limit = std::min<int64_t>(last_event + kReplayEndBound, g_options.replay_limit);
    engine::g_automation.deadline = first + uint32_t(limit);
    engine::g_automation.deadline_file = path;
    engine::g_automation.deadline_cause =
        "the replay does not end (still on after " + std::to_string(limit) +
        (limit == g_options.replay_limit ? " frames, the most a replay runs)"
                                         : " frames, " + std::to_string(kReplayEndBound) + " after its last event)");
    if (!g_options.video.empty()) StartVideo();
    // The game's length, before a run taken over is offered to keep.
    uint32_t frames = 0;
    params.on_end = [&](const stage::GameState&) { frames = engine::g_frame.counter - first; };
    // The viewer's keys act in a window, and headless when a script can press them.
    const bool viewer_keys = !g_options.headless || !g_options.input_script.empty();
    const game::GameOutcome outcome = game::PlayReplay(params, viewer_keys && g_options.video.empty());
    engine::ReleasePlaybackBanner();
    records::EndPlayback();
    if (!g_options.video.empty()) EndVideoProgress();
    PrintSummary(frames, outcome);
    if (!g_options.video.empty()) FinishVideo();
    if (g_options.timedemo) {
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        printf("fps=%.1f\n", seconds > 0 ? frames / seconds : 0.0);
    }
    engine::Shutdown(engine::ExitReason::kQuit);
}

// --autoplay FILE: a game played by the planner, written as a replay.
[[noreturn]] void Autoplay() {
    uint32_t first = engine::g_frame.counter;
    const game::GameOutcome outcome = RunAutoplay(g_options.autoplay, g_options.start_stage, g_options.single_stage);
    PrintSummary(engine::g_frame.counter - first, outcome);
    engine::Shutdown(engine::ExitReason::kQuit);
}

// The title menu's game: the help pages, then the game, whose end settles the
// score table and shows the results.
void PlayerGame() {
    menus::HelpPages();
    game::GameParams params;
    params.on_end = [](const stage::GameState& g) { menus::EndOfGame(g.score.Get()); };
    game::GameScene(params);
}

}  // namespace

void RunDispatcher() {
    Startup();
    // A replay taken over, on any screen that plays one, ends with the question.
    game::SetTakeOverQuestion([](const records::PracticeRecord& r, game::GameOutcome) { menus::AskToKeepPractice(r); });
    if (g_options.nodraw) {
        media::SetDrawingDisabled(true);
        media::SetMixingDisabled(g_options.mix_path.empty());
    }
    if (!g_options.replay.empty()) PlayReplayFile();
    if (!g_options.autoplay.empty()) Autoplay();
    // A replay file named on its own is watched first, then the title.
    if (!g_options.open.empty())
        menus::WatchReplayFile(g_options.open);
    else
        menus::LogoScreen();
    // Every scene releases what it loaded: the title always finds the same
    // number of pictures and sounds alive (the music, which may run on from
    // scene to scene, aside). A difference is a leak, said once.
    auto sounds_held = [] {
        return media::LiveSoundCount() - (engine::g_music.handle != media::kNone ? 1 : 0) -
               (engine::g_music.outgoing != media::kNone ? 1 : 0);
    };
    const int images = media::LiveImageCount(), sounds = sounds_held();
    bool leak_told = false;
    for (;;) {
        engine::g_system.return_to_title = false;
        if (!leak_told && (media::LiveImageCount() != images || sounds_held() != sounds)) {
            fprintf(stderr, "lun-tavo: %d pictures and %d sounds held at the title, %d and %d at first\n",
                    media::LiveImageCount(), sounds_held(), images, sounds);
            leak_told = true;
        }
        switch (menus::TitleScreen()) {
            case menus::kTitleGame: PlayerGame(); break;
            case menus::kTitleReplays: menus::ReplayScreen(); break;
            case menus::kTitleConfig: menus::ConfigScreen(); break;
            case menus::kTitleMusic: menus::MusicRoom(); break;
            case menus::kTitlePractice: menus::PracticeScreen(); break;
            case menus::kTitleDemo: menus::DemoReplay(); break;
            case menus::kTitleExit:
                engine::SetScene("title");  // still on screen as the program ends
                engine::Shutdown(engine::ExitReason::kQuit);
            default: break;  // nothing chosen: the title again
        }
    }
}

}  // namespace app
