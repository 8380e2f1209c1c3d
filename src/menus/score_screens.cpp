// The screens around the score table: the results after a game, the replay
// screen that plays any entry's replay, and the demonstration replay the idle
// title asks for; and the end of every game, which settles the table.
#include <cstdio>

#include "core/core.h"
#include "core/pictures.h"
#include "engine/engine.h"
#include "game/game.h"
#include "media/media.h"
#include "menus/menus.h"
#include "menus/replay_list.h"
#include "menus/replay_video.h"
#include "records/records.h"

namespace menus {

using namespace records;

void EndOfGame(int32_t score) {
    const int place = SettleGame(score, engine::g_system.return_to_title, engine::LastGame());
    if (place != kNoResults) ResultsScreen(place, score);
}

namespace {

struct ScoreImages {
    int sheet = -1, title = -1, help = -1, cursor = -1, current = -1;
    // The hint line while a video is saved, once it is, and when it failed.
    int video[3] = {-1, -1, -1};
    // The banner for each place: a new best, or which place the game took.
    int banner[5] = {-1, -1, -1, -1, -1};
    int label[5] = {-1, -1, -1, -1, -1}, digit[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int pad_sheet = -1, pad_hint = -1;  // the hint line naming the pad's buttons
    void Load() {
        media::SetColorKey(255, 0, 255);
        using namespace core::sheets;
        sheet = core::LoadSheet(kScoreScreen);
        title = core::Cut(kScoreTitle, sheet);
        help = core::Cut(kScoreHelp, sheet);
        banner[0] = core::Cut(kScoreBanner, sheet);
        for (int k = 1; k < 5; ++k) banner[k] = core::Cut(kScorePlaceBanner.At(k - 1, 0, 64), sheet);
        for (int k = 0; k < 5; ++k) label[k] = core::Cut(kScoreLabel.At(k, kScoreLabel.w, 0), sheet);
        cursor = core::Cut(kScoreCursor, sheet);
        for (int d = 0; d < 10; ++d) digit[d] = core::Cut(kScoreDigit.At(d, kScoreDigitStep, 0), sheet);
        current = core::Cut(kScoreCurrent, sheet);
        for (int k = 0; k < 3; ++k) video[k] = core::Cut(kScoreVideo.At(k, 0, kScoreVideo.h), sheet);
        pad_sheet = core::LoadSheet(kPractice);
        pad_hint = core::Cut(kPracticeHint.At(kPadHintReplays, 0, kPracticeLine), pad_sheet);
    }
    void Release() {
        for (int* h : {&sheet, &title, &help, &cursor, &current, &pad_hint, &pad_sheet}) media::DeleteImage(*h);
        for (int h : banner) media::DeleteImage(h);
        for (int h : label) media::DeleteImage(h);
        for (int h : digit) media::DeleteImage(h);
        for (int h : video) media::DeleteImage(h);
        *this = ScoreImages{};
    }
    void Number(int32_t value, float base, float y) const {
        char text[16];
        snprintf(text, sizeof text, "%9d", value);
        for (int j = 0; j < 9; ++j)
            if (text[j] >= '0' && text[j] <= '9') media::DrawImage(base + 20.0f * float(j), y, digit[text[j] - '0']);
    }
};

void Backdrop() {
    media::SetBrightness(255, 255, 255);
    media::SetBlend(media::kBlendAlpha, 255);
    media::DrawImage(0, 0, engine::g_system.backdrop);
}

// The five rows; with `highlight` every row but `place` is dimmed.
void Rows(const ScoreImages& im, bool highlight, int place) {
    for (int i = 0; i < kTableSize; ++i) {
        int b = !highlight || i == place ? 255 : 100;
        media::SetBrightness(b, b, b);
        media::DrawImage(180, float(140 + 35 * i), im.label[i]);
        im.Number(TableEntryAt(i).score, 280, float(140 + 35 * i));
    }
    media::SetBrightness(255, 255, 255);
}

// Plays entry `i`'s replay in the game scene and ends the playback after it.
void WatchEntry(int i, bool demo) {
    const TableEntry e = TableEntryAt(i);
    LoadReplay(ReplayPath(e.name), e.events);
    engine::ViewerNextOtherData(!demo && ReadReplayRecord(ReplayPath(e.name)) == RecordState::kOtherData);
    engine::LoadPlaybackBanner(demo);
    game::PlayReplay({}, true);
    engine::ReleasePlaybackBanner();
    EndPlayback();
}

// V, where the layout prints it or at its place, like Z and X; or the pad's
// button for the screens' letter keys.
bool VideoKeyPressed() {
    static const int v_place = media::RawKeyFromName("V");
    const int key = media::TakeRawKeyPress();
    return (key != 0 && (key == v_place || media::RawKeyLabel(key) == "V")) || PadPressed(kPadMore);
}

// The hint line: the keys, or the video being saved with its bar, or how
// the last one went.
void VideoHint(const ScoreImages& im, const ReplayVideo& video) {
    using State = ReplayVideo::State;
    switch (video.state()) {
        case State::kIdle:
            media::DrawImage(71, 400, im.help);
            if (media::PadConnected()) media::DrawImage(0, 428, im.pad_hint);
            return;
        case State::kChoosing: return;  // the panel has its own hint
        case State::kSaved: media::DrawImage(71, 400, im.video[1]); return;
        case State::kFailed: media::DrawImage(71, 400, im.video[2]); return;
        case State::kRunning: break;
    }
    media::DrawImage(71, 400, im.video[0]);
    constexpr int kLeft = 120, kRight = 520, kTop = 432, kBottom = 440;
    media::DrawBox(kLeft, kTop, kRight, kBottom, media::Rgb(40, 48, 80));
    const int filled = kLeft + int(video.Fraction() * (kRight - kLeft));
    media::DrawBox(kLeft, kTop, filled, kBottom, media::Rgb(170, 200, 255));
}

}  // namespace

void ResultsScreen(int place, int32_t score) {
    engine::SceneScope scene("results");
    engine::FadeOutMusic();
    ScoreImages im;
    im.Load();
    engine::ExitHook hook([&] { im.Release(); });
    for (;;) {
        if (engine::FrameStep()) break;
        Backdrop();
        if (Pressed(kZ)) {
            engine::PlayOk();
            break;
        }
        media::DrawImage(132.5f, 50, im.title);
        if (place >= 0 && place < kTableSize) media::DrawImage(130.5f, 380, im.banner[place]);
        Rows(im, true, place);
        media::DrawImage(180, 330, im.current);
        im.Number(score, 280, 330);
    }
    im.Release();
}

void ReplayScreen() {
    engine::SceneScope scene("replays");
    ScoreImages im;
    im.Load();
    engine::ExitHook hook([&] { im.Release(); });
    MenuCursor menu{0, kTableSize};
    ReplayVideo video;  // stopped, when still running, as the screen is left
    // The second page, every replay: Right opens it, Left comes back.
    ReplayList list;
    bool listing = false;
    engine::ExitHook list_hook([&] { list.Close(); });
    media::TakeRawKeyPress();  // a key pressed before this screen is not its V
    for (;;) {
        if (engine::FrameStep()) break;
        Backdrop();
        video.Poll();
        const bool saving = video.state() == ReplayVideo::State::kRunning;
        if (listing) {
            const ReplayList::Result r = list.Update();
            if (r == ReplayList::kLeave) break;
            if (r == ReplayList::kStay) {
                list.Draw();
                continue;
            }
            list.Close();
            listing = false;
        } else if (Pressed(kRight) && !saving && video.state() != ReplayVideo::State::kChoosing) {
            engine::PlaySelect();
            media::TakeRawKeyPress();
            list.Open();
            listing = true;
            list.Draw();
            continue;
        }
        const bool v = VideoKeyPressed();
        if (video.state() == ReplayVideo::State::kChoosing) {
            // The video's panel takes the keys until it starts or is closed.
            video.RunPanel(v);
            if (video.state() == ReplayVideo::State::kRunning) engine::PlayOk();
        } else {
            if (v && !saving && TableEntryAt(menu.index).name[0]) {
                video.Dismiss();
                video.Choose(TableEntryAt(menu.index).name);
            }
            int r = video.state() == ReplayVideo::State::kChoosing ? kMenuNothing : RunMenuCursor(menu);
            if (r != kMenuNothing) video.Dismiss();
            // X stops a video being saved; otherwise it leaves.
            if (r == kMenuCancel && saving)
                video.Cancel();
            else if (r == kMenuCancel)
                break;
            if (r == kMenuConfirm && TableEntryAt(menu.index).name[0]) {
                WatchEntry(menu.index, false);
                engine::FadeOutMusic();
            }
        }
        media::DrawImage(132.5f, 50, im.title);
        VideoHint(im, video);
        if (video.state() == ReplayVideo::State::kChoosing) {
            video.Draw();
            continue;
        }
        media::DrawImage(160, float(140 + 35 * menu.index), im.cursor);
        Rows(im, false, 0);
        const TableEntry selected = TableEntryAt(menu.index);
        const char* name = selected.name;
        for (int j = 0; j < 19; ++j)
            if (name[j] >= '0' && name[j] <= '9') media::DrawImage(float(130 + 20 * j), 350, im.digit[name[j] - '0']);
        video.Draw();
    }
    list.Close();
    im.Release();
}

void DemoReplay() {
    if (!TableEntryAt(0).name[0]) return;
    WatchEntry(0, true);
}

}  // namespace menus
