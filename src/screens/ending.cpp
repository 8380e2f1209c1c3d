// The ending: the picture fades in, the staff-roll tune starts, the roll
// scrolls up over the picture, the picture fades out and the screen stays
// black until the tune ends. Timing from "data/res/roll/roll.txt": hold
// frames, roll frames, and roll rows (the roll travels 20 * rows + 500 pixels).
#include "app/automation.h"
#include "app/frame_step.h"
#include "app/music.h"
#include "media/media.h"
#include "screens/screens.h"
#include "stage/stage_script.h"

namespace screens {

RollTiming ReadRollTiming() {
    RollTiming r;
    int file = media::FileOpen("data/res/roll/roll.txt");
    if (!file) return r;  // every value 0
    int32_t* values[3] = {&r.hold, &r.duration, &r.rows};
    char tok[32];
    for (int32_t* v : values) {
        stage::ReadToken(file, tok, sizeof tok);
        *v = stage::ParseInt(tok);  // a missing token reads as 0
    }
    media::FileClose(file);
    return r;
}

float RollOffset(const RollTiming& r, int32_t j) {
    double travel = 20.0 * r.rows + 500.0;
    return float(travel / r.duration * j);
}

void Ending() {
    app::SceneScope scene("ending");
    media::SetColorKey(255, 0, 255);
    int picture = media::LoadImage("data/res/game/ed.jpg");
    int roll = media::LoadImage("data/res/roll/roll.png");
    int part1 = media::SubImage(0, 0, 256, 1000, roll);
    int part2 = media::SubImage(256, 0, 256, 1000, roll);
    media::SetSoundMode(media::SoundMode::kStream);
    int tune = media::LoadSound("data/res/roll/roll.ogg", 1);
    media::SetSoundMode(media::SoundMode::kMemory);
    const RollTiming timing = ReadRollTiming();
    app::FadeOutMusic();
    auto draw = [&](int image, float x, float y, int tint) {
        media::SetBrightness(tint, tint, tint);
        media::SetBlend(media::kBlendAlpha, 255);
        media::DrawImage(x, y, image);
    };
    auto run = [&] {
        for (int i = 0; i < 66; ++i) {
            if (app::FrameStep()) return;
            draw(picture, 0, 0, i * 255 / 66);
        }
        media::PlaySound(tune, false);
        for (int32_t i = 0; i < timing.hold; ++i) {
            if (app::FrameStep()) return;
            draw(picture, 0, 0, 255);
        }
        for (int32_t j = 0; j < timing.duration; ++j) {
            if (app::FrameStep()) return;
            float s = RollOffset(timing, j);
            draw(picture, 0, 0, 255);
            draw(part1, 192, 480.0f - s, 255);
            draw(part2, 192, 1480.0f - s, 255);
        }
        for (int j = 0; j < 66; ++j) {
            if (app::FrameStep()) return;
            draw(picture, 0, 0, 255 - j * 255 / 66);
        }
        while (media::IsSoundPlaying(tune)) {
            if (app::FrameStep()) return;
            media::SetBrightness(0, 0, 0);
            media::SetBlend(media::kBlendAlpha, 255);
            media::DrawBox(0, 0, 640, 480, 0);
        }
    };
    run();
    media::SetBrightness(255, 255, 255);
    for (int h : {picture, roll, part1, part2}) media::DeleteImage(h);
    media::StopSound(tune);
    media::DeleteSound(tune);
}

}  // namespace screens
