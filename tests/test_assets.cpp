// The shipped archive: every picture, sound and text the game opens is there,
// read through the game's own loaders, big enough for every piece cut from it.
#include <gtest/gtest.h>
#include <unistd.h>

#include "media/media.h"
#include "screens/screens.h"
#include "stage/stage_script.h"

namespace {

class Shipped : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(chdir(LT_BUILD_DIR), 0);
        media::Config c;
        c.headless = true;
        ASSERT_EQ(media::Start(c), media::StartResult::kOk);
        media::SetArchiveEnabled(true);
        media::SetArchiveExtension("qv");
        media::SetArchiveKey("k907lamp");
        media::SetColorKey(255, 0, 255);
    }
    static void TearDownTestSuite() { media::End(); }
};

// Each picture with the right and bottom edges of the pieces cut from it.
struct Picture { const char* path; int w, h; };
const Picture kPictures[] = {
    {"data/res/fps/fps.png", 200, 60},          {"data/res/system/back.jpg", 640, 480},
    {"data/res/pause/pause.png", 389, 273},     {"data/res/game/foone.png", 414, 224},
    {"data/res/game/enemy.png", 384, 446},      {"data/res/game/lineh.png", 640, 14},
    {"data/res/game/linev.png", 14, 480},       {"data/res/game/tips.png", 272, 140},
    {"data/res/game/score.png", 341, 31},       {"data/res/game/back0.jpg", 640, 1024},
    {"data/res/game/back1.jpg", 640, 1024},     {"data/res/game/back2.jpg", 640, 1024},
    {"data/res/game/catch.png", 720, 480},      {"data/res/game/ed.jpg", 640, 480},
    {"data/res/title/title.jpg", 640, 480},     {"data/res/title/menu.png", 480, 505},
    {"data/res/title/purpose.jpg", 640, 480},   {"data/res/title/howto.jpg", 640, 480},
    {"data/res/score/score.png", 498, 376},     {"data/res/replay/replay.png", 505, 173},
    {"data/res/replay/demo.png", 505, 173},     {"data/res/config/back.jpg", 640, 480},
    {"data/res/config/config.png", 491, 148},   {"data/res/listen/back.jpg", 640, 480},
    {"data/res/listen/listen.png", 256, 30 * 5 + 28}, {"data/res/circle/circle.png", 512, 320},
    {"data/res/novel/novel.png", 512, 30 * 8 + 30},   {"data/res/roll/roll.png", 512, 1000},
    {"data/res/novel/s0.jpg", 640, 480},        {"data/res/novel/s3.jpg", 640, 480},
};

TEST_F(Shipped, EveryPictureCoversItsPieces) {
    for (const Picture& p : kPictures) {
        int img = media::LoadImage(p.path);
        int w = 0, h = 0;
        ASSERT_TRUE(media::ImageSize(img, &w, &h)) << p.path;
        EXPECT_GE(w, p.w) << p.path;
        EXPECT_GE(h, p.h) << p.path;
        media::DeleteImage(img);
    }
}

TEST_F(Shipped, EverySoundDecodes) {
    const char* sounds[] = {"data/res/system/seselect.ogg", "data/res/system/seok.ogg", "data/res/system/secancel.ogg",
                            "data/res/game/se0.ogg", "data/res/game/se1.ogg", "data/res/game/se2.ogg",
                            "data/res/game/se3.ogg", "data/res/game/se4.ogg", "data/res/game/se5.ogg",
                            "data/res/game/se6.ogg", "data/res/game/se7.ogg", "data/res/circle/circle.ogg"};
    for (const char* s : sounds) {
        int h = media::LoadSound(s, 3);
        EXPECT_NE(h, media::kNone) << s;
        media::DeleteSound(h);
    }
    media::SetSoundMode(media::SoundMode::kStream);
    for (const screens::Track& t : screens::ReadTrackList()) {
        int h = media::LoadSound(t.path, 3);
        EXPECT_NE(h, media::kNone) << t.path;
        media::DeleteSound(h);
    }
    media::SetSoundMode(media::SoundMode::kMemory);
}

TEST_F(Shipped, TextsParseWithTheGamesReaders) {
    const char* last[3] = {"C", "C", "L"};
    for (int k = 0; k < 3; ++k) {
        std::string path = "data/res/game/stg" + std::to_string(k) + ".txt";
        stage::EventQueue q;
        stage::LoadStageScript(q, path.c_str());
        ASSERT_GT(q.script->events.size(), 20u) << path;
        EXPECT_EQ(std::string(1, q.script->events.back().letter), last[k]) << path;
    }
    EXPECT_EQ(screens::ReadTrackList().size(), 6u);
    screens::RollTiming t = screens::ReadRollTiming();
    EXPECT_GT(t.duration, 0);
    EXPECT_GT(t.rows, 0);
    int f = media::FileOpen("data/res/game/nv0.txt");
    ASSERT_NE(f, 0);
    media::FileClose(f);
}

}  // namespace
