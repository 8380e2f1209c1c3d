// The logo: four pieces flash in turn against black, white and red in time
// with the jingle, then the last piece fades out. 115 frames, fixed in code.
#include "core/core.h"
#include "core/pictures.h"
#include "core/sounds.h"
#include "engine/engine.h"
#include "media/media.h"
#include "menus/menus.h"

namespace menus {

namespace {

enum Backdrop { kBlack, kWhite, kRed };
enum Look { kNoPiece, kPlain, kDark, kFading };

// piece is ignored when look is kNoPiece; such steps carry 0 there or the piece just shown, and
// only the backdrop is drawn.
struct LogoStep {
    int frames;
    Backdrop back;
    int piece;  // 0 ... 3
    Look look;
};

// Played top to bottom, one entry after another. The kDark steps all stand on white, where the
// piece shows as a black shape. The fading step's 33 frames must match the 33 in LogoScreen's
// alpha formula.
constexpr LogoStep kSteps[] = {
    {2, kBlack, 0, kNoPiece}, {5, kBlack, 0, kPlain},   {6, kWhite, 0, kDark},  {5, kWhite, 0, kNoPiece},
    {6, kWhite, 1, kDark},    {6, kRed, 1, kPlain},     {6, kRed, 0, kNoPiece}, {5, kRed, 2, kPlain},
    {6, kWhite, 2, kDark},    {6, kWhite, 0, kNoPiece}, {5, kWhite, 3, kDark},  {16, kBlack, 3, kPlain},
    {33, kBlack, 3, kFading}, {8, kBlack, 0, kNoPiece},
};

// Leaves the brightness at the backdrop's own colour, so whatever is drawn next must set its own
// first.
void FillBackdrop(Backdrop b) {
    int r = 0, g = 0, bl = 0;
    if (b == kWhite) r = g = bl = 255;
    if (b == kRed) {
        r = 255;
        g = 100;
        bl = 100;
    }
    media::SetBrightness(r, g, bl);
    media::SetBlend(media::BlendMode(), 255);
    media::DrawBox(0, 0, media::kScreenW, media::kScreenH, media::Rgb(r, g, bl));
}

}  // namespace

void LogoScreen() {
    engine::SceneScope scene("logo");
    media::SetColorKey(255, 0, 255);
    using namespace core::sheets;
    int sheet = core::LoadSheet(kLogo);
    int pieces[4] = {core::Cut(kLogoPiece.At(0, 0, 64), sheet), core::Cut(kLogoPiece.At(1, 0, 64), sheet),
                     core::Cut(kLogoPiece.At(2, 0, 64), sheet), core::Cut(kLogoLast, sheet)};
    int jingle = core::sounds::Load(core::sounds::kJingle);
    media::SetSoundGroup(jingle, media::SoundGroup::kMusic);  // the player's music volume
    media::PlaySound(jingle, false);
    // Runs from the exit hook or at the normal end. Handles are set to kNone once freed, so a
    // second run does not pass on a stale one.
    auto release = [&] {
        media::DeleteImage(sheet);
        for (int& piece : pieces) {
            media::DeleteImage(piece);
            piece = media::kNone;
        }
        sheet = media::kNone;
        media::StopSound(jingle);
        media::DeleteSound(jingle);
        jingle = media::kNone;
    };
    engine::ExitHook hook(release);
    bool leaving = false;
    for (const LogoStep& step : kSteps) {
        for (int w = 0; w < step.frames && !leaving; ++w) {
            // The break leaves only this step; the check of leaving after the inner loop ends the
            // whole sequence.
            if (engine::FrameStep()) {
                leaving = true;
                break;
            }
            FillBackdrop(step.back);
            if (step.look == kNoPiece) continue;
            int tint = step.look == kDark ? 0 : 255;
            // Falls from 255 at w = 0 through 132 at w = 16 to 8 at w = 32. A fading step longer
            // than 34 frames would make it negative.
            int alpha = step.look == kFading ? 255 - w * 255 / 33 : 255;
            media::SetBrightness(tint, tint, tint);
            media::SetBlend(media::BlendMode(), alpha);
            media::DrawImage(64, step.piece == 3 ? 176 : 208, pieces[step.piece]);
        }
        if (leaving) break;
    }
    // The last step leaves brightness at 0, which would otherwise carry over into the next
    // drawing.
    media::SetBrightness(255, 255, 255);
    media::SetBlend(media::BlendMode(), 255);
    release();
}

}  // namespace menus
