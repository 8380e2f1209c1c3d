// The shipped archive: every picture, sound and text the game opens is there,
// read through the game's own loaders, big enough for every piece cut from it.
#include <gtest/gtest.h>
#include <unistd.h>

#include "game/game.h"
#include "media/media.h"
#include "menus/menus.h"
#include "stage/stage.h"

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
        media::SetArchiveKey(core::kArchiveKey);
        media::SetColorKey(255, 0, 255);
    }
    static void TearDownTestSuite() { media::End(); }
};

TEST_F(Shipped, EveryPictureCoversItsPieces) {
    // Each picture is at least as large as the pieces the game cuts from it.
    for (const core::sheets::Sheet& p : core::sheets::kAll) {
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
    for (const menus::Track& t : menus::ReadTrackList()) {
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
    EXPECT_EQ(menus::ReadTrackList().size(), 6u);
    game::RollTiming t = game::ReadRollTiming();
    EXPECT_GT(t.duration, 0);
    EXPECT_GT(t.rows, 0);
    int f = media::FileOpen("data/res/game/nv0.txt");
    ASSERT_NE(f, 0);
    media::FileClose(f);
}

}  // namespace
