// The settings screen, opened from the configuration screen: the player's
// music and effect volumes, keys, full screen at start, scaling and the pause
// on focus loss. Up and Down choose a row, Left and Right change its value, Z
// on a key's row asks for the new key, X (or Back) saves and leaves. X or
// Escape at the question keeps the old key.
#include <algorithm>
#include <string>
#include <vector>

#include "core/core.h"
#include "core/pictures.h"
#include "core/sounds.h"
#include "engine/engine.h"
#include "media/media.h"
#include "menus/key_names.h"
#include "menus/menus.h"
#include "records/records.h"

namespace menus {

namespace {

using namespace core::sheets;

enum Row { kMusic, kEffects, kFirstKey, kLastKey = kFirstKey + 5, kStart, kScaling, kFocus, kBack, kRowCount };
static_assert(kRowCount == kSettingsRows, "a label in the picture for every row");
enum Word { kFullScreen, kWindowed, kFill, kWhole, kOn, kOff, kDefaultKeys, kWordCount };
static_assert(kWordCount == kSettingsWords, "a word in the picture for every value");

// Ten seconds without a key: the question is dropped, the key kept.
constexpr int kAskFrames = 10000 / int(engine::kFramePeriodMs);
// Every row's value starts here, clear of the longest label; a word piece's
// lettering starts 4 pixels into it.
constexpr float kValueX = 360, kWordX = kValueX - 4;

struct SettingsImages {
    int back = media::kNone, sheet = media::kNone, heading = media::kNone, ask = media::kNone, taken = media::kNone,
        hint = media::kNone, ask_hint = media::kNone;
    int label[kRowCount] = {}, word[kWordCount] = {}, glyph[kKeyGlyphCount] = {};
    void Load() {
        media::SetColorKey(255, 0, 255);
        back = core::LoadSheet(kSettingsBack);
        sheet = core::LoadSheet(kSettings);
        heading = core::Cut(kSettingsHeading, sheet);
        ask = core::Cut(kSettingsAsk, sheet);
        taken = core::Cut(kSettingsTaken, sheet);
        hint = core::Cut(kSettingsHint, sheet);
        ask_hint = core::Cut(kSettingsAskHint, sheet);
        for (int r = 0; r < kRowCount; ++r) label[r] = core::Cut(kSettingsLabel.At(r, 0, kSettingsLine), sheet);
        for (int w = 0; w < kWordCount; ++w) word[w] = core::Cut(kSettingsWord.At(w, 0, kSettingsLine), sheet);
        for (int g = 0; g < kKeyGlyphCount; ++g) glyph[g] = core::Cut(KeyGlyph(g), sheet);
    }
    void Release() {
        for (int* h : {&back, &heading, &ask, &taken, &hint, &ask_hint}) media::DeleteImage(*h);
        for (int& h : label) media::DeleteImage(h);
        for (int& h : word) media::DeleteImage(h);
        for (int& h : glyph) media::DeleteImage(h);
        media::DeleteImage(sheet);
        *this = SettingsImages{};
    }
    // Glyphs set from x on, each at its own advance; where the pen ends.
    float Text(float x, float y, const std::vector<int>& glyphs) const {
        for (int g : glyphs) {
            media::DrawImage(x - kKeyGlyphOriginX, y, glyph[g]);
            x += kKeyGlyphAdvance[g];
        }
        return x;
    }
};

// What a button's keys are called on the player's layout: "Z", "W / Z".
std::vector<int> KeyNames(int button) {
    std::vector<int> glyphs;
    for (int key : media::ButtonKeys(records::kButtons[button].code)) {
        if (!glyphs.empty())
            for (int g : NameGlyphs(" / ")) glyphs.push_back(g);
        for (int g : KeyNameGlyphs(key)) glyphs.push_back(g);
    }
    return glyphs.empty() ? NameGlyphs("-") : glyphs;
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

// At the question: X (any of its keys, or the pad's) or Escape keeps the old key.
bool KeepsTheOldKey(int key) {
    if (records::Pressed(records::kX) || media::KeyHeld(media::kKeyEscape)) return true;
    const std::vector<int> x = media::ButtonKeys(media::kKeyX);
    return key && std::find(x.begin(), x.end(), key) != x.end();
}

struct Screen {
    SettingsImages im;
    records::Settings& s = records::g_settings.settings;
    int row = kMusic;
    int asking = -1;  // the button whose key is asked for, or -1
    int ask_frames = 0;
    bool refused = false;
    bool told_not_saved = false;

    static int RowY(int r) { return int(SettingsLabelPlace(r).y); }

    void DrawHighlight() const {
        // A bar darker than the night under the chosen row, edged in cyan:
        // its label, at full brightness there, stands out of it.
        const int y0 = RowY(row) - 2, y1 = RowY(row) + kSettingsLine + 2;
        media::DrawBox(30, y0, 610, y1, media::Rgb(4, 6, 20));
        media::DrawLine(30, y0, 609, y0, media::Rgb(127, 232, 255));
        media::DrawLine(30, y1 - 1, 609, y1 - 1, media::Rgb(127, 232, 255));
    }

    void DrawValue(int r, float y) const {
        if (r == kMusic || r == kEffects) {
            const int v = r == kMusic ? s.music_volume : s.effect_volume;
            for (int k = 0; k < 10; ++k)
                media::DrawBox(int(kValueX) + 14 * k, int(y) + 6, int(kValueX) + 10 + 14 * k, int(y) + 20,
                               k < v ? media::Rgb(255, 211, 107) : media::Rgb(42, 47, 110));
            im.Text(kValueX + 150, y, NameGlyphs(std::to_string(v)));
        } else if (r >= kFirstKey && r <= kLastKey) {
            if (asking == r - kFirstKey) {
                media::DrawImage(kWordX, y, im.ask);
                return;
            }
            const float end = im.Text(kValueX, y, KeyNames(r - kFirstKey));
            if (s.keys[r - kFirstKey].empty())
                media::DrawImage(end + 16 - (kValueX - kWordX), y, im.word[kDefaultKeys]);
        } else if (r == kStart) {
            media::DrawImage(kWordX, y, im.word[s.fullscreen ? kFullScreen : kWindowed]);
        } else if (r == kScaling) {
            media::DrawImage(kWordX, y, im.word[s.whole_multiples ? kWhole : kFill]);
        } else if (r == kFocus) {
            media::DrawImage(kWordX, y, im.word[s.pause_on_focus_loss ? kOn : kOff]);
        }
    }

    void Draw() const {
        media::SetBrightness(255, 255, 255);
        media::SetBlend(media::kBlendAlpha, 255);
        media::DrawImage(0, 0, im.back);
        media::DrawImage(40, 18, im.heading);
        DrawHighlight();
        for (int r = 0; r < kRowCount; ++r) {
            const float y = float(RowY(r));
            // The other rows' labels a step dimmer.
            const int b = r == row ? 255 : 200;
            media::SetBrightness(b, b, b);
            media::DrawImage(SettingsLabelPlace(r).x, y, im.label[r]);
            media::SetBrightness(255, 255, 255);
            DrawValue(r, y);
        }
        if (asking >= 0 && refused) media::DrawImage(40, 400, im.taken);
        if (asking < 0) {
            const auto notice = records::SettingsNoticeLines();
            im.Text(40, 392, NameGlyphs(notice[0]));
            im.Text(40, 416, NameGlyphs(notice[1]));
        }
        media::DrawImage(0, 440, asking >= 0 ? im.ask_hint : im.hint);
    }

    void Volume(int* v, int step, bool music) {
        const int was = *v;
        *v = std::clamp(*v + step, 0, 10);
        if (*v == was) return;
        records::ApplySettings();
        // Heard at once: the title music for the music, a short effect for the effects.
        if (music)
            engine::PlayMusic(core::sounds::kTitleMusic.path);
        else
            engine::PlayOk();
    }

    void Ask() {
        const int key = media::TakeRawKeyPress();
        if (KeepsTheOldKey(key)) {
            engine::PlayCancel();
            asking = -1;
            return;
        }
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
        // The new key is still down on the next frame: there it is the
        // button held, not pressed again.
        records::g_input.press[asking] = records::kHeld;
        asking = -1;
    }

    void StartAsking() {
        engine::PlayOk();
        asking = row - kFirstKey;
        ask_frames = 0;
        refused = false;
        media::TakeRawKeyPress();  // the Z just pressed is not the answer
    }

    void ChangeKeyRow(bool z, int step) {
        if (z) {
            StartAsking();
        } else if (step && !s.keys[row - kFirstKey].empty()) {
            engine::PlaySelect();  // back to the default keys
            s.keys[row - kFirstKey].clear();
            records::ApplySettings();
        }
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
            row = (row + (Pressed(kUp) ? kRowCount - 1 : 1)) % kRowCount;
        }
        const int step = Pressed(kRight) ? 1 : Pressed(kLeft) ? -1 : 0;
        const bool z = Pressed(kZ);
        if (Pressed(kX)) return false;
        if (row == kMusic && step) Volume(&s.music_volume, step, true);
        if (row == kEffects && step) Volume(&s.effect_volume, step, false);
        if (row >= kFirstKey && row <= kLastKey) ChangeKeyRow(z, step);
        if ((row == kStart || row == kScaling || row == kFocus) && (step || z)) {
            engine::PlaySelect();
            bool& flag = row == kStart ? s.fullscreen : row == kScaling ? s.whole_multiples : s.pause_on_focus_loss;
            flag = !flag;
            ApplySettings();
        }
        if (row == kBack && z) return false;
        return true;
    }

    // While the question stands, and until the Escape that answered it is
    // let go, Escape is this screen's and not the pause menu's.
    void ClaimEscape() const {
        engine::g_frame.escape_to_scene =
            asking >= 0 || (engine::g_frame.escape_to_scene && media::KeyHeld(media::kKeyEscape));
    }
};

}  // namespace

Place SettingsLabelPlace(int row) { return {40, float(72 + 26 * row + (row == kBack ? 8 : 0))}; }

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
        screen.ClaimEscape();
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
    engine::g_frame.escape_to_scene = false;
    records::SaveSettings();
    screen.im.Release();
}

}  // namespace menus
