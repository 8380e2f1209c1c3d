// The sound tool's score reader and renderer: what it refuses, and the loop
// seam it promises.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/sounds.h"
#include "effects.h"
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

// What the build made: every sound of the game's table, no true peak over
// -1 dBTP; every piece at one loudness (the jingle no louder than the title
// music after it), loops without a step; and the hit the loudest effect as
// the game plays it (its file's loudness at its volume).
TEST(Built, TheSoundsKeepTheirLoudnessPeaksAndSeams) {
    namespace sounds = core::sounds;
    auto decode = [](const sounds::Sound& s, soundgen::Audio* a) {
        const std::string under_res = s.path + std::string("data/res/").size();
        return soundgen::DecodeOgg(std::string(LT_BUILD_DIR) + "/stage/res/" + under_res, a);
    };
    for (const sounds::Sound* s : sounds::kAll) {
        soundgen::Audio a;
        ASSERT_TRUE(decode(*s, &a)) << s->path;
        EXPECT_LE(soundgen::Measure(a).true_peak, -1) << s->path;
    }
    struct Music {
        const sounds::Sound* sound;
        bool loop;
    };
    const Music kMusic[] = {{&sounds::kTitleMusic, true},    {&sounds::kStoryMusic, true},
                            {&sounds::kStageMusic[0], true}, {&sounds::kStageMusic[1], true},
                            {&sounds::kStageMusic[2], true}, {&sounds::kRollTune, false},
                            {&sounds::kJingle, false}};
    double title = 0;
    for (const Music& m : kMusic) {
        soundgen::Audio a;
        ASSERT_TRUE(decode(*m.sound, &a)) << m.sound->path;
        const soundgen::Loudness l = soundgen::Measure(a);
        EXPECT_NEAR(l.integrated, -18, 1) << m.sound->path;
        if (m.sound == &sounds::kTitleMusic) title = l.integrated;
        if (m.sound == &sounds::kJingle) { EXPECT_LE(l.integrated, title) << "the jingle after the title"; }
        if (m.loop) {
            const soundgen::Seam s = soundgen::MeasureSeam(a);
            EXPECT_LE(s.step, 2 * s.p99) << m.sound->path;
        }
    }
    double hit = -70, loudest_other = -70;
    for (int k = 0; k < sounds::kEffectCount; ++k) {
        soundgen::Audio a;
        ASSERT_TRUE(decode(sounds::kEffects[k], &a));
        const double heard = soundgen::Measure(a).momentary + soundgen::PlaybackDb(sounds::kEffects[k]);
        (k == sounds::kSeHit ? hit : loudest_other) = std::max(k == sounds::kSeHit ? hit : loudest_other, heard);
    }
    EXPECT_GT(hit, loudest_other);
}

// The tool levels each effect for the volume the game plays it at: the
// game's own curve, in the platform's hundredths of a decibel.
TEST(Built, EffectsAreLevelledThroughTheGamesVolumeCurve) {
    namespace sounds = core::sounds;
    struct Case {
        const sounds::Sound* sound;
        double db;
    };
    // volume(0.6) = 9744, volume(0.7) = 9918, volume(0.55) = 9589, volume(1) = 10000, volume(0.5) = 9375
    const Case kCases[] = {{&sounds::kEffects[sounds::kSeBall], -2.56},
                           {&sounds::kEffects[sounds::kSeBeam], -0.82},
                           {&sounds::kEffects[sounds::kSeGraze], -4.11},
                           {&sounds::kEffects[sounds::kSeBanner], 0},
                           {&sounds::kMenuSounds[sounds::kSelect], -6.25}};
    for (const Case& c : kCases) EXPECT_DOUBLE_EQ(soundgen::PlaybackDb(*c.sound), c.db) << c.sound->path;
}

}  // namespace
