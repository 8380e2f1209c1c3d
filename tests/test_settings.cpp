// The player's settings: the file read leniently and written back, the
// volumes on the mixer, and the settings screen driven by keys.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>

#include "fixtures.h"
#include "game_folder.h"
#include "media/codec.h"
#include "media/media.h"
#include "media/mixer.h"
#include "records/records.h"

namespace {

using namespace fixtures;

TEST(Settings, ReadLenientlyEachProblemNamedOnceAndItsDefaultUsed) {
    struct Case {
        const char* text;
        int warnings;
        const char* named;
    };
    const Case cases[] = {
        {R"({"version": 1, "music_volume": 3})", 0, ""},
        {R"({"version": 1, "music_volume": 11, "effect_volume": 4})", 1, "music_volume"},
        {R"({"version": 1, "music_volume": "loud"})", 1, "music_volume (text \"loud\"; 0 to 10)"},
        {R"({"version": 1, "colour": "blue"})", 1, "\"colour\""},
        {R"({"version": 1, "scaling": "stretch"})", 1, "scaling"},
        {R"({"version": 1, "fullscreen": 1})", 1, "fullscreen (the number 1; false or true)"},
        {R"({"version": 1, "keys": {"z": "No Such Key"}})", 1, "bad key for z"},
        {R"({"version": 1, "keys": {"z": "Escape"}})", 1, "keeps"},
        {R"({"version": 1, "keys": {"z": "A", "x": "A"}})", 1, "already the key for z"},
        {R"({"version": 1, "keys": {"jump": "A"}})", 1, "\"jump\""},
        {R"({"version": 1, "keys": {"z": "Return"}})", 0, ""},  // only Alt+Enter is the game's
        {R"({"music_volume": 3})", 1, "version"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> w;
        records::SettingsFile file = records::SettingsFile::kReadOnly;
        const records::Settings s = records::ParseSettings(c.text, &w, &file);
        EXPECT_EQ(file, records::SettingsFile::kWritable) << c.text;
        ASSERT_EQ(int(w.size()), c.warnings) << c.text;
        if (c.warnings) { EXPECT_NE(w[0].find(c.named), std::string::npos) << w[0]; }
        // What was bad took its default; what was good was kept.
        EXPECT_EQ(s.music_volume, std::string(c.text).find("\"music_volume\": 3") != std::string::npos ? 3 : 10);
        EXPECT_TRUE(s.fullscreen);
        EXPECT_FALSE(s.whole_multiples);
    }
    std::vector<std::string> w;
    records::SettingsFile file;
    const records::Settings s =
        records::ParseSettings(R"({"version": 1, "effect_volume": 4, "keys": {"z": "A", "x": "A"}})", &w, &file);
    EXPECT_EQ(s.effect_volume, 4);
    EXPECT_EQ(s.keys[records::kZ], "A");
    EXPECT_EQ(s.keys[records::kX], "");
}

// A key at another button's own place would answer to two buttons, unless
// that button has a key of its own; refused from the file as on the screen.
TEST(Settings, AKeyAtAnotherButtonsOwnPlaceIsRefused) {
    struct Case {
        const char* keys;
        const char* down;
        const char* z;
    };
    const Case cases[] = {
        {R"({"z": "Down"})", "", ""},                    // Down would be left with no key at all
        {R"({"z": "Down", "down": "S"})", "S", "Down"},  // Down has S: its place is free
        {R"({"z": "Down", "down": "Z"})", "Z", "Down"},  // swapped
        {R"({"down": "Up"})", "", ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> w;
        records::SettingsFile file;
        const records::Settings s =
            records::ParseSettings(std::string(R"({"version": 1, "keys": )") + c.keys + "}", &w, &file);
        EXPECT_EQ(s.keys[records::kDown], c.down) << c.keys;
        EXPECT_EQ(s.keys[records::kZ], c.z) << c.keys;
        EXPECT_EQ(w.empty(), std::string(c.down) != "") << c.keys;
    }
}

// Every setting is a row of the table: its default is what a missing file
// gives, a value of its own survives the file's round trip, and the settings
// screen gives it its lines (the keys one a button), in the table's order,
// before the way back.
TEST(Settings, EveryRowOfTheTableRoundTripsAndHasItsScreenLines) {
    std::vector<std::pair<int, int>> lines;  // row, button
    for (int r = 0; r < int(records::kSettingRows.size()); ++r) {
        const records::SettingRow& row = records::kSettingRows[size_t(r)];
        records::Settings changed;
        if (row.number) changed.*row.number = row.low == row.fallback ? row.high : row.low;
        if (row.flag) changed.*row.flag = !(changed.*row.flag);
        if (!row.number && !row.flag) changed.keys[records::kLeft] = "A";
        ASSERT_NE(changed, records::Settings{}) << row.key;
        std::vector<std::string> w;
        records::SettingsFile file;
        EXPECT_EQ(records::ParseSettings(records::FormatSettings(changed), &w, &file), changed) << row.key;
        EXPECT_TRUE(w.empty()) << w[0];
        if (row.number || row.flag) lines.push_back({r, -1});
        for (int b = 0; b < records::kButtonCount && !row.number && !row.flag; ++b) lines.push_back({r, b});
    }
    lines.push_back({-1, -1});  // the pad's buttons
    lines.push_back({-1, -1});  // the way back
    ASSERT_EQ(records::kSettingsScreenLineCount, int(lines.size()));
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(records::kSettingsScreenLines[i].row, lines[i].first) << i;
        EXPECT_EQ(records::kSettingsScreenLines[i].button_index, lines[i].second) << i;
    }
    std::vector<std::string> w;
    records::SettingsFile file;
    EXPECT_EQ(records::ParseSettings("{}", &w, &file), records::Settings{});
}

// Files made to hurt: each is read without a crash or a hang, every warning
// is one short line with nothing a terminal would act on, and the file is
// never lost: an unknown version or something not a regular file is never
// written; an unreadable one is moved aside, only when the player changes
// something, before the new file takes its place.
TEST(Settings, HostileSettingsFiles) {
    using records::SettingsFile;
    // Thousands deep, within the size the file may have: a warning that
    // printed such a value whole recursed until the stack ran out.
    const std::string deep = std::string(32000, '[') + std::string(32000, ']');
    struct Case {
        std::string name, text;
        SettingsFile file;
        const char* said;
    };
    const Case cases[] = {
        {"deep value", R"({"version": 1, "music_volume": )" + deep + "}", SettingsFile::kWritable, "(a list; 0 to 10)"},
        {"deep file", deep, SettingsFile::kUnreadable, "cannot be read"},
        {"long value", R"({"version": 1, "scaling": ")" + std::string(60000, 'x') + "\"}", SettingsFile::kWritable,
         "xxx\"...;"},
        {"escapes in a name", "{\"version\": 1, \"\\u001b[2J\\nforged line\": 1}", SettingsFile::kWritable,
         "\\x1b[2J\\x0aforged"},
        {"trailing comma", R"({"version": 1, "music_volume": 3,})", SettingsFile::kUnreadable, "cannot be read"},
        {"too large", std::string(70000, '[') + std::string(70000, ']'), SettingsFile::kUnreadable,
         "larger than 65536 bytes"},
        {"version as text", R"({"version": "2", "music_volume": 3})", SettingsFile::kReadOnly, "(text \"2\")"},
        {"version 1.5", R"({"version": 1.5})", SettingsFile::kReadOnly, "does not know"},
        {"version 0", R"({"version": 0})", SettingsFile::kReadOnly, "does not know"},
        {"version -1", R"({"version": -1})", SettingsFile::kReadOnly, "does not know"},
        {"version 2^63", R"({"version": 9223372036854775808})", SettingsFile::kReadOnly, "newer version"},
        {"version 2^64", R"({"version": 18446744073709551616})", SettingsFile::kReadOnly, "does not know"},
        {"version 2", R"({"version": 2, "music_volume": 3})", SettingsFile::kReadOnly, "newer version"},
        {"fifo", "", SettingsFile::kReadOnly, "not a regular file"},
        {"folder", "", SettingsFile::kReadOnly, "not a regular file"},
    };
    for (const Case& c : cases) {
        const std::string dir = TempDir("hostile-settings"), path = dir + "/settings";
        if (c.name == "fifo") {
            ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
        } else if (c.name == "folder") {
            ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
        } else {
            WriteFile(path, c.text);
        }
        testing::internal::CaptureStderr();
        records::LoadSettings(path);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(records::g_settings.file, c.file) << c.name;
        EXPECT_NE(err.find(c.said), std::string::npos) << c.name << ": " << err.substr(0, 300);
        std::istringstream lines(err);
        for (std::string line; std::getline(lines, line);) {
            EXPECT_LT(line.size(), 240u) << c.name;
            EXPECT_EQ(line.rfind("lun-tavo: settings: ", 0), 0u) << c.name << ": " << line;
            EXPECT_EQ(line.find('\x1b'), std::string::npos) << c.name;
        }
        // Left alone, nothing is written; changed, an unreadable file moves
        // aside first and any other problem file stays as it was.
        EXPECT_EQ(records::SaveSettings(), c.file == SettingsFile::kWritable) << c.name;
        const bool regular = c.name != "fifo" && c.name != "folder";
        if (regular) { EXPECT_EQ(ReadFile(path), c.text) << c.name; }
        records::g_settings.settings.effect_volume = 3;
        testing::internal::CaptureStderr();
        const bool saved = records::SaveSettings();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(saved, c.file != SettingsFile::kReadOnly) << c.name;
        if (c.file == SettingsFile::kUnreadable) {
            EXPECT_EQ(ReadFile(dir + "/settings.unreadable"), c.text) << c.name;
            EXPECT_EQ(records::g_settings.notice, records::SettingsNotice::kMovedAside);
        } else if (regular && c.file == SettingsFile::kReadOnly) {
            EXPECT_EQ(ReadFile(path), c.text) << c.name;
            EXPECT_EQ(records::g_settings.notice, records::SettingsNotice::kReadOnly);
        }
        RemoveAll(dir);
    }
}

// An unreadable file's copy is named after the file, never takes an earlier
// copy's place, always finds a name however many copies there are, and the
// notice names the copy it made.
TEST(Settings, AnUnreadableFilesCopyIsNamedAfterItAndNeverReplacesAnEarlierOne) {
    struct Case {
        const char* file;
        int earlier;  // copies already there: <file>.unreadable, then -2 ...
        const char* copy;
    };
    const Case cases[] = {
        {"settings", 0, "settings.unreadable"},
        {"x.json", 0, "x.json.unreadable"},
        {"x.json", 1, "x.json.unreadable-2"},
        {"x.json", 150, "x.json.unreadable-151"},
    };
    for (const Case& c : cases) {
        const std::string dir = TempDir("settings-aside"), path = dir + "/" + c.file;
        for (int n = 1; n <= c.earlier; ++n) WriteFile(records::UnreadableSettingsPath(path, n), std::to_string(n));
        WriteFile(dir + "/y.json.unreadable-7", "another file's copy");
        WriteFile(path, "the newest,");
        testing::internal::CaptureStderr();
        records::LoadSettings(path);
        EXPECT_NE(records::SettingsNoticeLines()[1].find(c.copy), std::string::npos)
            << records::SettingsNoticeLines()[1];
        records::g_settings.settings.music_volume = 2;
        EXPECT_TRUE(records::SaveSettings()) << c.file;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("kept as " + dir + "/" + c.copy), std::string::npos) << err;
        EXPECT_EQ(ReadFile(dir + "/" + c.copy), "the newest,");
        for (int n = 1; n <= c.earlier; ++n)
            EXPECT_EQ(ReadFile(records::UnreadableSettingsPath(path, n)), std::to_string(n));
        EXPECT_EQ(ReadFile(dir + "/y.json.unreadable-7"), "another file's copy");
        EXPECT_EQ(records::g_settings.notice, records::SettingsNotice::kMovedAside);
        EXPECT_EQ(records::SettingsNoticeLines()[1], "as " + std::string(c.copy) + " beside the new one.");
        RemoveAll(dir);
    }
}

// A save passes over whatever stands at a temporary's name (a link is never
// written through), and a temporary a killed save left goes at the next start
// only in the game's own config folder: beside a file named with --settings
// nothing is the game's to delete, "FILE.tmp" least of all.
TEST(Settings, ASaveNeverWritesThroughALinkAndDeletesOnlyItsOwnTemporaries) {
    const std::string dir = TempDir("settings-link"), outside = dir + "/outside";
    const char* saved_config = getenv("XDG_CONFIG_HOME");
    const std::string config = saved_config ? saved_config : "";
    setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
    const std::string own = records::DefaultSettingsPath(), named = dir + "/profiles/my.json";
    ASSERT_EQ(own, dir + "/config/lun-tavo/settings");
    for (const std::string& path : {own, named}) {
        WriteFile(outside, "the player's own file");
        MakeDirs(records::FolderOf(path));
        for (int n = 0; n < 2; ++n)
            ASSERT_EQ(symlink(outside.c_str(), records::TemporaryPath(path, n).c_str()), 0) << path;
        records::LoadSettings(path);
        records::g_settings.settings.music_volume = 4;
        ASSERT_TRUE(records::SaveSettings()) << path;
        EXPECT_EQ(ReadFile(outside), "the player's own file") << path;
        for (int n = 0; n < 2; ++n) unlink(records::TemporaryPath(path, n).c_str());
        // A killed save's temporary (no process has the number 2147483646),
        // an older version's, and the player's own file of that name.
        const std::string folder = records::FolderOf(path) + "/", name = records::NameOf(path);
        WriteFile(folder + "." + name + ".2147483646-0.tmp", "a save killed before its rename");
        WriteFile(path + ".tmp", "killed, or the player's");
        records::LoadSettings(path);
        EXPECT_EQ(records::g_settings.settings.music_volume, 4);
        std::set<std::string> listing;
        for (const auto& e : std::filesystem::directory_iterator(folder)) listing.insert(e.path().filename());
        if (path == own) {
            EXPECT_EQ(listing, std::set<std::string>{name});
        } else {
            EXPECT_EQ(listing, (std::set<std::string>{name, name + ".tmp", "." + name + ".2147483646-0.tmp"}));
        }
    }
    if (saved_config)
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    RemoveAll(dir);
}

TEST(Settings, WrittenAtomicallyIntoAFolderOfItsOwnAndReadBackTheSame) {
    const std::string dir = TempDir("settings-write");
    const std::string path = dir + "/config/lun-tavo/settings";
    records::LoadSettings(path);  // missing: the defaults
    EXPECT_EQ(records::g_settings.settings, records::Settings{});
    records::Settings& s = records::g_settings.settings;
    s.music_volume = 0;
    s.effect_volume = 7;
    s.keys[records::kDown] = "S";
    s.keys[records::kZ] = "Space";
    s.fullscreen = false;
    s.whole_multiples = true;
    s.pause_on_focus_loss = false;
    const records::Settings written = s;
    ASSERT_TRUE(records::SaveSettings());
    std::vector<std::string> listing;
    for (const auto& e : std::filesystem::directory_iterator(dir + "/config/lun-tavo"))
        listing.push_back(e.path().filename());
    EXPECT_EQ(listing, std::vector<std::string>{"settings"});  // no temporary left behind
    records::LoadSettings(path);
    EXPECT_EQ(records::g_settings.settings, written);
    EXPECT_EQ(records::g_settings.file, records::SettingsFile::kWritable);
    RemoveAll(dir);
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
// same screen and, left at once, writes the same file. Headless runs honour
// the settings' keys as a window does, so once Down is S and Z is Space the
// script moves with S and confirms with Space: the old keys do nothing.
TEST(Settings, TheSettingsScreenChangesEverySettingAndSavesOnLeaving) {
    const std::string dir = MakeGameFolder("settings-screen");
    const std::string path = dir + "/settings";
    // Title, the menu's third item (configuration), then S.
    auto to_settings = [](const char* down, const char* z) {
        return std::string("130 ") + z + "\n131 -\n145 " + down + "\n146 -\n147 " + down + "\n148 -\n150 " + z +
               "\n151 -\n200 k:S\n201 -\n";
    };
    std::string keys = to_settings("down", "z");
    int f = 210;
    auto press = [&](const std::string& key) {
        keys += std::to_string(f) + " " + key + "\n" + std::to_string(f + 1) + " -\n";
        f += 3;
    };
    press("left");  // music 9
    press("left");  // music 8
    press("down");
    for (int i = 0; i < 10; ++i) press("left");  // effects 0
    press("down");                               // the key for Down
    press("z");
    press("k:S");   // Down is now S
    press("down");  // the Down arrow does nothing now
    press("k:S");   // the key for Left
    press("k:S");   // Right
    press("k:S");   // Up
    press("k:S");   // Z
    press("z");
    press("k:S");      // refused: the key for Down
    press("k:Space");  // Z is now Space
    press("k:S");      // X
    press("k:S");      // start in
    press("right");    // a window
    press("k:S");      // scaling
    press("z");        // nothing: Z's place is no longer Z
    press("k:Space");  // whole multiples
    press("k:S");      // focus
    press("left");     // off
    press("k:S");      // the buttons held
    press("k:S");      // practice speed, in quarters
    press("left");     // 3/4
    press("left");     // 1/2
    press("left");     // 1/2: the slowest
    press("k:S");      // practice retry
    press("k:Space");  // on
    press("x");        // save and leave
    const std::vector<std::string> options = {"--settings", path, "--frames", std::to_string(f + 20)};
    GameRun r = RunGame(dir, keys, options);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> w;
    records::SettingsFile file;
    const records::Settings s = records::ParseSettings(ReadFile(path), &w, &file);
    EXPECT_TRUE(w.empty()) << w[0];
    EXPECT_EQ(s.music_volume, 8);
    EXPECT_EQ(s.effect_volume, 0);
    EXPECT_EQ(s.keys[records::kDown], "S");
    EXPECT_EQ(s.keys[records::kLeft], "");  // the Down arrow moved nothing
    EXPECT_EQ(s.keys[records::kZ], "Space");
    EXPECT_FALSE(s.fullscreen);
    EXPECT_TRUE(s.whole_multiples);
    EXPECT_FALSE(s.pause_on_focus_loss);
    EXPECT_EQ(s.practice_quarters, 2);
    EXPECT_TRUE(s.practice_retry);
    // Again with that file, with the keys it names: in, out, and the file is the same.
    const std::string first = ReadFile(path);
    const std::vector<std::string> again = {"--settings", path, "--frames", "260"};
    r = RunGame(dir, to_settings("k:S", "k:Space") + "220 x\n221 -\n", again);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(StateField(r.state, "scene"), "config");
    EXPECT_EQ(ReadFile(path), first);
    RemoveAll(dir);
}

// What the screen says about its file, drawn in the built game's lettering
// under the lines: nothing for a good file; words for a newer version's file,
// and for a save that fails, where the first X stays to say so and the second
// leaves.
TEST(Settings, TheScreenSaysWhenTheSettingsAreKeptOrCannotBeSaved) {
    const std::string dir = TempDir("settings-notice");
    const std::string good = dir + "/good", newer = dir + "/newer";
    WriteFile(good, R"({"version": 1})");
    WriteFile(newer, R"({"version": 2})");
    // A name so long that no temporary can be made beside it: every save fails.
    const std::string unsaved = dir + "/unsaved/" + std::string(250, 's');
    MakeDirs(dir + "/unsaved");
    const std::string to_settings = "130 z\n131 -\n145 down\n146 -\n147 down\n148 -\n150 z\n151 -\n200 k:S\n201 -\n";
    auto notice_pixels = [&](const std::string& settings, const std::string& more, int shot, std::string* scene) {
        const std::string png = dir + "/shot.png", state = dir + "/state.json";
        WriteFile(dir + "/input.txt", to_settings + more);
        const int status =
            fixtures::Run({LT_GAME_EXE, "--headless", "--data", LT_BUILD_DIR, "--save-dir", dir + "/sd", "--settings",
                           settings, "--input", dir + "/input.txt", "--frames", std::to_string(shot + 30), "--shot",
                           std::to_string(shot) + ":" + png, "--state", state});
        EXPECT_EQ(status, 0);
        *scene = StateField(ReadFile(state), "scene");
        media::Pixels px;
        if (!media::DecodeImage(ReadFile(png), &px) || px.w != 640) return -1;
        int bright = 0;
        for (int y = 398; y < 440; ++y)  // the notice's lines, from menus::kSettingsNoticeTop
            for (int x = 40; x < 600; ++x) bright += px.rgba[(size_t(y) * 640 + size_t(x)) * 4 + 2] > 0xC0;
        return bright;
    };
    std::string scene;
    const int none = notice_pixels(good, "", 230, &scene);
    // However many lines the settings table gives the screen, none of them,
    // nor the bar under the last one chosen (Up from the first), reaches
    // into the notice's lines.
    EXPECT_EQ(none, 0);
    EXPECT_EQ(notice_pixels(good, "210 up\n211 -\n", 230, &scene), 0);
    EXPECT_GT(notice_pixels(newer, "", 230, &scene), none + 200);
    // Music down, then X: the save fails, the screen stays and says so; X again leaves.
    EXPECT_GT(notice_pixels(unsaved, "210 left\n211 -\n215 x\n216 -\n", 230, &scene), none + 200);
    EXPECT_EQ(scene, "settings");
    notice_pixels(unsaved, "210 left\n211 -\n215 x\n216 -\n225 x\n226 -\n", 240, &scene);
    EXPECT_EQ(scene, "config");
    RemoveAll(dir);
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
        GameRun r = RunGame(dir, keys, std::vector<std::string>{"--settings", path, "--frames", "640"});
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
        EXPECT_EQ(StateField(r.state, "scene"), "config") << c.what << ": left the settings, no pause";
        std::vector<std::string> w;
        records::SettingsFile file{};
        const records::Settings s = records::ParseSettings(ReadFile(path), &w, &file);
        EXPECT_EQ(s.keys[records::kDown], c.down) << c.what;
        std::filesystem::remove_all(dir);
    }
}

}  // namespace
