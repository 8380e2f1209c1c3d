// The settings screen, opened from the configuration screen: the player's
// music and effect volumes, keys, full screen at start, scaling and the pause
// on focus loss. Up and Down choose a row, Left and Right change its value, Z
// on a key's row asks for the new key, X (or Back) saves and leaves.
#include <string>
#include <vector>

#include "core/core.h"
#include "engine/engine.h"
#include "media/media.h"
#include "menus/menus.h"
#include "menus/settings_sheet.h"
#include "records/records.h"

namespace menus {

namespace {

using namespace settings_sheet;

enum Row { kMusic, kEffects, kFirstKey, kLastKey = kFirstKey + 5, kStart, kScaling, kFocus, kBack };

constexpr int kAskFrames = 600;  // ten seconds without a key: the question is dropped

struct SettingsImages {
    int back = media::kNone, sheet = media::kNone, heading = media::kNone, ask = media::kNone,
        taken = media::kNone, hint = media::kNone;
    int label[kRows] = {}, word[kWordCount] = {}, glyph[96] = {};
    int Cut(const Piece& p) { return media::SubImage(p.x, p.y, p.w, p.h, sheet); }
    void Load() {
        media::SetColorKey(255, 0, 255);
        back = media::LoadImage("data/res/settings/back.jpg");
        sheet = media::LoadImage("data/res/settings/settings.png");
        heading = Cut(kHeading);
        ask = Cut(kAsk);
        taken = Cut(kTaken);
        hint = Cut(kHint);
        for (int r = 0; r < kRows; ++r) label[r] = Cut(Label(r));
        for (int w = 0; w < kWordCount; ++w) word[w] = Cut(WordPiece(w));
        for (int c = 0; c < 96; ++c) glyph[c] = Cut(Glyph(char(32 + c)));
    }
    void Release() {
        for (int* h : {&back, &heading, &ask, &taken, &hint}) media::DeleteImage(*h);
        for (int& h : label) media::DeleteImage(h);
        for (int& h : word) media::DeleteImage(h);
        for (int& h : glyph) media::DeleteImage(h);
        media::DeleteImage(sheet);
        *this = SettingsImages{};
    }
    // Text in the sheet's glyphs; the glyphs are as wide as they are apart.
    void Text(float x, float y, const std::string& s) const {
        for (char c : s) {
            media::DrawImage(x, y, glyph[(c < 32 ? '?' : c) - 32]);
            x += kGlyphW - 3;  // the cells leave room for the widest letters
        }
    }
};

// What a button's keys are called on the player's layout: "Z", "W / Z".
std::string KeyNames(int button) {
    std::string s;
    for (int key : media::ButtonKeys(records::kButtons[button].code))
        s += (s.empty() ? "" : " / ") + media::RawKeyLabel(key);
    return s.empty() ? "-" : s;
}

// Keys the game keeps for itself, and keys another button answers to.
bool Refused(int button, int key) {
    if (records::IsReservedKey(key)) return true;
    for (int b = 0; b < 6; ++b)
        if (b != button)
            for (int k : media::ButtonKeys(records::kButtons[b].code))
                if (k == key) return true;
    return false;
}

struct Screen {
    SettingsImages im;
    records::Settings& s = records::g_settings.settings;
    int row = kMusic;
    int asking = -1;     // the button whose key is asked for, or -1
    int ask_frames = 0;
    bool refused = false;
    bool told_not_saved = false;

    void Draw() const {
        media::SetBrightness(255, 255, 255);
        media::SetBlend(media::kBlendAlpha, 255);
        media::DrawImage(0, 0, im.back);
        media::DrawImage(40, 18, im.heading);
        media::SetBlend(media::kBlendAlpha, 90);
        media::DrawBox(30, RowY(row) - 2, 610, RowY(row) + kLine + 2, media::Rgb(127, 232, 255));
        media::SetBlend(media::kBlendAlpha, 255);
        for (int r = 0; r < kRows; ++r) {
            const float y = float(RowY(r));
            media::DrawImage(40, y, im.label[r]);
            if (r == kMusic || r == kEffects) {
                const int v = r == kMusic ? s.music_volume : s.effect_volume;
                for (int k = 0; k < 10; ++k)
                    media::DrawBox(330 + 14 * k, int(y) + 6, 340 + 14 * k, int(y) + 20,
                                   k < v ? media::Rgb(255, 211, 107) : media::Rgb(42, 47, 110));
                im.Text(480, y, std::to_string(v));
            } else if (r >= kFirstKey && r <= kLastKey) {
                if (asking == r - kFirstKey) continue;
                im.Text(330, y, KeyNames(r - kFirstKey));
                if (s.keys[r - kFirstKey].empty()) media::DrawImage(480, y, im.word[kOwnKeys]);
            } else if (r == kStart) {
                media::DrawImage(330, y, im.word[s.fullscreen ? kFullScreen : kWindowed]);
            } else if (r == kScaling) {
                media::DrawImage(330, y, im.word[s.whole_multiples ? kWhole : kFill]);
            } else if (r == kFocus) {
                media::DrawImage(470, y, im.word[s.pause_on_focus_loss ? kOn : kOff]);
            }
        }
        if (asking >= 0) {
            const float y = float(RowY(kFirstKey + asking));
            media::DrawImage(330, y, im.ask);
            if (refused) media::DrawImage(40, 400, im.taken);
        } else {
            const auto& notice = records::kSettingsNotices[int(records::g_settings.notice)];
            im.Text(40, 392, notice[0]);
            im.Text(40, 416, notice[1]);
        }
        media::DrawImage(0, 440, im.hint);
    }
    static int RowY(int r) { return 72 + 26 * r + (r == kBack ? 8 : 0); }

    void Volume(int* v, int step, bool music) {
        const int was = *v;
        *v = std::clamp(*v + step, 0, 10);
        if (*v == was) return;
        records::ApplySettings();
        // Heard at once: the title music for the music, a short effect for the effects.
        if (music)
            engine::PlayMusic("data/res/title/title.ogg");
        else
            engine::PlayOk();
    }

    void Ask() {
        const int key = media::TakeRawKeyPress();
        if (++ask_frames >= kAskFrames) {
            asking = -1;
            return;
        }
        if (!key) return;
        if (Refused(asking, key)) {
            engine::PlayCancel();
            refused = true;
            return;
        }
        s.keys[asking] = media::RawKeyName(key);
        records::ApplySettings();
        engine::PlayOk();
        asking = -1;
    }

    // One frame's choices; false to leave.
    bool Update() {
        using namespace records;
        if (asking >= 0) {
            Ask();
            return true;
        }
        if (Pressed(kUp) || Pressed(kDown)) {
            engine::PlaySelect();
            row = (row + (Pressed(kUp) ? kRows - 1 : 1)) % kRows;
        }
        const int step = Pressed(kRight) ? 1 : Pressed(kLeft) ? -1 : 0;
        const bool z = Pressed(kZ);
        if (Pressed(kX)) return false;
        if (row == kMusic && step) Volume(&s.music_volume, step, true);
        if (row == kEffects && step) Volume(&s.effect_volume, step, false);
        if (row >= kFirstKey && row <= kLastKey) {
            if (z) {
                engine::PlayOk();
                asking = row - kFirstKey;
                ask_frames = 0;
                refused = false;
                media::TakeRawKeyPress();  // the Z just pressed is not the answer
            } else if (step && !s.keys[row - kFirstKey].empty()) {
                engine::PlaySelect();  // back to the button's own keys
                s.keys[row - kFirstKey].clear();
                ApplySettings();
            }
        }
        if ((row == kStart || row == kScaling || row == kFocus) && (step || z)) {
            engine::PlaySelect();
            bool& flag = row == kStart ? s.fullscreen : row == kScaling ? s.whole_multiples : s.pause_on_focus_loss;
            flag = !flag;
            ApplySettings();
        }
        if (row == kBack && z) return false;
        return true;
    }
};

}  // namespace

void SettingsScreen() {
    engine::SceneScope scene("settings");
    Screen screen;
    screen.im.Load();
    engine::ExitHook hook([&] {
        records::SaveSettings();
        screen.im.Release();
    });
    for (;;) {
        if (engine::FrameStep()) break;
        const bool stay = screen.Update();
        screen.Draw();
        if (!stay) {
            engine::PlayCancel();
            // A save that fails is told on screen before the screen goes.
            if (!records::SaveSettings() && records::g_settings.notice == records::SettingsNotice::kNotSaved &&
                !screen.told_not_saved) {
                screen.told_not_saved = true;
                continue;
            }
            break;
        }
    }
    records::SaveSettings();
    screen.im.Release();
}

}  // namespace menus
