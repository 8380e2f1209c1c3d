// The ending: the picture fades in, the staff-roll tune starts, the roll
// scrolls up over the picture, the picture fades out and the screen stays
// black until the tune ends. Timing from "data/res/roll/roll.txt": hold
// frames, roll frames, and roll rows (the roll travels 20 * rows + 500 pixels).
#include "core/core.h"
#include "core/pictures.h"
#include "core/sounds.h"
#include "engine/engine.h"
#include "game/game.h"
#include "media/media.h"

namespace game {

RollTiming ReadRollTiming() {
    RollTiming r;
    int file = media::FileOpen("data/res/roll/roll.txt");
    if (!file) return r;  // every value 0
    int32_t* values[3] = {&r.hold, &r.duration, &r.rows};
    char tok[32];
    for (int32_t* v : values) {
        core::ReadToken(file, tok, sizeof tok);
        *v = core::ParseInt(tok);  // a missing token reads as 0
    }
    media::FileClose(file);
    return r;
}

float RollOffset(const RollTiming& r, int32_t j) {
    double travel = 20.0 * r.rows + 500.0;
    return float(travel / r.duration * j);
}

namespace {

// The picture comes up while the stage music fades out, and goes down as
// slowly at the end.
constexpr int kPictureFadeFrames = engine::kMusicFadeFrames;

struct EndingAssets {
    int picture = media::kNone, roll = media::kNone, part1 = media::kNone, part2 = media::kNone;
    int tune = media::kNone;

    void Load() {
        media::SetColorKey(255, 0, 255);
        picture = core::LoadSheet(core::sheets::kEndingPicture);
        roll = core::LoadSheet(core::sheets::kRoll);
        part1 = core::Cut(core::sheets::kRollPart.At(0, core::sheets::kRollPart.w, 0), roll);
        part2 = core::Cut(core::sheets::kRollPart.At(1, core::sheets::kRollPart.w, 0), roll);
        tune = core::sounds::Load(core::sounds::kRollTune);
        media::SetSoundGroup(tune, media::SoundGroup::kMusic);  // the player's music volume
    }
    void Release() {
        for (int* h : {&picture, &roll, &part1, &part2}) {
            media::DeleteImage(*h);
            *h = media::kNone;
        }
        media::StopSound(tune);
        media::DeleteSound(tune);
        tune = media::kNone;
    }
};

void Draw(int image, float x, float y, int tint) {
    media::SetBrightness(tint, tint, tint);
    media::SetBlend(media::kBlendAlpha, 255);
    media::DrawImage(x, y, image);
}

// Each step below plays its frames and returns true when the scene must leave.

bool FadeIn(int picture) {
    for (int i = 0; i < kPictureFadeFrames; ++i) {
        if (engine::FrameStep()) return true;
        Draw(picture, 0, 0, i * 255 / kPictureFadeFrames);
    }
    return false;
}

bool Hold(int picture, int32_t frames) {
    for (int32_t i = 0; i < frames; ++i) {
        if (engine::FrameStep()) return true;
        Draw(picture, 0, 0, 255);
    }
    return false;
}

// The roll's two columns scroll up one after the other, centred.
bool Roll(const EndingAssets& a, const RollTiming& timing) {
    const float x = float(media::kScreenW - core::sheets::kRollPart.w) / 2;
    const float second = float(media::kScreenH + core::sheets::kRollPart.h);
    for (int32_t j = 0; j < timing.duration; ++j) {
        if (engine::FrameStep()) return true;
        float s = RollOffset(timing, j);
        Draw(a.picture, 0, 0, 255);
        Draw(a.part1, x, float(media::kScreenH) - s, 255);
        Draw(a.part2, x, second - s, 255);
    }
    return false;
}

bool FadeOut(int picture) {
    for (int j = 0; j < kPictureFadeFrames; ++j) {
        if (engine::FrameStep()) return true;
        Draw(picture, 0, 0, 255 - j * 255 / kPictureFadeFrames);
    }
    return false;
}

// Black until the tune has played out, counted in the game's frames: the
// tune's own progress runs on through a pause menu and with the sound
// device's clock, and a replay must end on the frame its game did.
void BlackUntilTheTuneEnds(int tune, const RollTiming& timing) {
    const int64_t tune_frames = (media::SoundLengthMs(tune) + engine::kFramePeriodMs - 1) / engine::kFramePeriodMs;
    for (int64_t played = int64_t(timing.hold) + timing.duration + kPictureFadeFrames; played < tune_frames; ++played) {
        if (engine::FrameStep()) return;
        media::SetBrightness(0, 0, 0);
        media::SetBlend(media::kBlendAlpha, 255);
        media::DrawBox(0, 0, media::kScreenW, media::kScreenH, 0);
    }
}

}  // namespace

void Ending() {
    engine::SceneScope scene("ending");
    EndingAssets a;
    a.Load();
    const RollTiming timing = ReadRollTiming();
    engine::FadeOutMusic();
    engine::ExitHook hook([&a] { a.Release(); });
    if (!FadeIn(a.picture)) {
        media::PlaySound(a.tune, false);
        if (!Hold(a.picture, timing.hold) && !Roll(a, timing) && !FadeOut(a.picture))
            BlackUntilTheTuneEnds(a.tune, timing);
    }
    media::SetBrightness(255, 255, 255);
    a.Release();
}

}  // namespace game
