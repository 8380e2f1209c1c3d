// The game's sound as the program mixes it (--mix), over the recorded full
// game: the loudest moments stay near the whole game's loudness, the mix
// never passes -1 dBTP between its samples, and the graze ticks stay under
// the music where it is quiet as where it is loud, also through a small
// speaker's high-pass.
#include <gtest/gtest.h>

#include <cstdio>

#include "fixtures.h"
#include "mix_figures.h"

namespace {

// The recorded game mixed three times: everything, the music alone and the
// graze ticks alone; measured once for every test here.
const std::vector<mixfig::Part>& Parts() {
    static std::vector<mixfig::Part> parts;
    if (!parts.empty()) return parts;
    const std::string dir = fixtures::TempDir("test_mix");
    const std::string mix = dir + "/mix.wav", music = dir + "/music.wav", ticks = dir + "/ticks.wav";
    std::string error;
    EXPECT_TRUE(mixfig::MixRecordedGame(mix, {}, &error)) << error;
    EXPECT_TRUE(mixfig::MixRecordedGame(music, mixfig::MusicPaths(), &error)) << error;
    EXPECT_TRUE(mixfig::MixRecordedGame(ticks, mixfig::TickPaths(), &error)) << error;
    EXPECT_TRUE(mixfig::Measure(mix, music, ticks, &parts, &error)) << error;
    fixtures::RemoveAll(dir);
    return parts;
}

TEST(Mix, TheLoudestMomentsStayWithin6LUOfTheWholeAndTheTruePeakUnderMinus1) {
    const auto& parts = Parts();
    ASSERT_EQ(parts.size(), 5u);  // the story, three stages, the whole
    const mixfig::Whole& w = parts.back().whole;
    printf("the whole game: %.1f LUFS, loudest 400 ms %.1f, true peak %.2f dBTP\n", w.integrated, w.loudest,
           w.true_peak);
    EXPECT_GT(w.integrated, -24);  // the mix is there at all
    EXPECT_LE(w.loudest, w.integrated + 6);
    EXPECT_LE(w.true_peak, -1.0);
}

TEST(Mix, GrazeTicksStay8LUUnderTheMusicIn95PercentOfTheirMomentsStageByStage) {
    for (const mixfig::Part& p : Parts()) {
        if (p.gaps.full.empty()) continue;  // the story has no grazing
        const double full = mixfig::ShareUnder(p.gaps.full, 8), high = mixfig::ShareUnder(p.gaps.high_passed, 8);
        printf("%s: %zu steps with ticks, under 8 LU %.1f %% (full range), %.1f %% (300 Hz up)\n", p.name.c_str(),
               p.gaps.full.size(), 100 * full, 100 * high);
        EXPECT_LE(full, 0.05) << p.name;
        EXPECT_LE(high, 0.05) << p.name;
        // And never over the music.
        EXPECT_EQ(mixfig::ShareUnder(p.gaps.high_passed, 0), 0) << p.name;
    }
    EXPECT_GT(Parts().back().gaps.full.size(), 100u);  // the recorded game grazes
}

}  // namespace
