// The player's settings: the file read leniently and written back, the
// volumes on the mixer, and the settings screen driven by keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "fixtures.h"
#include "game_folder.h"
#include "media/media.h"
#include "media/mixer.h"
#include "records/records.h"

namespace {

using namespace fixtures;

TEST(Settings, ReadLenientlyEachProblemNamedOnceAndItsDefaultUsed) {
    struct Case { const char* text; int warnings; const char* named; };
    const Case cases[] = {
        {R"({"version": 1, "music_volume": 3})", 0, ""},
        {R"({"version": 1, "music_volume": 11, "effect_volume": 4})", 1, "music_volume"},
        {R"({"version": 1, "music_volume": "loud"})", 1, "music_volume"},
        {R"({"version": 1, "colour": "blue"})", 1, "\"colour\""},
        {R"({"version": 1, "scaling": "stretch"})", 1, "scaling"},
        {R"({"version": 1, "fullscreen": 1})", 1, "fullscreen"},
        {R"({"version": 1, "keys": {"z": "No Such Key"}})", 1, "bad key for z"},
        {R"({"version": 1, "keys": {"z": "Escape"}})", 1, "keeps"},
        {R"({"version": 1, "keys": {"z": "A", "x": "A"}})", 1, "already the key for z"},
        {R"({"version": 1, "keys": {"jump": "A"}})", 1, "\"jump\""},
        {R"({"music_volume": 3})", 1, "version"},
        {"{\"version\": 1, \"music", 1, "damaged"},
        {"", 1, "damaged"},
        {"[1, 2]", 1, "damaged"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> w;
        bool newer = true;
        const records::Settings s = records::ParseSettings(c.text, &w, &newer);
        EXPECT_FALSE(newer) << c.text;
        ASSERT_EQ(int(w.size()), c.warnings) << c.text;
        if (c.warnings) {
            EXPECT_NE(w[0].find(c.named), std::string::npos) << w[0];
        }
        // What was bad took its default; what was good was kept.
        EXPECT_EQ(s.music_volume, std::string(c.text).find("\"music_volume\": 3") != std::string::npos ? 3 : 10);
        EXPECT_TRUE(s.fullscreen);
        EXPECT_FALSE(s.whole_multiples);
    }
    std::vector<std::string> w;
    bool newer = false;
    const records::Settings s =
        records::ParseSettings(R"({"version": 1, "effect_volume": 4, "keys": {"z": "A", "x": "A"}})", &w, &newer);
    EXPECT_EQ(s.effect_volume, 4);
    EXPECT_EQ(s.keys[4], "A");
    EXPECT_EQ(s.keys[5], "");
}

TEST(Settings, ANewerVersionIsReadForWhatItKnowsInOneLineAndNeverWritten) {
    const std::string dir = TempDir("settings-newer");
    const std::string path = dir + "/lun-tavo/settings";
    const std::string text =
        R"({"version": 7, "music_volume": 2, "scaling": "whole", "shader": "crt", "keys": {"z": "A", "jump": "B"}})";
    WriteFile(path, text);
    records::LoadSettings(path);
    EXPECT_TRUE(records::g_settings.read_only);
    EXPECT_EQ(records::g_settings.settings.music_volume, 2);
    EXPECT_TRUE(records::g_settings.settings.whole_multiples);
    EXPECT_EQ(records::g_settings.settings.keys[4], "A");
    EXPECT_FALSE(records::SaveSettings());
    EXPECT_EQ(ReadFile(path), text);
    std::vector<std::string> w;
    bool newer = false;
    records::ParseSettings(text, &w, &newer);
    EXPECT_TRUE(newer);
    EXPECT_EQ(w.size(), 1u);
    fixtures::Run("rm -rf " + dir);
}

TEST(Settings, WrittenAtomicallyIntoAFolderOfItsOwnAndReadBackTheSame) {
    const std::string dir = TempDir("settings-write");
    const std::string path = dir + "/config/lun-tavo/settings";
    records::LoadSettings(path);  // missing: the defaults
    EXPECT_EQ(records::g_settings.settings, records::Settings{});
    records::Settings& s = records::g_settings.settings;
    s.music_volume = 0;
    s.effect_volume = 7;
    s.keys[0] = "S";
    s.keys[4] = "Space";
    s.fullscreen = false;
    s.whole_multiples = true;
    s.pause_on_focus_loss = false;
    const records::Settings written = s;
    ASSERT_TRUE(records::SaveSettings());
    std::string listing;
    fixtures::Run("ls -A " + dir + "/config/lun-tavo", &listing);
    EXPECT_EQ(listing, "settings\n");  // no temporary left behind
    records::LoadSettings(path);
    EXPECT_EQ(records::g_settings.settings, written);
    EXPECT_FALSE(records::g_settings.read_only);
    fixtures::Run("rm -rf " + dir);
}

// Volume 0 silences its group and leaves the other as it was; each step is
// the same number of decibels.
TEST(Settings, GroupVolumesSilenceMusicOrEffectsAndStepEvenly) {
    media::Mixer m;
    const int music = m.LoadMemory(SineOgg(440, 0.3, 0.25), 1);
    const int effect = m.LoadMemory(SineOgg(660, 0.3, 0.25), 1);
    ASSERT_GE(music, 0);
    ASSERT_GE(effect, 0);
    m.SetGroup(music, int(media::SoundGroup::kMusic));
    auto peak = [&](int music_level, int effect_level, bool play_music, bool play_effect) {
        m.SetGroupGain(int(media::SoundGroup::kMusic), media::GroupGain(music_level));
        m.SetGroupGain(int(media::SoundGroup::kEffects), media::GroupGain(effect_level));
        if (play_music) m.Play(music, false);
        if (play_effect) m.Play(effect, false);
        std::vector<float> out(2 * 4096);
        m.Mix(out.data(), 4096);
        float p = 0;
        for (float v : out) p = std::max(p, std::abs(v));
        m.Stop(music);
        m.Stop(effect);
        return p;
    };
    EXPECT_EQ(peak(0, 10, true, false), 0.0f);
    EXPECT_EQ(peak(10, 0, false, true), 0.0f);
    const float full = peak(10, 0, true, false);
    EXPECT_GT(full, 0.2f);
    EXPECT_EQ(peak(10, 10, true, false), full);  // 10: as the game sets it, untouched
    EXPECT_GT(peak(0, 10, false, true), 0.2f);
    for (int level = 1; level < 10; ++level)
        EXPECT_NEAR(20 * std::log10(media::GroupGain(level + 1) / media::GroupGain(level)), 4.0, 1e-3) << level;
    EXPECT_EQ(media::GroupGain(0), 0.0f);
}

// The settings screen, driven by keys from the configuration screen: every
// setting changed, then left; the file says so, and a second run shows the
// same screen and, left at once, writes the same file.
TEST(Settings, TheSettingsScreenChangesEverySettingAndSavesOnLeaving) {
    const std::string dir = MakeGameFolder("settings-screen");
    const std::string path = dir + "/settings";
    // Title, the menu's third item (configuration), then S.
    const std::string to_settings = "130 z\n131 -\n145 down\n146 -\n147 down\n148 -\n150 z\n151 -\n200 k:S\n201 -\n";
    std::string keys = to_settings;
    int f = 210;
    auto press = [&](const std::string& key) {
        keys += std::to_string(f) + " " + key + "\n" + std::to_string(f + 1) + " -\n";
        f += 3;
    };
    press("left");  // music 9
    press("left");  // music 8
    press("down");
    for (int i = 0; i < 10; ++i) press("left");  // effects 0
    press("down");                              // the key for Down
    press("z");
    press("k:S");                               // Down is now S
    press("down");                              // the key for Left
    press("down");                              // Right
    press("down");                              // Up
    press("down");                              // Z
    press("z");
    press("k:S");                               // refused: the key for Down
    press("k:Space");                           // Z is now Space
    press("down");                              // X
    press("down");                              // start in
    press("right");                             // a window
    press("down");                              // scaling
    press("z");                                 // whole multiples
    press("down");                              // focus
    press("left");                              // off
    press("x");                                 // save and leave
    GameRun r = RunGame(dir, keys, "--settings " + path + " --frames " + std::to_string(f + 20));
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> w;
    bool newer = false;
    const records::Settings s = records::ParseSettings(ReadFile(path), &w, &newer);
    EXPECT_TRUE(w.empty()) << w[0];
    EXPECT_EQ(s.music_volume, 8);
    EXPECT_EQ(s.effect_volume, 0);
    EXPECT_EQ(s.keys[0], "S");
    EXPECT_EQ(s.keys[4], "Space");
    EXPECT_FALSE(s.fullscreen);
    EXPECT_TRUE(s.whole_multiples);
    EXPECT_FALSE(s.pause_on_focus_loss);
    // Again with that file: in, out, and the file is the same.
    const std::string first = ReadFile(path);
    r = RunGame(dir, to_settings + "220 x\n221 -\n", "--settings " + path + " --frames 260");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(path), first);
    fixtures::Run("rm -rf " + dir);
}

}  // namespace

namespace {

// The question "Press the new key" on the key for Down, answered in turn: X
// and Escape keep the old key (and Escape does not pause), ten seconds of
// nothing drop the question, a key within them is taken.
TEST(Settings, TheKeyQuestionIsLeftByXEscapeOrTenSecondsWithTheKeyKept) {
    struct Case {
        const char* what;
        const char* answer;  // from the frame after Z
        const char* down;    // the key for Down in the file afterwards ("" none)
    };
    const Case cases[] = {
        {"X", "1 x\n2 -\n10 k:S\n11 -\n", ""},
        {"Escape", "1 esc\n2 -\n10 k:S\n11 -\n", ""},
        {"ten seconds", "330 k:S\n331 -\n", ""},
        {"a key in time", "300 k:S\n301 -\n", "S"},
    };
    for (const Case& c : cases) {
        const std::string dir = MakeGameFolder("settings-question");
        const std::string path = dir + "/settings";
        // Title, configuration, S; Down twice to the key for Down, then Z at 220.
        std::string keys = "130 z\n131 -\n145 down\n146 -\n147 down\n148 -\n150 z\n151 -\n200 k:S\n201 -\n";
        keys += "210 down\n211 -\n213 down\n214 -\n220 z\n221 -\n";
        std::istringstream answer(c.answer);
        int frame = 0;
        std::string rest;
        while (answer >> frame && std::getline(answer, rest)) keys += std::to_string(220 + frame) + rest + "\n";
        // Then X leaves the settings (and a second X would be the question's).
        keys += "600 x\n601 -\n";
        GameRun r = RunGame(dir, keys, "--settings " + path + " --frames 640");
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
        EXPECT_EQ(StateField(r.state, "scene"), "config") << c.what << ": left the settings, no pause";
        std::vector<std::string> w;
        bool newer = false;
        const records::Settings s = records::ParseSettings(ReadFile(path), &w, &newer);
        EXPECT_EQ(s.keys[0], c.down) << c.what;
        std::filesystem::remove_all(dir);
    }
}

}  // namespace
