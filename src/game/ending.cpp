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

void Ending() {
    engine::SceneScope scene("ending");
    media::SetColorKey(255, 0, 255);
    int picture = media::LoadImage("data/res/game/ed.jpg");
    int roll = core::LoadSheet(core::sheets::kRoll);
    int part1 = core::Cut(core::sheets::kRollPart.At(0, core::sheets::kRollPart.w, 0), roll);
    int part2 = core::Cut(core::sheets::kRollPart.At(1, core::sheets::kRollPart.w, 0), roll);
    int tune = core::sounds::Load(core::sounds::kRollTune);
    media::SetSoundGroup(tune, media::SoundGroup::kMusic);  // the player's music volume
    const RollTiming timing = ReadRollTiming();
    engine::FadeOutMusic();
    auto draw = [&](int image, float x, float y, int tint) {
        media::SetBrightness(tint, tint, tint);
        media::SetBlend(media::kBlendAlpha, 255);
        media::DrawImage(x, y, image);
    };
    auto run = [&] {
        // The picture comes up while the stage music fades out, and goes down
        // as slowly at the end.
        constexpr int kFade = engine::kMusicFadeFrames;
        for (int i = 0; i < kFade; ++i) {
            if (engine::FrameStep()) return;
            draw(picture, 0, 0, i * 255 / kFade);
        }
        media::PlaySound(tune, false);
        for (int32_t i = 0; i < timing.hold; ++i) {
            if (engine::FrameStep()) return;
            draw(picture, 0, 0, 255);
        }
        for (int32_t j = 0; j < timing.duration; ++j) {
            if (engine::FrameStep()) return;
            float s = RollOffset(timing, j);
            draw(picture, 0, 0, 255);
            draw(part1, 192, float(media::kScreenH) - s, 255);
            draw(part2, 192, 1480.0f - s, 255);
        }
        for (int j = 0; j < kFade; ++j) {
            if (engine::FrameStep()) return;
            draw(picture, 0, 0, 255 - j * 255 / kFade);
        }
        // Black until the tune has played out, counted in the game's frames:
        // the tune's own progress runs on through a pause menu and with the
        // sound device's clock, and a replay must end on the frame its game did.
        const int64_t tune_frames = (media::SoundLengthMs(tune) + engine::kFramePeriodMs - 1) / engine::kFramePeriodMs;
        for (int64_t played = int64_t(timing.hold) + timing.duration + 66; played < tune_frames; ++played) {
            if (engine::FrameStep()) return;
            media::SetBrightness(0, 0, 0);
            media::SetBlend(media::kBlendAlpha, 255);
            media::DrawBox(0, 0, media::kScreenW, media::kScreenH, 0);
        }
    };
    auto release = [&] {
        for (int* h : {&picture, &roll, &part1, &part2}) {
            media::DeleteImage(*h);
            *h = media::kNone;
        }
        media::StopSound(tune);
        media::DeleteSound(tune);
        tune = media::kNone;
    };
    engine::ExitHook hook(release);
    run();
    media::SetBrightness(255, 255, 255);
    release();
}

}  // namespace game
