// The picture story, the staff roll's timing and the music room, through the
// headless program on fixture assets.
#include <gtest/gtest.h>

#include "game_folder.h"
#include "game/game.h"

namespace {

using namespace fixtures;

constexpr uint32_t kPicture = 0xC06020, kLine0 = 0x40E040, kLine1 = 0x4040E0;
// Title (Z), menu item 1 (Z), the help pages (Z, Z): the story's first frame is 211.
const char* kToGame = "130 z\n131 -\n145 z\n146 -\n185 z\n186 -\n200 z\n201 -\n";

std::string StoryFolder(const std::string& tag, const std::string& script) {
    std::string dir = MakeGameFolder(tag);
    WritePicture(dir + "/data/res/novel/p1.png", Picture(640, 480, kPicture));
    Picture text(512, 60, 0xFF00FF);
    text.Fill(0, 0, 512, 30, kLine0);
    text.Fill(0, 30, 512, 30, kLine1);
    WritePicture(dir + "/data/res/novel/novel.png", text);
    WriteFile(dir + "/data/res/game/nv0.txt", script);
    return dir;
}

uint32_t Shot(const std::string& dir, int frame, int x, int y) {
    return ShotPixel(dir + "/" + std::to_string(frame) + ".png", x, y);
}

std::string Shots(const std::string& dir, std::initializer_list<int> frames) {
    std::string s;
    for (int f : frames) s += " --shot " + std::to_string(f) + ":" + dir + "/" + std::to_string(f) + ".png";
    return s;
}

uint32_t Scaled(uint32_t rgb, int alpha) {
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) out |= ((((rgb >> shift) & 255) * uint32_t(alpha)) / 255) << shift;
    return out;
}

TEST(Story, CrossFadeTakes33FramesAndTextWaitsEightFrames) {
    std::string dir = StoryFolder("story", "3 2 b data/res/novel/p1.png m 0 m 1");
    // b runs on frames 211 ... 243; m 0 from 244. Z on 246 is too early and,
    // held, never counts again; Z on 252 (t = 8) advances.
    GameRun r = RunGame(dir, std::string(kToGame) + "246 z\n251 -\n252 z\n253 -\n",
                        "--frames 260" + Shots(dir, {212, 244, 245, 252, 253, 254}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Shot(dir, 212, 10, 10), 0x000000u);  // fading in from black
    uint32_t last = Shot(dir, 244, 10, 10);        // the last fade frame: alpha 247
    EXPECT_NEAR(double((last >> 16) & 255), double((Scaled(kPicture, 247) >> 16) & 255), 1.0);
    EXPECT_EQ(Shot(dir, 245, 10, 10), kPicture);  // opaque from the next frame on
    EXPECT_EQ(Shot(dir, 252, 100, 420), kLine0);
    EXPECT_EQ(Shot(dir, 253, 100, 420), kLine0);
    EXPECT_EQ(Shot(dir, 254, 100, 420), kLine1);
}

TEST(Story, ZOnTheFirstFrameSwitchesAtOnceAndMissingCommandsAreSkipped) {
    std::string dir = StoryFolder("novelz", "9 2 b data/res/novel/p1.png b 0");
    GameRun r =
        RunGame(dir, std::string(kToGame) + "211 z\n212 -\n", "--frames 260" + Shots(dir, {212, 213, 240, 246}));
    EXPECT_EQ(Shot(dir, 212, 10, 10), 0x000000u);  // Z on t = 0: the picture is taken at once...
    EXPECT_EQ(Shot(dir, 213, 10, 10), kPicture);   // ...and is whole when the next command starts
    // 212 ... 244: the fade to black; then the game starts with its stage flash.
    uint32_t fading = Shot(dir, 240, 10, 10);
    EXPECT_LT((fading >> 16) & 255, (kPicture >> 16) & 255);
    EXPECT_EQ(StateField(r.state, "scene"), "game");
}

TEST(Ending, TimingFileDefaultsAndTheRollsLastPosition) {
    game::RollTiming none;  // no file: everything 0
    EXPECT_EQ(none.hold, 0);
    game::RollTiming t{0, 100, 0};
    EXPECT_FLOAT_EQ(480.0f - game::RollOffset(t, 99), 480.0f - 495.0f);
    t = {0, 3, 10};
    EXPECT_FLOAT_EQ(game::RollOffset(t, 2), float(700.0 / 3 * 2));
}

TEST(MusicRoom, StripsAroundTheSelectionAndTheSettleDelay) {
    std::string dir = MakeGameFolder("music");
    WritePicture(dir + "/data/res/listen/back.jpg", Picture(640, 480, 0x000000));
    // Strip 1 belongs to the track whose path is too long: it is never shown.
    Picture strips(256, 120, 0xFF00FF);
    strips.Fill(0, 0, 256, 28, 0xFF0000);
    strips.Fill(0, 30, 256, 28, 0xFFFFFF);
    strips.Fill(0, 60, 256, 28, 0x00FF00);
    strips.Fill(0, 90, 256, 28, 0x0000FF);
    WritePicture(dir + "/data/res/listen/listen.png", strips);
    WriteFile(dir + "/data/res/listen/listen.txt",
              "4 data/res/a.ogg data/res/a_path_of_more_than_32_characters.ogg data/res/b.ogg data/res/c.ogg");
    // Title menu item 4: the room's fade-in is 177 ... 191, its list from 192.
    const std::string to_room = "130 z\n131 -\n145 down\n146 -\n147 down\n148 -\n149 down\n150 -\n151 z\n152 -\n";
    GameRun r = RunGame(dir, to_room, "--frames 196" + Shots(dir, {195}));
    EXPECT_EQ(StateField(r.state, "scene"), "music");
    EXPECT_EQ(StateField(r.state, "music"), "data/res/a.ogg");
    // Index 0 of three: tracks 1, 2, 0, 1, 2 from the top, edges fading.
    const uint32_t rows[5] = {0x005500, 0x0000AA, 0xFF0000, 0x00AA00, 0x000055};
    for (int o = 0; o < 5; ++o) EXPECT_EQ(Shot(dir, 195, 300, 170 + 30 * o), rows[o]) << o;
    // Down on 200: the track starts on the 14th frame after the move.
    r = RunGame(dir, to_room + "200 down\n201 -\n", "--frames 215");
    EXPECT_EQ(StateField(r.state, "music"), "data/res/a.ogg");
    r = RunGame(dir, to_room + "200 down\n201 -\n", "--frames 216");
    EXPECT_EQ(StateField(r.state, "music"), "data/res/b.ogg");
    // One track: the same strip in every row.
    WriteFile(dir + "/data/res/listen/listen.txt", "1 data/res/a.ogg");
    r = RunGame(dir, to_room, "--frames 196" + Shots(dir, {195}));
    const uint32_t one[5] = {0x550000, 0xAA0000, 0xFF0000, 0xAA0000, 0x550000};
    for (int o = 0; o < 5; ++o) EXPECT_EQ(Shot(dir, 195, 300, 170 + 30 * o), one[o]) << o;
    // No tracks: back to the title right after the fade-in, the music left alone.
    WriteFile(dir + "/data/res/listen/listen.txt", "0");
    r = RunGame(dir, to_room, "--frames 196");
    EXPECT_EQ(StateField(r.state, "scene"), "title");
    EXPECT_EQ(StateField(r.state, "music"), "data/res/title/title.ogg");
}

}  // namespace
