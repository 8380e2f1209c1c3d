// The sound tool's score reader and renderer: what it refuses, and the loop
// seam it promises.
#include <gtest/gtest.h>

#include <algorithm>

#include "fixtures.h"
#include "loudness.h"
#include "music.h"
#include "render.h"

namespace {

std::string Score(const std::string& dir, const std::string& name, const std::string& body) {
    const std::string path = dir + "/" + name + ".txt";
    fixtures::WriteFile(path, "tempo 120\nvoice lead 73 100\nvoice pad 89 70\n" + body);
    return path;
}

TEST(Score, RefusesWhatCannotBePlayedAsWritten) {
    const std::string dir = fixtures::TempDir("score");
    struct Case {
        const char* body;
        const char* message;  // empty: accepted
    };
    const Case kCases[] = {
        // Two bars; the last note starts on bar 2, after the end.
        {"bars 2\nchords C\nmelody lead c5:8 e5:8 g5:4\n", "tune: bar 2: note g5 starts at or after the end (2 bars)"},
        {"bars 2\nsection 1\nmelody lead c5:4 r:4 c6:1\n", "tune: bar 2: note c6 starts at or after the end (2 bars)"},
        // A held F over C major rubs against its E; a short one passes.
        {"bars 1\nchords C\nmelody lead f5:4 e5:4\n", "tune: bar 0: note f5 is held a semitone from the chord C"},
        {"bars 1\nchords C\nmelody lead f5:2 e5:6\n", ""},
        // A section's own chords: B is held over G here, not over the C above.
        {"bars 2\nchords C\nsection 1\nchords G\nmelody lead b5:8\n", ""},
        {"bars 2\nchords C\nsection 1\nmelody lead b5:8\n", "tune: bar 1: note b5 is held a semitone from the chord C"},
        {"bars 1\nmelody solo c5:8\n", "tune: bar 0: a melody for no voice: solo"},
        {"bars 1\nwobble 3\n", "tune: unknown word wobble"},
        // Lengths and pitches that are not what the language writes are
        // named with their bar, never thrown.
        {"bars 2\nsection 1\nmelody lead c5:4 e5:x\n", "tune: bar 1: note e5 has a bad length: x"},
        {"bars 1\nmelody lead c5:\n", "tune: bar 0: note c5 has a bad length: "},
        {"bars 1\nmelody lead c5:0\n", "tune: bar 0: note c5 has a bad length: 0"},
        {"bars 1\nmelody lead r:-2\n", "tune: bar 0: note r has a bad length: -2"},
        {"bars 1\nmelody lead c5:2.5q\n", "tune: bar 0: note c5 has a bad length: 2.5q"},
        {"bars 1\nmelody lead c5\n", "tune: bar 0: note without a length: c5"},
        {"bars 1\nmelody lead c99999999999:2\n", "tune: bar 0: bad pitch c99999999999"},
        {"bars 1\nmelody lead h5:2\n", "tune: bar 0: bad pitch h5"},
        {"bars 1\nchords C Hm\n", "tune: section 0: unknown chord Hm"},
    };
    for (const Case& c : kCases) {
        soundgen::Piece p;
        std::string error;
        const bool ok = p.Load(Score(dir, "tune", c.body), &error);
        EXPECT_EQ(ok, std::string(c.message).empty()) << c.body;
        EXPECT_EQ(error, c.message) << c.body;
    }
}

TEST(Score, SectionsKeepWhatTheyDoNotSetAndShapeTheDynamics) {
    soundgen::Piece p;
    std::string error;
    ASSERT_TRUE(p.Load(Score(fixtures::TempDir("score"), "arc",
                             "bars 4\nchords Am\npart pad pad\ndrums soft\ndynamics 0.5 0.5\n"
                             "section 2\nchords F\ndynamics 1 1\nmelody lead a5:8 c6:8\n"),
                       &error))
        << error;
    ASSERT_EQ(p.sections.size(), 2u);
    EXPECT_EQ(p.sections[1].parts, p.sections[0].parts);
    EXPECT_EQ(p.sections[1].drums, "soft");
    ASSERT_EQ(p.harmony.size(), 4u);
    EXPECT_EQ(p.harmony[1].symbol, "Am");
    EXPECT_EQ(p.harmony[2].symbol, "F");
    // The quiet section's pad is softer than the loud one's.
    int quiet = 0, loud = 0;
    for (const soundgen::Note& n : p.notes)
        if (n.voice == "pad") (n.start < 16 ? quiet : loud) = n.velocity;
    EXPECT_LT(quiet * 3, loud * 2);
}

TEST(Render, ALoopJoinsItsStartWithoutAStep) {
    soundgen::Piece p;
    std::string error;
    ASSERT_TRUE(p.Load(Score(fixtures::TempDir("score"), "loop",
                             "bars 2\nloop yes\nchords Am F\npart pad pad\nmelody lead e5:4 a5:4 c6:8\n"),
                       &error))
        << error;
    soundgen::Audio a;
    ASSERT_TRUE(soundgen::RenderPiece(p, LT_SOUNDFONT, &a, &error)) << error;
    ASSERT_EQ(a.frames(), size_t(2 * 2 * soundgen::kRate));  // two bars at 120
    // The loop starts on a chord's attack, whose own steps are the largest in
    // the file: the seam may reach them, not pass them (a loop that jumps back
    // to its second pass without the cross-fade steps 6 to 20 times as far).
    const soundgen::Seam s = soundgen::MeasureSeam(a);
    EXPECT_LE(s.step, 2 * s.p99);
}

// What the build made: every piece at one loudness (the jingle no louder than
// the title music after it), no true peak over -1 dBTP, loops without a step,
// and the hit the loudest effect.
TEST(Built, TheSoundsKeepTheirLoudnessPeaksAndSeams) {
    const std::string res = std::string(LT_BUILD_DIR) + "/stage/res/";
    struct Music {
        const char* path;
        bool loop;
    };
    const Music kMusic[] = {{"title/title.ogg", true},   {"game/bgmnov.ogg", true},  {"game/bgmstg0.ogg", true},
                            {"game/bgmstg1.ogg", true},  {"game/bgmstg2.ogg", true}, {"roll/roll.ogg", false},
                            {"circle/circle.ogg", false}};
    double title = 0;
    for (const Music& m : kMusic) {
        soundgen::Audio a;
        ASSERT_TRUE(soundgen::DecodeOgg(res + m.path, &a)) << m.path;
        const soundgen::Loudness l = soundgen::Measure(a);
        EXPECT_NEAR(l.integrated, -18, 1) << m.path;
        EXPECT_LE(l.true_peak, -1) << m.path;
        if (std::string(m.path) == "title/title.ogg") title = l.integrated;
        if (std::string(m.path) == "circle/circle.ogg") {
            EXPECT_LE(l.integrated, title) << "the jingle after the title";
        }
        if (m.loop) {
            const soundgen::Seam s = soundgen::MeasureSeam(a);
            EXPECT_LE(s.step, 2 * s.p99) << m.path;
        }
    }
    double hit = -70, loudest_other = -70;
    for (int k = 0; k < 8; ++k) {
        soundgen::Audio a;
        const std::string path = res + "game/se" + std::to_string(k) + ".ogg";
        ASSERT_TRUE(soundgen::DecodeOgg(path, &a)) << path;
        const soundgen::Loudness l = soundgen::Measure(a);
        EXPECT_LE(l.true_peak, -1) << path;
        (k == 3 ? hit : loudest_other) = std::max(k == 3 ? hit : loudest_other, l.momentary);
    }
    EXPECT_GT(hit, loudest_other);
}

}  // namespace
