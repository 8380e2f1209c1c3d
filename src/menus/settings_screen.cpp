// The settings screen, opened from the configuration screen: a line for each
// setting of the settings table (records::kSettingsScreenLines), in its
// order. Up and Down choose a line, Left and Right change its value, Z on a
// key's line asks for the new key, X (or Back) saves and leaves. X or Escape
// at the question keeps the old key.
#include <algorithm>
#include <iterator>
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

using records::kSettingsScreenLineCount;
using records::kSettingsScreenLines;
using records::SettingsScreenLine;
static_assert(kSettingsScreenLineCount <= kSettingsLabelRoom, "a label in the picture for every line");
static_assert(std::size(records::kSettingsNotices) == size_t(records::SettingsNotice::kNotSaved) + 1,
              "words for every notice");
constexpr int kDefaultKeys = records::kSettingsWordCount - 1;

// Ten seconds without a key: the question is dropped, the key kept.
constexpr int kAskFrames = 10000 / int(engine::kFramePeriodMs);
// Every row's value starts here, clear of the longest label; a word piece's
// lettering starts 4 pixels into it.
constexpr float kValueX = 360, kWordX = kValueX - 4;
// What the lines' steps may take together: the way back 8 pixels apart, and
// the chosen line's bar (2 pixels around its label) ending above the notice.
constexpr int kTop = 64, kSettingsPitchRoom = kSettingsNoticeTop - kTop - 8 - kSettingsLine - 2;
static_assert(kSettingsPitchRoom / (kSettingsLabelRoom - 1) >= 20, "every line the picture holds fits the screen");

// The line that asks for the pad's buttons, as the configuration screen does.
bool PadLine(const SettingsScreenLine& l) { return l.row < 0 && std::string(l.key) == "pad"; }

struct SettingsImages {
    int back = media::kNone, sheet = media::kNone, heading = media::kNone, ask = media::kNone, taken = media::kNone,
        hint = media::kNone, ask_hint = media::kNone, pad_sheet = media::kNone, pad_hint = media::kNone;
    int label[kSettingsScreenLineCount] = {}, word[records::kSettingsWordCount] = {}, glyph[kKeyGlyphCount] = {};
    void Load() {
        media::SetColorKey(255, 0, 255);
        back = core::LoadSheet(kSettingsBack);
        sheet = core::LoadSheet(kSettings);
        heading = core::Cut(kSettingsHeading, sheet);
        ask = core::Cut(kSettingsAsk, sheet);
        taken = core::Cut(kSettingsTaken, sheet);
        hint = core::Cut(kSettingsHint, sheet);
        ask_hint = core::Cut(kSettingsAskHint, sheet);
        pad_sheet = core::LoadSheet(kPractice);
        pad_hint = core::Cut(kPracticeHint.At(kPadHintSettings, 0, kPracticeLine), pad_sheet);
        for (int r = 0; r < kSettingsScreenLineCount; ++r)
            label[r] = core::Cut(kSettingsLabel.At(r, 0, kSettingsLine), sheet);
        for (int w = 0; w < records::kSettingsWordCount; ++w)
            word[w] = core::Cut(kSettingsWord.At(w, 0, kSettingsLine), sheet);
        for (int g = 0; g < kKeyGlyphCount; ++g) glyph[g] = core::Cut(KeyGlyph(g), sheet);
    }
    void Release() {
        for (int* h : {&back, &heading, &ask, &taken, &hint, &ask_hint, &pad_hint, &pad_sheet}) media::DeleteImage(*h);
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
    int line = 0;     // the chosen line of kSettingsScreenLines
    int asking = -1;  // the button whose key is asked for, or -1
    int ask_frames = 0;
    bool refused = false;
    bool told_not_saved = false;

    static int LineY(int n) { return int(SettingsLabelPlace(n, kSettingsScreenLineCount).y); }
    const SettingsScreenLine& Chosen() const { return kSettingsScreenLines[size_t(line)]; }

    void DrawHighlight() const {
        // A bar darker than the night under the chosen line, edged in cyan:
        // its label, at full brightness there, stands out of it.
        const int y0 = LineY(line) - 2, y1 = LineY(line) + kSettingsLine + 2;
        media::DrawBox(30, y0, 610, y1, media::Rgb(4, 6, 20));
        media::DrawLine(30, y0, 609, y0, media::Rgb(127, 232, 255));
        media::DrawLine(30, y1 - 1, 609, y1 - 1, media::Rgb(127, 232, 255));
    }

    // A number: a box for each step above its lowest, lit up to its value, then the value.
    void DrawNumber(const records::SettingRow& row, float y) const {
        const int v = s.*row.number, steps = row.high - row.low;
        for (int k = 0; k < steps; ++k)
            media::DrawBox(int(kValueX) + 14 * k, int(y) + 6, int(kValueX) + 10 + 14 * k, int(y) + 20,
                           k < v - row.low ? media::Rgb(255, 211, 107) : media::Rgb(42, 47, 110));
        im.Text(kValueX + 14 * float(steps) + 10, y, NameGlyphs(std::to_string(v)));
    }

    void DrawKeys(int button, float y) const {
        if (asking == button) {
            media::DrawImage(kWordX, y, im.ask);
            return;
        }
        const float end = im.Text(kValueX, y, KeyNames(button));
        if (s.keys[button].empty()) media::DrawImage(end + 16 - (kValueX - kWordX), y, im.word[kDefaultKeys]);
    }

    void DrawValue(const SettingsScreenLine& l, float y) const {
        if (PadLine(l)) {
            // The pad's buttons as the configuration screen numbers them.
            const records::Input& in = records::g_input;
            im.Text(kValueX, y,
                    NameGlyphs("Z " + std::to_string(in.pad_bits[records::kZ] - 3) + "   X " +
                               std::to_string(in.pad_bits[records::kX] - 3)));
        }
        if (l.row < 0) return;
        const records::SettingRow& row = records::kSettingRows[size_t(l.row)];
        if (row.number) DrawNumber(row, y);
        if (row.flag) media::DrawImage(kWordX, y, im.word[l.word + (s.*row.flag ? 1 : 0)]);
        if (l.button_index >= 0) DrawKeys(l.button_index, y);
    }

    void Draw() const {
        media::SetBrightness(255, 255, 255);
        media::SetBlend(media::kBlendAlpha, 255);
        media::DrawImage(0, 0, im.back);
        media::DrawImage(40, 18, im.heading);
        DrawHighlight();
        for (int n = 0; n < kSettingsScreenLineCount; ++n) {
            const Place at = SettingsLabelPlace(n, kSettingsScreenLineCount);
            // The other lines' labels a step dimmer.
            const int b = n == line ? 255 : 200;
            media::SetBrightness(b, b, b);
            media::DrawImage(at.x, at.y, im.label[n]);
            media::SetBrightness(255, 255, 255);
            DrawValue(kSettingsScreenLines[size_t(n)], at.y);
        }
        if (asking >= 0 && refused) media::DrawImage(40, 400, im.taken);
        if (asking < 0) {
            const auto notice = records::SettingsNoticeLines();
            im.Text(40, kSettingsNoticeTop, NameGlyphs(notice[0]));
            im.Text(40, kSettingsNoticeTop + kSettingsLine, NameGlyphs(notice[1]));
        }
        // While a pad is connected the hint names its buttons.
        media::DrawImage(0, 440, asking >= 0 ? im.ask_hint : media::PadConnected() ? im.pad_hint : im.hint);
    }

    // Heard at once: the title music for the music's volume, a short effect
    // for any other number.
    void ChangeNumber(const records::SettingRow& row, int step) {
        int& v = s.*row.number;
        const int was = v;
        v = std::clamp(v + step, row.low, row.high);
        if (v == was) return;
        records::ApplySettings();
        if (row.number == &records::Settings::music_volume)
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

    void StartAsking(int button) {
        engine::PlayOk();
        asking = button;
        ask_frames = 0;
        refused = false;
        media::TakeRawKeyPress();  // the Z just pressed is not the answer
    }

    void ChangeKeys(int button, bool z, int step) {
        if (z) {
            StartAsking(button);
        } else if (step && !s.keys[button].empty()) {
            engine::PlaySelect();  // back to the default keys
            s.keys[button].clear();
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
            line = (line + (Pressed(kUp) ? kSettingsScreenLineCount - 1 : 1)) % kSettingsScreenLineCount;
        }
        const int step = Pressed(kRight) ? 1 : Pressed(kLeft) ? -1 : 0;
        const bool z = Pressed(kZ);
        if (Pressed(kX)) return false;
        const SettingsScreenLine& l = Chosen();
        if (PadLine(l) && z) {
            engine::PlayOk();
            AskPadButtons();
            // The button that answered the last question, whichever it now
            // is, counts as held here, not as a new press of Z or X.
            records::g_input.press[kZ] = records::g_input.press[kX] = records::kHeld;
            return true;
        }
        if (l.row < 0) return PadLine(l) || !z;  // the way back
        const SettingRow& row = kSettingRows[size_t(l.row)];
        if (row.number && step) ChangeNumber(row, step);
        if (l.button_index >= 0) ChangeKeys(l.button_index, z, step);
        if (row.flag && (step || z)) {
            engine::PlaySelect();
            s.*row.flag = !(s.*row.flag);
            ApplySettings();
        }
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

Place SettingsLabelPlace(int line, int lines) {
    // The way back, the last line, stands a little apart from the settings.
    const int pitch = std::min(26, lines > 1 ? kSettingsPitchRoom / (lines - 1) : 26);
    return {40, float(kTop + pitch * line + (line == lines - 1 ? 8 : 0))};
}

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
