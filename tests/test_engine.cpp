// The pure rules of the frame step, the overlays and the music control.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "core/core.h"
#include "fixtures.h"
#include "media/media.h"

namespace {

using engine::Pacer;

struct FakeClock {
    uint32_t now = 1000;
    std::vector<uint32_t> sleeps;
    std::function<uint32_t()> Now() {
        return [this] { return now; };
    }
    std::function<void(uint32_t)> Sleep() {
        return [this](uint32_t ms) {
            sleeps.push_back(ms);
            now += ms;
        };
    }
};

TEST(Pacer, SleepsOutThePeriodAndCatchesUpAtMost32ms) {
    FakeClock c;
    Pacer p;
    engine::PaceFrame(p, c.Now(), c.Sleep());  // first call: R = now, sleeps a whole period
    ASSERT_EQ(c.sleeps.size(), 1u);
    EXPECT_EQ(c.sleeps[0], 31u);
    c.now += 10;  // a frame whose work took 10 ms
    engine::PaceFrame(p, c.Now(), c.Sleep());
    EXPECT_EQ(c.sleeps.back(), 21u);
    c.now += 40;  // 9 ms late: the next wait is shortened by 9
    engine::PaceFrame(p, c.Now(), c.Sleep());
    EXPECT_EQ(c.sleeps.size(), 2u);
    engine::PaceFrame(p, c.Now(), c.Sleep());
    EXPECT_EQ(c.sleeps.back(), 22u);
    c.now += 200;  // far behind: only 32 ms of backlog is kept
    engine::PaceFrame(p, c.Now(), c.Sleep());
    size_t before = c.sleeps.size();
    engine::PaceFrame(p, c.Now(), c.Sleep());
    EXPECT_EQ(c.sleeps.size(), before);  // 32 ms of credit covers this one...
    c.now += 2;
    engine::PaceFrame(p, c.Now(), c.Sleep());
    EXPECT_EQ(c.sleeps.back(), 28u);  // ...and after it the pacer is back on time
}

TEST(Pacer, MeasuresFramesPerSecond) {
    FakeClock c;
    Pacer p;
    // The first window opens at the first frame's end, which it counts: it
    // closes at frame step 34 with 34 frames (103 on the display).
    for (int i = 0; i < 33; ++i) engine::PaceFrame(p, c.Now(), c.Sleep());
    EXPECT_EQ(p.measured, 33);  // the starting value, still shown
    engine::PaceFrame(p, c.Now(), c.Sleep());
    EXPECT_EQ(p.measured, 34);
    // Every later window: 31 ms frames close it after its 33rd.
    for (int i = 0; i < 33; ++i) engine::PaceFrame(p, c.Now(), c.Sleep());
    EXPECT_EQ(p.measured, 33);
}

TEST(FpsDisplay, ShowsThePercentageOf33) {
    const std::pair<int, int> cases[] = {{33, 100}, {34, 103}, {32, 97}, {400, 999}, {0, 0}, {16, 48}};
    for (auto [measured, shown] : cases) EXPECT_EQ(engine::FpsDisplayValue(measured), shown) << measured;
}

TEST(Wipe, StripStartsAndTheRunningQuery) {
    const int starts[16] = {0, 0, 1, 2, 3, 3, 4, 5, 6, 6, 7, 8, 9, 9, 10, 11};
    for (int j = 0; j < 16; ++j) EXPECT_EQ(engine::WipeStripStart(32, j), starts[j]) << j;
    engine::StartWipe(engine::WipeKind::kClose, 32, 0, 0, 0);
    int covered_at_31 = 0;
    for (int c = 0; c <= 31; ++c) {
        EXPECT_TRUE(engine::WipeRunning()) << c;
        int area = 0;
        engine::DrawWipe(engine::g_frame.wipe, [&](int x1, int y1, int x2, int y2) { area += (x2 - x1) * (y2 - y1); });
        if (c == 31) covered_at_31 = area;
    }
    EXPECT_EQ(covered_at_31, 640 * 480);
    EXPECT_FALSE(engine::WipeRunning());  // c = 32 is still to be drawn
    int boxes = 0;
    engine::DrawWipe(engine::g_frame.wipe, [&](int, int, int, int) { ++boxes; });
    EXPECT_EQ(boxes, 16);
    EXPECT_EQ(engine::g_frame.wipe.kind, engine::WipeKind::kNone);
}

TEST(Wipe, OpeningStripsShrinkTowardsTheirLeftEdge) {
    engine::Wipe w{engine::WipeKind::kOpen, 32, 0, 0, 0, 0};
    std::vector<std::array<int, 4>> boxes;
    auto collect = [&](int a, int b, int c, int d) { boxes.push_back({a, b, c, d}); };
    engine::DrawWipe(w, collect);
    ASSERT_EQ(boxes.size(), 16u);  // c = 0: all covered
    EXPECT_EQ(boxes[0], (std::array<int, 4>{600, 0, 640, 480}));
    for (int c = 1; c <= 10; ++c) {
        boxes.clear();
        engine::DrawWipe(w, collect);
    }
    // c = 10: the rightmost strip (start 0) is 2 * (20 - 10) wide.
    EXPECT_EQ(boxes[0], (std::array<int, 4>{600, 0, 620, 480}));
}

TEST(Music, VolumeCurveAndFade) {
    const std::pair<float, int> curve[] = {{1.0f, 10000}, {0.7f, 9918}, {0.6f, 9744}, {0.55f, 9589}, {0.5f, 9375}};
    for (auto [x, v] : curve) EXPECT_EQ(core::VolumeCurve(x), v) << x;
    EXPECT_EQ(engine::FadeVolume(0), 10000);
    EXPECT_GT(engine::FadeVolume(33), 9300);  // near full for most of the fade...
    EXPECT_EQ(engine::FadeVolume(66), 0);     // ...and down at its end
    for (int n = 1; n <= 66; ++n) EXPECT_LE(engine::FadeVolume(n), engine::FadeVolume(n - 1));
}

TEST(Music, FadeStateMachine) {
    // Without the platform every sound is the invalid handle: the states still move.
    engine::PlayMusic("data/res/game/bgmstg0.ogg");
    EXPECT_EQ(engine::g_music.state, engine::MusicState::kPlaying);
    engine::PlayMusic("data/res/game/bgmstg0.ogg");
    EXPECT_STREQ(engine::g_music.path, "data/res/game/bgmstg0.ogg");
    engine::FadeOutMusic();  // no handle: straight to idle
    EXPECT_EQ(engine::g_music.state, engine::MusicState::kIdle);
    EXPECT_STREQ(engine::g_music.path, "");
    engine::PlayMusic("data/res/a_path_that_is_32_characters.ogg");  // too long for the track path
    EXPECT_EQ(engine::g_music.state, engine::MusicState::kIdle);
    engine::StopMusic();
}

// A track that gives way to another while it plays goes down under it for
// kHandoverFrames and stops; a track fading out stops at once, as before.
TEST(Music, APlayingTrackHandsOverToTheNextOneAndAFadingOneStops) {
    const std::string dir = fixtures::TempDir("handover");
    ASSERT_EQ(chdir(dir.c_str()), 0);
    fixtures::WriteFile("a.ogg", fixtures::SineOgg(440, 5, 0.1));
    fixtures::WriteFile("b.ogg", fixtures::SineOgg(550, 5, 0.1));
    media::Config config;
    config.headless = true;
    ASSERT_EQ(media::Start(config), media::StartResult::kOk);
    engine::PlayMusic("a.ogg");
    const int a = engine::g_music.handle;
    ASSERT_NE(a, media::kNone);
    engine::PlayMusic("b.ogg");
    EXPECT_EQ(engine::g_music.outgoing, a);
    EXPECT_NE(engine::g_music.handle, a);
    EXPECT_STREQ(engine::g_music.path, "b.ogg");
    for (int n = 1; n < engine::kHandoverFrames; ++n) {
        engine::MusicUpdate();
        ASSERT_TRUE(media::IsSoundPlaying(a)) << n;
    }
    EXPECT_EQ(engine::HandoverVolume(engine::kHandoverFrames), 6000);  // -40 dB at its end
    engine::MusicUpdate();
    EXPECT_EQ(engine::g_music.outgoing, media::kNone);
    EXPECT_EQ(media::LiveSoundCount(), 1);
    engine::FadeOutMusic();
    engine::MusicUpdate();
    engine::PlayMusic("a.ogg");  // the fading track is not handed over
    EXPECT_EQ(engine::g_music.outgoing, media::kNone);
    EXPECT_EQ(media::LiveSoundCount(), 1);
    engine::PlayMusic("b.ogg");
    engine::StopMusic();  // stops the outgoing track too
    EXPECT_EQ(media::LiveSoundCount(), 0);
    media::End();
}

TEST(StateReport, IsValidJsonWhateverBytesAScriptNames) {
    // A track path taken from a script, with bytes that are not UTF-8.
    engine::PlayMusic("data/res/\xff\xfe\"\\.ogg");
    auto j = nlohmann::json::parse(engine::StateJson("quit"));  // throws on invalid UTF-8
    EXPECT_EQ(j["exit"], "quit");
    EXPECT_EQ(j["table"].size(), 5u);
    EXPECT_NE(j["music"].get<std::string>().find("\\.ogg"), std::string::npos);
    engine::StopMusic();
}

TEST(SineTable, AgreesWithTheTrueSine) {
    core::FillSineTable();
    for (int i = 0; i < 360; ++i) EXPECT_NEAR(core::g_sine[i], std::sin(i * M_PI / 180.0), 2e-5) << i;
    EXPECT_EQ(core::g_sine[0], 0.0f);
}

}  // namespace
