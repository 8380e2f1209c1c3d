// The configuration screen: asks for the pad button that acts as Z, then the
// one for X, and saves both. It reads the pad and the keyboard directly, so a
// button counts while it is held; the keyboard X key cancels. S, as its hint
// line says (the key labelled S), or Right on the pad opens the settings
// screen and comes back to the same question.
#include "core/core.h"
#include "core/pictures.h"
#include "engine/engine.h"
#include "media/media.h"
#include "menus/menus.h"
#include "records/records.h"

namespace menus {

namespace {

constexpr uint32_t kPadButtons = 0xFFF0u;  // bits 4 ... 15: buttons 1 to 12

struct ConfigImages {
    int back = -1, sheet = -1, heading = -1, line[4] = {-1, -1, -1, -1};
    int hint_sheet = -1, hint = -1, pad_sheet = -1, pad_hint = -1;
    bool offer_settings = true;  // asked from the settings screen: no way to it
    void Load() {
        media::SetColorKey(255, 0, 255);
        back = core::LoadSheet(core::sheets::kConfigBack);
        sheet = core::LoadSheet(core::sheets::kConfig);
        heading = core::Cut(core::sheets::kConfigHeading, sheet);
        for (int k = 0; k < 4; ++k) line[k] = core::Cut(core::sheets::kConfigLine.At(k, 0, 25), sheet);
        hint_sheet = core::LoadSheet(core::sheets::kSettings);
        hint = core::Cut(core::sheets::kConfigHint, hint_sheet);
        pad_sheet = core::LoadSheet(core::sheets::kPractice);
        pad_hint = core::Cut(
            core::sheets::kPracticeHint.At(core::sheets::kPadHintConfig, 0, core::sheets::kPracticeLine), pad_sheet);
    }
    void Release() {
        for (int h : {back, sheet, heading, line[0], line[1], line[2], line[3], hint, hint_sheet, pad_hint, pad_sheet})
            media::DeleteImage(h);
        const bool offer = offer_settings;
        *this = ConfigImages{};
        offer_settings = offer;
    }
    void Common() const {
        media::SetBrightness(255, 255, 255);
        media::SetBlend(media::kBlendAlpha, 255);
        media::DrawImage(0, 0, back);
        media::DrawImage(204, 40, heading);
        if (!offer_settings) return;
        // While a pad is connected, its way to the settings is named too.
        if (media::PadConnected()) media::DrawImage(0, 414, pad_hint);
        media::DrawImage(0, 440, hint);
    }
};

enum class Phase { kDone, kLeave, kCancel };

// S (the key the layout prints it on), or Right on the pad (its buttons are
// this screen's answers): the settings screen, then this screen again as it
// was.
constexpr int kPadRight = 2;
void OfferSettings(const ConfigImages& im) {
    if (!im.offer_settings) return;
    const bool s = media::TakeRawKeyPress() == media::RawKeyOfLetter('S');
    if (!s && !records::PadPressed(kPadRight)) return;
    menus::SettingsScreen();
    // The X that left it is not this screen's cancel.
    while (media::KeyHeld(media::kKeyX) && !engine::FrameStep()) {}
}

// Waits until no pad button and no keyboard X is held.
Phase WaitForRelease(const ConfigImages& im) {
    for (;;) {
        if (engine::FrameStep()) return Phase::kLeave;
        OfferSettings(im);
        im.Common();
        if (!(media::JoypadState() & kPadButtons) && !media::KeyHeld(media::kKeyX)) return Phase::kDone;
    }
}

// Asks with question line `question`; the highest button pressed wins.
Phase Ask(const ConfigImages& im, int question, int32_t* bit) {
    for (;;) {
        if (engine::FrameStep()) return Phase::kLeave;
        OfferSettings(im);
        im.Common();
        media::DrawImage(74.5f, 128, im.line[question]);
        media::DrawImage(74.5f, 156, im.line[2]);
        media::DrawImage(74.5f, 214, im.line[3]);
        if (media::KeyHeld(media::kKeyX)) {
            engine::PlayCancel();
            return Phase::kCancel;
        }
        uint32_t pad = media::JoypadState();
        bool any = false;
        for (int b = 4; b <= 15; ++b)
            if (pad & (1u << b)) {
                *bit = b;
                engine::PlayOk();
                any = true;
            }
        if (any) return Phase::kDone;
    }
}

}  // namespace

namespace {

void Questions(bool offer_settings) {
    ConfigImages im;
    im.offer_settings = offer_settings;
    im.Load();
    engine::ExitHook hook([&] { im.Release(); });
    int32_t z = 4, x = 5;  // the defaults, not the configuration in force
    Phase p = WaitForRelease(im);
    if (p == Phase::kDone) p = Ask(im, 0, &z);
    if (p == Phase::kDone) p = WaitForRelease(im);
    if (p == Phase::kDone) p = Ask(im, 1, &x);
    // Left through a leave request, the working values are saved as they stand.
    if (p != Phase::kCancel) records::SaveConfig(z, x);
    im.Release();
}

}  // namespace

void ConfigScreen() {
    engine::SceneScope scene("config");
    Questions(true);
}

void AskPadButtons() {
    engine::SceneScope scene("config");
    Questions(false);
}

}  // namespace menus
