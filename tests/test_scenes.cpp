// Scene tests: the real program, headless, on a folder of fixture assets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "game_folder.h"
#include "records/records.h"

namespace {

using namespace fixtures;

// Frame steps: the logo runs 0 ... 114, the title fades in over 115 ... 129 and
// its prompt loop starts at 130.
constexpr int kFirstPrompt = 130;

std::string Shots(const std::string& dir, std::initializer_list<int> frames) {
    std::string s;
    for (int f : frames) s += " --shot " + std::to_string(f) + ":" + dir + "/" + std::to_string(f) + ".png";
    return s;
}

uint32_t Pixel(const std::string& dir, int frame, int x, int y) {
    return ShotPixel(dir + "/" + std::to_string(frame) + ".png", x, y);
}

TEST(Logo, Takes115FramesAndShowsItsBackgroundsInOrder) {
    std::string dir = MakeGameFolder("logo");
    GameRun r = RunGame(dir, "", "--frames 115" + Shots(dir, {2, 5, 10, 25, 42, 59, 100}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(StateField(r.state, "scene"), "logo");
    EXPECT_EQ(Pixel(dir, 2, 10, 300), 0x000000u);
    EXPECT_EQ(Pixel(dir, 5, 10, 300), 0x000000u);
    EXPECT_EQ(Pixel(dir, 5, 100, 220), kLogoPiece[0]);  // P0 plain over black
    EXPECT_EQ(Pixel(dir, 10, 10, 300), 0xFFFFFFu);
    EXPECT_EQ(Pixel(dir, 10, 100, 220), 0x000000u);  // P0 dark over white
    EXPECT_EQ(Pixel(dir, 25, 10, 300), 0xFF2727u);   // red: (255, 100, 100) tinted (255, 100, 100)
    EXPECT_EQ(Pixel(dir, 25, 100, 220), kLogoPiece[1]);
    EXPECT_EQ(Pixel(dir, 42, 10, 300), 0xFFFFFFu);
    EXPECT_EQ(Pixel(dir, 59, 100, 220), kLogoPiece[3]);  // P3 plain over black
    uint32_t fading = Pixel(dir, 100, 100, 220);         // P3 at alpha 255 - 25 * 255 / 33
    EXPECT_LT(fading & 0xFF, 0x50u);
    EXPECT_GT(fading & 0xFF, 0x30u);
    r = RunGame(dir, "", "--frames 116");
    EXPECT_EQ(StateField(r.state, "scene"), "title");
}

TEST(Title, ReturnsTheDemoRequestAfter660IdleFrames) {
    std::string dir = MakeGameFolder("idle");
    int last = kFirstPrompt + 659;
    GameRun r = RunGame(dir, "", "--frames " + std::to_string(last + 3) + Shots(dir, {last, last + 1, last + 2}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Pixel(dir, last + 1, 10, 300), kTitleBack);  // the last prompt frame
    EXPECT_EQ(Pixel(dir, last + 2, 10, 300), 0x000000u);   // the title again, fading in from black
    // Pressed on the last idle frame, Z still opens the menu.
    r = RunGame(dir, std::to_string(last) + " z\n" + std::to_string(last + 1) + " -\n",
                "--frames " + std::to_string(last + 30) + Shots(dir, {last + 25}));
    EXPECT_EQ(Pixel(dir, last + 25, 250, 135), kPanel);
}

TEST(Title, MenuCursorWrapsAndConfirmsExit) {
    std::string dir = MakeGameFolder("menu");
    // Menu frames start at 141 after the 10-frame box animation.
    std::string input = "130 z\n131 -\n145 up\n146 -\n";
    GameRun r = RunGame(dir, input, "--frames 150" + Shots(dir, {145, 147}));
    EXPECT_EQ(Pixel(dir, 145, 250, 135), kPanel);
    EXPECT_EQ(Pixel(dir, 145, 220, 142 + 5), kMenuCursor);           // index 0
    EXPECT_EQ(Pixel(dir, 147, 220, 142 + 36 * 5 + 5), kMenuCursor);  // Up wrapped to the last row, exit
    // Down from the last row wraps to 0; then Up to it again and Z: exit, status 0.
    input += "148 down\n149 -\n152 up\n153 -\n156 z\n157 -\n";
    r = RunGame(dir, input, "--frames 1000");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(StateField(r.state, "exit"), "quit");
    EXPECT_LT(std::stoi(StateField(r.state, "frame")), 200);
}

TEST(Title, MenuClosesAfter330IdleFramesAndXCancels) {
    std::string dir = MakeGameFolder("menuidle");
    GameRun r = RunGame(dir, "130 z\n131 -\n", "--frames 500" + Shots(dir, {470, 490}));
    EXPECT_EQ(Pixel(dir, 470, 250, 135), kPanel);  // menu frame 141 + 328
    EXPECT_NE(Pixel(dir, 490, 250, 135), kPanel);  // closed at 470, prompt again from 481
    r = RunGame(dir, "130 z\n131 -\n150 x\n151 -\n", "--frames 170" + Shots(dir, {165}));
    EXPECT_NE(Pixel(dir, 165, 250, 135), kPanel);
    // X on the prompt does nothing.
    r = RunGame(dir, "130 x\n131 -\n", "--frames 140" + Shots(dir, {139}));
    EXPECT_NE(Pixel(dir, 139, 250, 135), kPanel);
    EXPECT_EQ(Pixel(dir, 139, 10, 300), kTitleBack);
}

TEST(Pause, OpensOnEscapeAndEachItemDoesItsJob) {
    std::string dir = MakeGameFolder("pause");
    const std::string open = "200 esc\n201 -\n";
    // While open: the pause scene, and the global frame counter stands still.
    GameRun r = RunGame(dir, open, "--frames 203" + Shots(dir, {202}));
    EXPECT_EQ(StateField(r.state, "scene"), "pause");
    EXPECT_EQ(StateField(r.state, "frame"), "200");
    EXPECT_EQ(Pixel(dir, 202, 10, 300), kBackdrop);
    EXPECT_EQ(Pixel(dir, 202, 240, 255), kPauseCursor);
    // Continue: the title carries on where it was.
    r = RunGame(dir, open + "204 z\n205 -\n", "--frames 210" + Shots(dir, {207}));
    EXPECT_EQ(StateField(r.state, "scene"), "title");
    EXPECT_EQ(Pixel(dir, 207, 10, 300), kTitleBack);
    EXPECT_EQ(StateField(r.state, "frame"), "205");
    // X with the cursor on quit still continues.
    r = RunGame(dir, open + "202 up\n203 -\n204 x\n205 -\n", "--frames 210" + Shots(dir, {207}));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(StateField(r.state, "exit"), "quit");
    EXPECT_EQ(StateField(r.state, "frame"), "205");
    EXPECT_EQ(Pixel(dir, 207, 10, 300), kTitleBack);
    // Return to title: the title starts again, fading in from black.
    r = RunGame(dir, open + "202 down\n203 -\n204 z\n205 -\n", "--frames 210" + Shots(dir, {206, 207}));
    EXPECT_EQ(Pixel(dir, 206, 10, 300), kTitleBack);
    EXPECT_EQ(Pixel(dir, 207, 10, 300), 0x000000u);
    // Quit ends the program at once with status 0.
    r = RunGame(dir, open + "202 up\n203 -\n204 z\n205 -\n", "--frames 1000");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(StateField(r.state, "exit"), "quit");
    EXPECT_EQ(StateField(r.state, "frame"), "200");
    EXPECT_TRUE(r.err.empty()) << r.err;
}

// Title (Z), menu item 1 (Z), then the two help pages (Z, Z): the game's
// first frame step is 211.
const char* kToGame = "130 z\n131 -\n145 z\n146 -\n185 z\n186 -\n200 z\n201 -\n";
constexpr int kFirstGameFrame = 211;

TEST(Game, PlaysFixtureStagesToTheEndState) {
    std::string dir = MakeGameFolder("stages");
    // Stage 0: a ball falls 80 pixels right of the player (grazing, not hitting),
    // then the stage clears. Stage 1: a ball falls onto the player. Stage 2: nothing.
    WriteFile(dir + "/data/res/game/stg0.txt", "2 30\n0 s 500 -125 0 100 e\n2 C e\n");
    WriteFile(dir + "/data/res/game/stg1.txt", "1 30\n0.5 s 400 -125 0 100 e\n");
    WriteFile(dir + "/data/res/game/stg2.txt", "0 30\n");
    GameRun r = RunGame(dir, kToGame, "--frames " + std::to_string(kFirstGameFrame + 400));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(StateField(r.state, "scene"), "game");
    EXPECT_EQ(StateField(r.state, "stage"), "2");
    EXPECT_EQ(StateField(r.state, "lives"), "1");
    int score = std::stoi(StateField(r.state, "score"));
    EXPECT_GT(score, 3);
    EXPECT_LT(score, 20);
    EXPECT_EQ(StateField(r.state, "player"), "[320.0,300.0]");
    // The same input gives the same game.
    GameRun again = RunGame(dir, kToGame, "--frames " + std::to_string(kFirstGameFrame + 400));
    EXPECT_EQ(again.state, r.state);
}

// A game lost on its second stage, recorded, then played back from its file.
struct Recorded {
    GameRun run;
    std::string replay;
};

Recorded RecordGame(const std::string& tag, const std::string& extra_input) {
    std::string dir = MakeGameFolder(tag);
    WriteFile(dir + "/data/res/game/stg0.txt", "2 30\n0 s 500 -125 0 100 e\n1 s 400 -125 0 100 e\n");
    // Late enough for the player to be hittable again after the first hit.
    WriteFile(dir + "/data/res/game/stg1.txt", "1 30\n5 s 400 -125 0 100 e\n");
    std::string input = std::string(kToGame) + "215 right\n217 -\n" + extra_input + "900 z\n901 -\n";
    Recorded r;
    r.run = RunGame(dir, input, "--frames 1000");
    std::string name = StateField(r.run.state, "/table/0/name");
    r.replay = dir + "/data/sd/r" + name + ".qv";
    return r;
}

TEST(Replay, PlaysBackToTheSameEnd) {
    for (std::string extra : {"", "230 esc\n231 -\n240 z\n241 -\n"}) {
        Recorded rec = RecordGame("replay", extra);
        ASSERT_EQ(rec.run.status, 0) << rec.run.err;
        EXPECT_EQ(StateField(rec.run.state, "scene"), "title");
        EXPECT_EQ(StateField(rec.run.state, "lives"), "0");
        EXPECT_EQ(StateField(rec.run.state, "stage"), "1");
        std::string score = StateField(rec.run.state, "score");
        ASSERT_FALSE(ReadFile(rec.replay).empty()) << rec.replay;
        std::string dir = rec.replay.substr(0, rec.replay.find("/data/sd/"));
        std::string out;
        ASSERT_EQ(fixtures::Run({LT_GAME_EXE, "--headless", "--data", dir, "--replay", rec.replay}, &out), 0);
        EXPECT_NE(out.find("score=" + score + " lives=0 stage=1 cleared=0"), std::string::npos) << out << extra;
        std::string fast;
        ASSERT_EQ(
            fixtures::Run({LT_GAME_EXE, "--headless", "--nodraw", "--timedemo", "--data", dir, "--replay", rec.replay},
                          &fast),
            0);
        EXPECT_EQ(fast.substr(0, fast.find("fps=")), out);
        EXPECT_NE(fast.find("fps="), std::string::npos);
    }
}

TEST(Replay, ADamagedReplayIsFatal) {
    Recorded rec = RecordGame("badreplay", "");
    std::string bytes = ReadFile(rec.replay);
    ASSERT_GT(bytes.size(), 80u);
    bytes[3] ^= 1;
    WriteFile(rec.replay, bytes);
    std::string dir = rec.replay.substr(0, rec.replay.find("/data/sd/"));
    std::string err;
    EXPECT_EQ(fixtures::Run({LT_GAME_EXE, "--headless", "--data", dir, "--replay", rec.replay}, nullptr, &err), 1);
    EXPECT_NE(err.find(rec.replay), std::string::npos) << err;
    WriteFile(rec.replay, bytes.substr(0, bytes.size() - 3));
    EXPECT_EQ(fixtures::Run({LT_GAME_EXE, "--headless", "--data", dir, "--replay", rec.replay}, nullptr, &err), 1);
}

// A pad alone: Right on the pad opens the settings from the configuration
// screen, and their pad row asks the same two questions and saves the answers
// as the configuration screen does.
TEST(Config, ThePadsRightOpensTheSettingsWhosePadRowAsksForTheButtons) {
    std::string dir = MakeGameFolder("config_pad");
    const std::string to_config = "130 z\n131 -\n145 down\n146 -\n147 down\n148 -\n150 z\n151 -\n";
    // The settings' rows: up twice from the first is the pad's.
    const std::string to_pad_row = to_config + "200 pad2\n201 -\n210 up\n211 -\n213 up\n214 -\n216 z\n217 -\n";
    GameRun r = RunGame(dir, to_pad_row, "--frames 225");
    EXPECT_EQ(StateField(r.state, "scene"), "config") << r.err;
    // Pad button 3 for Z, 1 for X: the 1 still held as the settings come
    // back is not a press of the new X there.
    r = RunGame(dir, to_pad_row + "230 pad6\n232 -\n240 pad4\n262 -\n", "--frames 270");
    EXPECT_EQ(StateField(r.state, "scene"), "settings") << r.err;
    std::string cfg = ReadFile(dir + "/data/sd/cfg.qv");
    ASSERT_EQ(cfg.size(), 84u);
    uint8_t values[8];
    std::string cause;
    ASSERT_TRUE(records::UnsealPayload(std::vector<uint8_t>(cfg.begin(), cfg.end()), 8, values, &cause)) << cause;
    EXPECT_EQ(values[0], 6);
    EXPECT_EQ(values[4], 4);
}

TEST(Config, SavesPadButtonsAndCancelsWithX) {
    std::string dir = MakeGameFolder("config");
    // Title, menu: down twice to item 3, Z; then pad button 3 for Z and 1 for X.
    const std::string to_config = "130 z\n131 -\n145 down\n146 -\n147 down\n148 -\n150 z\n151 -\n";
    GameRun r = RunGame(dir, to_config + "200 pad6\n202 -\n210 pad4\n212 -\n", "--frames 300");
    EXPECT_EQ(r.status, 0) << r.err;
    std::string cfg = ReadFile(dir + "/data/sd/cfg.qv");
    ASSERT_EQ(cfg.size(), 84u);
    uint8_t values[8];
    std::string cause;
    ASSERT_TRUE(records::UnsealPayload(std::vector<uint8_t>(cfg.begin(), cfg.end()), 8, values, &cause)) << cause;
    EXPECT_EQ(values[0], 6);  // pad button 3 acts as Z
    EXPECT_EQ(values[4], 4);  // pad button 1 acts as X
    // Cancelling with X leaves the file as it was.
    r = RunGame(dir, to_config + "200 pad7\n202 -\n205 x\n206 -\n", "--frames 300");
    EXPECT_EQ(ReadFile(dir + "/data/sd/cfg.qv"), cfg);
    EXPECT_EQ(StateField(r.state, "scene"), "title");
    // Leaving through the pause menu saves the defaults.
    r = RunGame(dir, to_config + "200 esc\n201 -\n202 down\n203 -\n204 z\n205 -\n", "--frames 300");
    EXPECT_NE(ReadFile(dir + "/data/sd/cfg.qv"), cfg);
    EXPECT_EQ(ReadFile(dir + "/data/sd/cfg.qv").size(), 84u);
}

TEST(Startup, MissingOrWrongMarkerIsFatal) {
    std::string dir = MakeGameFolder("nomarker", false);
    GameRun r = RunGame(dir, "", "--frames 10");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("data/res/mirel.mrl"), std::string::npos) << r.err;
    EXPECT_EQ(StateField(r.state, "exit"), "fatal");
    dir = MakeGameFolder("badmarker", true, 12345);
    r = RunGame(dir, "", "--frames 10");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("data/res/mirel.mrl"), std::string::npos);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
}

TEST(Startup, ShippedArchiveHoldsTheMarker) {
    // The build's own folder: data/res.qv beside the executable.
    std::string out, err;
    int status = fixtures::Run({LT_GAME_EXE, "--headless", "--frames", "3"}, &out, &err);
    EXPECT_EQ(status, 0) << err;
}

}  // namespace

namespace {

// --mix: every frame the virtual clock pulls, in a WAV file whose sizes are
// filled in at exit; it needs the virtual clock.
TEST(Mix, TheFileHoldsEveryFramePulledAndItsSizes) {
    const std::string dir = MakeGameFolder("mix");
    const std::string wav = dir + "/mix.wav";
    GameRun r = RunGame(dir, "", std::vector<std::string>{"--frames", "100", "--mix", wav});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string bytes = ReadFile(wav);
    ASSERT_GT(bytes.size(), 58u);
    auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
               uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
    };
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(u32(4), bytes.size() - 8);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32(24), 44100u);
    EXPECT_EQ(bytes.substr(50, 4), "data");
    EXPECT_EQ(u32(54), bytes.size() - 58);
    EXPECT_EQ(u32(46), u32(54) / 8);  // the frames, in the fact chunk
    // 100 frame steps of 31 ms, give or take the first.
    EXPECT_NEAR(double(u32(46)) / 44100, 100 * 0.031, 0.1);
    // Samples as the mixer leaves them: finite, never past full scale.
    for (size_t at = 58; at + 4 <= bytes.size(); at += 4) {
        float v;
        memcpy(&v, bytes.data() + at, 4);
        ASSERT_TRUE(std::isfinite(v) && std::fabs(v) < 1.0f) << at;
    }
    r = RunGame(dir, "", "--frames 10 --mix-only data/res/circle/circle.ogg");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--mix-only needs --mix"), std::string::npos) << r.err;
    std::string err;
    EXPECT_EQ(fixtures::Run({LT_GAME_EXE, "--window", "--mix", wav}, nullptr, &err), 2);
    EXPECT_NE(err.find("--mix needs --headless"), std::string::npos) << err;
}

}  // namespace
