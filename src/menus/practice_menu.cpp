// The practice screen: a stage to play alone (the third with the Moon
// Warden), the speed to play it at and whether it starts again by itself when
// a light is lost; and after each run, whether to keep it as a replay.
#include <algorithm>

#include "core/core.h"
#include "core/pictures.h"
#include "core/sounds.h"
#include "engine/engine.h"
#include "game/game.h"
#include "media/media.h"
#include "menus/menus.h"
#include "records/records.h"

namespace menus {

namespace {

using namespace core::sheets;

enum Row { kStage1, kStage2, kStage3, kSpeed, kRetry, kBack, kRowCount };
static_assert(kRowCount == kPracticeRows, "a label in the picture for every row");
// The values match the order of the words cut from the picture: Load gives word[w] the strip w
// lines down. Reordering one without the other shows the wrong word beside a setting.
enum Word { kFull, kThreeQuarters, kHalf, kOn, kOff, kWordCount };
static_assert(kWordCount == kPracticeWords, "a word in the picture for every value");

constexpr float kValueX = 400;
// How long the word on a kept (or failed) run stays before the screen goes.
constexpr int kToldFrames = 2000 / int(engine::kFramePeriodMs);

// Every handle the practice screens draw with. Release puts all of them back to their initial
// values, so one object can be loaded again, as PracticeScreen does around each run.
struct PracticeImages {
    int back = media::kNone, sheet = media::kNone, heading = media::kNone;
    int label[kRowCount] = {}, word[kWordCount] = {}, line[kPracticeLineCount] = {};
    void Load() {
        media::SetColorKey(255, 0, 255);
        back = core::LoadSheet(kSettingsBack);
        sheet = core::LoadSheet(kPractice);
        heading = core::Cut(kPracticeHeading, sheet);
        for (int r = 0; r < kRowCount; ++r) label[r] = core::Cut(kPracticeLabel.At(r, 0, kPracticeLine), sheet);
        for (int w = 0; w < kWordCount; ++w) word[w] = core::Cut(kPracticeWord.At(w, 0, kPracticeLine), sheet);
        for (int k = 0; k < kPracticeLineCount; ++k) line[k] = core::Cut(kPracticeHint.At(k, 0, kPracticeLine), sheet);
    }
    void Release() {
        for (int* h : {&back, &heading}) media::DeleteImage(*h);
        for (int h : label) media::DeleteImage(h);
        for (int h : word) media::DeleteImage(h);
        for (int h : line) media::DeleteImage(h);
        media::DeleteImage(sheet);
        *this = PracticeImages{};
    }
    void Backdrop() const {
        media::SetBrightness(255, 255, 255);
        media::SetBlend(media::kBlendAlpha, 255);
        media::DrawImage(0, 0, back);
        media::DrawImage(40, 18, heading);
    }
    // The keys' hint line, and above it the pad's while a pad is connected.
    void Hints(int keys, int pad) const {
        media::SetBrightness(255, 255, 255);
        if (media::PadConnected()) media::DrawImage(0, 412, line[pad]);
        media::DrawImage(0, 440, line[keys]);
    }
};

// Rows stand 34 pixels apart from 110, with 12 more before the way back: kSpeed (3) is at 110 +
// 102 = 212, kBack (5) at 110 + 170 + 12 = 292.
float RowY(int r) { return float(110 + 34 * r + (r == kBack ? 12 : 0)); }

// Any value but 2 or 3 reads as full speed, so the word index stays valid whatever the settings
// hold.
int SpeedWord(int quarters) { return quarters == 2 ? kHalf : quarters == 3 ? kThreeQuarters : kFull; }

void Draw(const PracticeImages& im, int row) {
    im.Backdrop();
    const records::Settings& s = records::g_settings.settings;
    // The chosen row's bar reaches 3 pixels above and below its line of text: for kSpeed it starts
    // at 209. It is drawn before the labels so that they lie on top of it.
    const int y0 = int(RowY(row)) - 3, y1 = int(RowY(row)) + kPracticeLine + 3;
    media::DrawBox(30, y0, 610, y1, media::Rgb(4, 6, 20));
    media::DrawLine(30, y0, 609, y0, media::Rgb(127, 232, 255));
    media::DrawLine(30, y1 - 1, 609, y1 - 1, media::Rgb(127, 232, 255));
    for (int r = 0; r < kRowCount; ++r) {
        const int b = r == row ? 255 : 200;
        media::SetBrightness(b, b, b);
        media::DrawImage(40, RowY(r), im.label[r]);
    }
    media::SetBrightness(255, 255, 255);
    media::DrawImage(kValueX, RowY(kSpeed), im.word[SpeedWord(s.practice_quarters)]);
    media::DrawImage(kValueX, RowY(kRetry), im.word[s.practice_retry ? kOn : kOff]);
    im.Hints(kPracticeHintKeys, kPracticeHintPad);
}

// Left and Right on a setting's row: the speed through full, 3/4 and 1/2,
// the retry on and off.
void Change(int row, int step) {
    // Right lowers the speed: a step of 1 takes 4 quarters to 3, then 2, where the clamp holds it;
    // Left goes back up to 4. The retry flips whichever way the step points.
    records::Settings& s = records::g_settings.settings;
    if (row == kSpeed) s.practice_quarters = std::clamp(s.practice_quarters - step, 2, 4);
    if (row == kRetry) s.practice_retry = !s.practice_retry;
    engine::PlaySelect();
}

}  // namespace

// One loop goes through three states: waiting for the keys to be let go (armed false), the
// question, then the word on what happened (told holds that line's index, -1 until then). A leave
// request ends it from any of them.
void AskToKeepPractice(const records::PracticeRecord& record) {
    engine::SceneScope scene("practice_over");
    PracticeImages im;
    im.Load();
    engine::ExitHook hook([&] { im.Release(); });
    int told = -1, told_frames = 0;
    // A Z or X still held from the game is not the answer.
    bool armed = false;
    for (;;) {
        if (engine::FrameStep()) break;
        im.Backdrop();
        media::DrawImage(0, 200, im.line[kPracticeOver]);
        if (told >= 0) {
            media::DrawImage(0, 240, im.line[told]);
            // The count starts with the first frame that shows the word; Z or X cuts the wait
            // short.
            if (++told_frames >= kToldFrames || records::Pressed(records::kZ) || records::Pressed(records::kX)) break;
            continue;
        }
        im.Hints(kPracticeKeepKeys, kPracticeKeepPad);
        if (!armed) {
            // Both keys must be up in the same frame. That frame goes no further, so an answer is
            // read from the next one at the earliest.
            armed = !records::Held(records::kZ) && !records::Held(records::kX);
            continue;
        }
        if (records::Pressed(records::kZ)) {
            std::string path;
            const bool kept = records::KeepPracticeRun(record, &path);
            kept ? engine::PlayOk() : engine::PlayCancel();
            // Kept or failed, told is now 0 or more and the question does not come back, so the
            // run is offered for keeping a single time.
            told = kept ? kPracticeKept : kPracticeNotKept;
        } else if (records::Pressed(records::kX)) {
            engine::PlayCancel();
            break;
        }
    }
    // Every way out of the loop passes here, so a recording still going after X or a leave request
    // is dropped instead of running on.
    if (records::g_input.recording) records::DiscardRecording();
    im.Release();
}

// Changes go straight into records::g_settings; they are written out before a run, on leaving, and
// by the exit hook. The chosen row lives outside the loop, so it is still selected after a run.
void PracticeScreen() {
    engine::SceneScope scene("practice");
    PracticeImages im;
    im.Load();
    // The hook holds im by reference, so it releases whatever is loaded when it runs, not what was
    // loaded when it was made.
    engine::ExitHook hook([&] {
        records::SaveSettings();
        im.Release();
    });
    engine::PlayMusic(core::sounds::kTitleMusic);
    int row = kStage1;
    for (;;) {
        if (engine::FrameStep()) break;
        using records::Pressed;
        if (Pressed(records::kUp) || Pressed(records::kDown)) {
            engine::PlaySelect();
            // Up adds kRowCount - 1 instead of subtracting 1, which keeps the remainder from going
            // negative: from row 0, (0 + 5) % 6 = 5. With both pressed, Up wins.
            row = (row + (Pressed(records::kUp) ? kRowCount - 1 : 1)) % kRowCount;
        }
        const int step = Pressed(records::kRight) ? 1 : Pressed(records::kLeft) ? -1 : 0;
        // Z on a setting's row counts as a step of 1, the same as Right, so on the speed row it
        // stops at half and does not wrap round to full.
        if ((row == kSpeed || row == kRetry) && (step || Pressed(records::kZ))) Change(row, step ? step : 1);
        if (Pressed(records::kX) || (row == kBack && Pressed(records::kZ))) {
            engine::PlayCancel();
            break;
        }
        // Relies on the three stages being the first rows of the enum. The pictures are let go for
        // the length of the run and loaded again after it; the continue skips drawing until the
        // next frame has begun.
        if (row <= kStage3 && Pressed(records::kZ)) {
            engine::PlayOk();
            records::SaveSettings();
            engine::FadeOutMusic();
            im.Release();
            // Stages are passed as 0 to 2. The callback ignores the outcome it is given, so it
            // asks about keeping the run however the run ended.
            game::StagePractice(row - kStage1,
                                [](const records::PracticeRecord& r, game::GameOutcome) { AskToKeepPractice(r); });
            im.Load();
            engine::PlayMusic(core::sounds::kTitleMusic);
            continue;
        }
        Draw(im, row);
    }
    records::SaveSettings();
    im.Release();
}

}  // namespace menus
