// Replays that know what they were made with, and the list of every replay,
// through the real program on a fixture game folder: the record beside each
// replay the game writes, the notice for other game data and --strict, and
// the replays screen's second page.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "fixtures.h"
#include "game_folder.h"

namespace {

using namespace fixtures;

// Title (Z), menu item 1 (Z), then the two help pages (Z, Z): the game's
// first frame step is 211. The fixture game is lost on its second stage.
const char* kToGame = "130 z\n131 -\n145 z\n146 -\n185 z\n186 -\n200 z\n201 -\n";

struct Recorded {
    std::string dir, replay, name;
    GameRun run;
};

Recorded RecordGame(const std::string& tag) {
    Recorded r;
    r.dir = MakeGameFolder(tag);
    WriteFile(r.dir + "/data/res/game/stg0.txt", "2 30\n0 s 500 -125 0 100 e\n1 s 400 -125 0 100 e\n");
    WriteFile(r.dir + "/data/res/game/stg1.txt", "1 30\n5 s 400 -125 0 100 e\n");
    r.run = RunGame(r.dir, std::string(kToGame) + "215 right\n217 -\n900 z\n901 -\n", "--frames 1000");
    r.name = StateField(r.run.state, "/table/0/name");
    r.replay = r.dir + "/data/sd/r" + r.name + ".qv";
    return r;
}

nlohmann::json Json(const std::string& text) { return nlohmann::json::parse(text, nullptr, false); }

TEST(ReplayRecord, EachReplayTheGameWritesHasARecordAndTheRecentFolderACopy) {
    Recorded rec = RecordGame("record");
    ASSERT_EQ(rec.run.status, 0) << rec.run.err;
    const nlohmann::json record = Json(ReadFile(rec.dir + "/data/sd/r" + rec.name + ".json"));
    ASSERT_TRUE(record.is_object());
    EXPECT_EQ(record["version"], 1);
    EXPECT_EQ(record["kind"], "game");
    EXPECT_EQ(record["summary"], StateField(rec.run.state, "last_game"));
    EXPECT_EQ(record["data"].get<std::string>().size(), 16u);
    EXPECT_FALSE(record["game"].get<std::string>().empty());
    const std::string recent = rec.dir + "/data/sd/recent/r" + rec.name;
    EXPECT_EQ(ReadFile(recent + ".qv"), ReadFile(rec.replay));
    EXPECT_EQ(Json(ReadFile(recent + ".json")), record);
    RemoveAll(rec.dir);
}

// --replay with each kind of record: none plays as always; the game's own
// plays silently; one naming other data (the stage script edited since) is
// told in one line, or refused with --strict; one that is no record is no
// record.
TEST(ReplayRecord, OtherGameDataIsToldInOneLineAndRefusedWhenStrict) {
    Recorded rec = RecordGame("other-data");
    ASSERT_EQ(rec.run.status, 0) << rec.run.err;
    const std::string record_path = rec.dir + "/data/sd/r" + rec.name + ".json";
    const std::string record = ReadFile(record_path);
    const std::string line = StateField(rec.run.state, "last_game");
    const std::string script = ReadFile(rec.dir + "/data/res/game/stg1.txt");
    struct Case {
        const char* what;
        const char* record;  // nullptr: the game's own; "" none
        bool edited;         // the stage script changed after the game
        bool strict;
        int status;
        bool told;
    };
    const Case cases[] = {
        {"no record", "", false, false, 0, false},
        {"no record, strict", "", false, true, 0, false},
        {"its own", nullptr, false, true, 0, false},
        {"its own, data edited since", nullptr, true, false, 0, true},
        {"its own, data edited since, strict", nullptr, true, true, 1, true},
        {"no record, data edited since, strict", "", true, true, 0, false},
        {"not a record", "{\"kind\": 3", true, true, 0, false},
    };
    for (const Case& c : cases) {
        if (!c.record)
            WriteFile(record_path, record);
        else if (*c.record)
            WriteFile(record_path, c.record);
        else
            RemoveAll(record_path);
        WriteFile(rec.dir + "/data/res/game/stg1.txt", c.edited ? "1 30\n3 s 400 -125 0 100 e\n" : script);
        std::vector<std::string> args = {LT_GAME_EXE, "--headless", "--data", rec.dir, "--replay", rec.replay};
        if (c.strict) args.push_back("--strict");
        std::string out, err;
        EXPECT_EQ(fixtures::Run(args, &out, &err), c.status) << c.what << ": " << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), c.told ? 1 : 0) << c.what << ": " << err;
        if (c.told) { EXPECT_NE(err.find("other game data"), std::string::npos) << c.what << ": " << err; }
        // Refused: no result line. Otherwise the edited data shows another game.
        if (c.status == 1) { EXPECT_TRUE(out.empty()) << c.what; }
        if (c.status == 0 && !c.edited) { EXPECT_EQ(out, line + "\n") << c.what; }
        if (c.status == 0 && c.edited) { EXPECT_NE(out, line + "\n") << c.what; }
    }
    RemoveAll(rec.dir);
}

// The player's input display: off, the game's picture is as it always was;
// on, the buttons held light in the top left corner and nothing else moves.
TEST(InputDisplay, TheSettingLightsTheButtonsHeldOverTheGameAndOffChangesNoPicture) {
    const std::string dir = MakeGameFolder("input-display");
    WriteFile(dir + "/data/res/game/stg0.txt", "2 30\n0 s 500 -125 0 100 e\n");
    const std::string keys = std::string(kToGame) + "215 up\n260 -\n";
    // The screen on a game frame with Up held; the PNG's path.
    auto shot = [&](const std::string& name, const char* settings) {
        const std::string png = dir + "/" + name + ".png";
        std::vector<std::string> options = {"--frames", "240", "--shot", "230:" + png};
        if (settings) {
            WriteFile(dir + "/settings", settings);
            options.insert(options.end(), {"--settings", dir + "/settings"});
        }
        const GameRun r = RunGame(dir, keys, options);
        EXPECT_EQ(r.status, 0) << r.err;
        return png;
    };
    const std::string plain = shot("plain", nullptr);
    const std::string off = shot("off", "{\"version\": 1, \"input_display\": false}");
    const std::string on = shot("on", "{\"version\": 1, \"input_display\": true}");
    ASSERT_FALSE(ReadFile(plain).empty());
    EXPECT_EQ(ReadFile(off), ReadFile(plain));
    // Up (held) lit, Down below it not; away from the corner the same picture.
    const uint32_t lit = ShotPixel(on, 34, 18), unlit = ShotPixel(on, 34, 50);
    EXPECT_NE(lit, unlit);
    EXPECT_NE(lit, ShotPixel(plain, 34, 18));
    EXPECT_NE(unlit, ShotPixel(plain, 34, 50));
    for (auto [x, y] : {std::pair{320, 240}, std::pair{600, 40}, std::pair{120, 100}, std::pair{300, 460}})
        EXPECT_EQ(ShotPixel(on, x, y), ShotPixel(plain, x, y)) << x << "," << y;
    RemoveAll(dir);
}

// ---- the replays screen's list, on the game's own data ----

const std::string kFullGame = std::string(LT_SOURCE_DIR) + "/tests/data/full-game.qv";

// The viewer says it too, in one line at the foot of the picture, over the
// replay's own picture: elsewhere the screen is the plain playback's.
TEST(ReplayRecord, TheViewerSaysOtherGameDataInOneLineOnScreen) {
    const std::string dir = TempDir("other-data-screen");
    WriteFile(dir + "/game.qv", ReadFile(kFullGame));
    // Ended on the frame after the shot, in the middle of the replay: all it
    // held is let go (nothing is said but the notice).
    auto shot = [&](const std::string& name, int lines) {
        const std::string png = dir + "/" + name + ".png";
        std::string err;
        EXPECT_EQ(fixtures::Run({LT_GAME_EXE, "--headless", "--data", LT_BUILD_DIR, "--save-dir", dir + "/sd",
                                 "--replay", dir + "/game.qv", "--frames", "301", "--shot", "300:" + png},
                                nullptr, &err),
                  0);
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), lines) << err;
        return png;
    };
    const std::string plain = shot("plain", 0);
    WriteFile(dir + "/game.json", "{\"version\": 1, \"kind\": \"game\", \"data\": \"0123456789abcdef\"}");
    const std::string told = shot("told", 1);
    int differ = 0;
    for (int x = 40; x < 600; x += 4) differ += ShotPixel(told, x, 433) != ShotPixel(plain, x, 433);
    EXPECT_GT(differ, 100) << "no line at the foot";
    for (auto [x, y] : {std::pair{320, 240}, std::pair{100, 100}, std::pair{500, 300}, std::pair{320, 400}})
        EXPECT_EQ(ShotPixel(told, x, y), ShotPixel(plain, x, y)) << x << "," << y;
    RemoveAll(dir);
}

// Title (Z), Replays (Down, Z), then Right: the list from frame step 181.
std::string ToTheList(const std::string& then) {
    return "130 z\n131 -\n145 down\n146 -\n150 z\n151 -\n180 right\n181 -\n" + then;
}

struct ListRun {
    int status = -1;
    std::string state, err;
};

ListRun RunList(const std::string& dir, const std::string& keys, int frames) {
    WriteFile(dir + "/in.txt", keys);
    ListRun r;
    r.status = fixtures::Run({LT_GAME_EXE, "--headless", "--data", LT_BUILD_DIR, "--save-dir", dir + "/sd", "--input",
                              dir + "/in.txt", "--frames", std::to_string(frames), "--state", dir + "/state.json"},
                             nullptr, &r.err);
    r.state = ReadFile(dir + "/state.json");
    return r;
}

// A replay a friend sent, copied into replays/: on the list with its
// figures (kept in the index), and Z plays it.
TEST(ReplayList, AReplayCopiedIntoTheFolderIsListedWithItsFiguresAndPlays) {
    const std::string dir = TempDir("list-plays");
    WriteFile(dir + "/sd/replays/from a friend.qv", ReadFile(kFullGame));
    ListRun r = RunList(dir, ToTheList("200 z\n201 -\n"), 300);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(StateField(r.state, "scene"), "novel");  // the replay opens with the story
    EXPECT_EQ(StateField(r.state, "playing_back"), "true");
    const nlohmann::json index = Json(ReadFile(dir + "/sd/replays.idx"));
    ASSERT_TRUE(index.is_object());
    EXPECT_EQ(index["version"], 1);
    ASSERT_EQ(index["replays"].size(), 1u);
    EXPECT_EQ(index["replays"][0]["summary"], "frames=14565 score=6697 lives=2 stage=2 cleared=1");
    EXPECT_EQ(index["replays"][0]["size"], ReadFile(kFullGame).size());
    RemoveAll(dir);
}

// Delete asks first: X keeps the file, Z deletes it. The table's replay and
// what is not a file of the player's are never deleted.
TEST(ReplayList, DeletingTakesTheQuestionAndTouchesNothingElse) {
    struct Case {
        const char* what;
        const char* keys;
        bool kept;
    };
    const Case cases[] = {
        {"asked, then kept", "200 k:Delete\n201 -\n210 x\n211 -\n", true},
        {"asked, then deleted", "200 k:Delete\n201 -\n210 z\n211 -\n", false},
        {"no question, no deletion", "200 z\n201 -\n", true},
    };
    for (const Case& c : cases) {
        const std::string dir = TempDir("list-delete");
        WriteFile(dir + "/sd/replays/mine.qv", ReadFile(kFullGame));
        WriteFile(dir + "/sd/replays/notes.txt", "not a replay");
        ListRun r = RunList(dir, ToTheList(c.keys), 240);
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
        EXPECT_EQ(!ReadFile(dir + "/sd/replays/mine.qv").empty(), c.kept) << c.what;
        EXPECT_EQ(ReadFile(dir + "/sd/replays/notes.txt"), "not a replay") << c.what;
        RemoveAll(dir);
    }
}

}  // namespace
