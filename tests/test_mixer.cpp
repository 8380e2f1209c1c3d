// The mixer rendered into a buffer: what a player would hear.
#include <gtest/gtest.h>

#include <cmath>

#include "fixtures.h"
#include "media/mixer.h"

namespace {

using media::Mixer;

double Rms(const std::vector<float>& buf, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double(buf[i]) * buf[i];
    return std::sqrt(sum / double(to - from));
}

std::vector<float> Render(Mixer& m, int frames) {
    std::vector<float> out(2 * size_t(frames));
    // In blocks, as the device would pull it.
    for (int done = 0; done < frames; done += 512) m.Mix(out.data() + 2 * done, std::min(512, frames - done));
    return out;
}

const double kAmp = 0.25;
const double kSineRms = kAmp / std::sqrt(2.0);

TEST(Mixer, VolumeFollowsTheDecibelCurve) {
    EXPECT_FLOAT_EQ(Mixer::Gain(10000), 1.0f);
    EXPECT_NEAR(Mixer::Gain(9375), std::pow(10.0, -6.25 / 20.0), 1e-6);
    EXPECT_EQ(Mixer::Gain(0), Mixer::Gain(-5));
    Mixer m;
    int s = m.LoadMemory(fixtures::SineOgg(440, 0.5, kAmp), 3);
    ASSERT_GE(s, 0);
    m.Play(s, false);
    auto full = Render(m, 8820);
    EXPECT_NEAR(Rms(full, 2000, 16000), kSineRms, 0.02);
    m.Stop(s);
    m.SetVolume(s, 9375);
    m.Play(s, false);
    auto soft = Render(m, 8820);
    EXPECT_NEAR(Rms(soft, 2000, 16000) / Rms(full, 2000, 16000), std::pow(10.0, -6.25 / 20.0), 0.03);
}

TEST(Mixer, PlaysOnceThenStopsAndLoopsWithoutAGap) {
    Mixer m;
    int s = m.LoadMemory(fixtures::SineOgg(441, 0.1, kAmp), 3);  // 4410 frames
    m.Play(s, false);
    EXPECT_TRUE(m.IsPlaying(s));
    auto once = Render(m, 8820);
    EXPECT_FALSE(m.IsPlaying(s));
    EXPECT_LT(Rms(once, 2 * 4500, 2 * 8820), 1e-4);
    m.Play(s, true);
    auto looped = Render(m, 44100);
    EXPECT_TRUE(m.IsPlaying(s));
    // Every 10 ms window of the loop is as loud as the tone: no silent gap.
    for (size_t w = 0; w + 882 <= 88200; w += 882) EXPECT_GT(Rms(looped, w, w + 882), kSineRms * 0.6) << w;
    m.Stop(s);
    EXPECT_FALSE(m.IsPlaying(s));
}

TEST(Mixer, AFourthPlayOfAThreeBufferSoundCutsTheOldest) {
    Mixer m;
    int s = m.LoadMemory(fixtures::SineOgg(440, 1.0, 0.1), 3);
    // Three overlapping plays, started 0.1 s apart, add up.
    m.Play(s, false);
    Render(m, 4410);
    m.Play(s, false);
    Render(m, 4410);
    m.Play(s, false);
    auto three = Render(m, 4410);
    // The fourth reuses the oldest buffer: still three voices, and the first
    // voice (which had 0.7 s left) no longer plays.
    m.Play(s, false);
    auto four = Render(m, 4410);
    EXPECT_NEAR(Rms(four, 0, four.size()), Rms(three, 0, three.size()), 0.05);
    Render(m, 44100 * 7 / 10);  // 0.7 s more: voices 2 and 3 have ended, voice 4 plays on
    EXPECT_TRUE(m.IsPlaying(s));
    Render(m, 44100 * 3 / 10);
    EXPECT_FALSE(m.IsPlaying(s));
}

TEST(Mixer, StreamedSoundDecodesWhilePlayingAndLoops) {
    Mixer m;
    int s = m.LoadStream(fixtures::SineOgg(440, 0.3, kAmp, 22050, 1), 3);  // mono, half rate
    ASSERT_GE(s, 0);
    m.Play(s, true);
    auto out = Render(m, 44100);  // over three loops
    EXPECT_NEAR(Rms(out, 2000, out.size()), kSineRms, 0.03);
    EXPECT_TRUE(m.IsPlaying(s));
    m.Stop(s);
    m.Play(s, false);
    Render(m, 44100 * 35 / 100);
    EXPECT_FALSE(m.IsPlaying(s));
    EXPECT_EQ(m.LoadStream("not a sound", 1), -1);
    m.Delete(s);
    EXPECT_FALSE(m.IsPlaying(s));
    EXPECT_EQ(m.SoundCount(), 0);
}

TEST(Mixer, AChainedStreamWhoseLinksChangeChannelCountPlaysEveryLink) {
    // Stereo, then mono, then stereo: each block is read with its own link's count.
    const std::string chained = fixtures::SineOgg(440, 0.2, kAmp, 44100, 2, 1) +
                                fixtures::SineOgg(440, 0.2, kAmp, 44100, 1, 2) +
                                fixtures::SineOgg(440, 0.2, kAmp, 44100, 2, 3);
    Mixer m;
    for (bool stream : {false, true}) {
        int s = stream ? m.LoadStream(chained, 1) : m.LoadMemory(chained, 1);
        ASSERT_GE(s, 0);
        m.Play(s, false);
        auto out = Render(m, 3 * 8820 + 4410);
        EXPECT_FALSE(m.IsPlaying(s)) << stream;
        // The mono link is heard on both sides, as loud as the others.
        for (size_t link = 0; link < 3; ++link) {
            size_t from = 2 * (8820 * link + 1000), to = 2 * (8820 * link + 7800);
            EXPECT_NEAR(Rms(out, from, to), kSineRms, 0.03) << stream << " link " << link;
        }
        m.Delete(s);
    }
}

TEST(Mixer, AdvancingKeepsTheSameTimeAsMixing) {
    // Two mixers with the same sounds and plays: one mixes, one only advances.
    // Every end and every loop must fall in the same block.
    const std::string effect = fixtures::SineOgg(441, 0.1, kAmp);           // 4410 frames
    const std::string music = fixtures::SineOgg(440, 0.3, kAmp, 22050, 1);  // streamed, half rate
    const std::string chained =
        fixtures::SineOgg(440, 0.05, kAmp, 44100, 2, 1) + fixtures::SineOgg(440, 0.05, kAmp, 44100, 1, 2);
    const std::string odd_rate = fixtures::SineOgg(440, 0.07, kAmp, 32000, 1);  // a step that is not exact
    Mixer mixed, advanced;
    std::vector<int> a, b;
    for (Mixer* m : {&mixed, &advanced}) {
        std::vector<int>& ids = m == &mixed ? a : b;
        ids = {m->LoadMemory(effect, 3), m->LoadStream(music, 1), m->LoadStream(chained, 1),
               m->LoadMemory(odd_rate, 1)};
        m->Play(ids[0], false);
        m->Play(ids[1], true);
        m->Play(ids[2], false);
        m->Play(ids[3], true);
    }
    std::vector<float> out(2 * 300);
    for (int block = 0; block < 1200; ++block) {
        // Blocks of 1 to 300 frames, so that an end a frame early or late shows.
        const int n = block % 3 == 0 ? 300 : 1 + (block * 37) % 97;
        if (block == 150) {
            mixed.Play(a[0], true);
            advanced.Play(b[0], true);
        }
        if (block == 780) {
            mixed.Stop(a[0]);
            advanced.Stop(b[0]);
        }
        mixed.Mix(out.data(), n);
        advanced.Advance(n);
        for (size_t k = 0; k < a.size(); ++k)
            ASSERT_EQ(mixed.IsPlaying(a[k]), advanced.IsPlaying(b[k])) << block << " " << k;
    }
    EXPECT_TRUE(advanced.IsPlaying(b[1]));  // the looping music still runs
}

TEST(Mixer, AdvancingLeavesEveryVoiceWhereMixingWould) {
    // One mixer mixes throughout; the other only advances, and now and then
    // mixes a block too: its sound must be the first one's to the sample, so
    // each voice stands on the very source frame, loops included.
    // Four voices at most, their sum quiet: the leveller and the limiter,
    // whose states only a mix moves, leave both mixers' sound as it is.
    const double amp = 0.02;
    const std::string a = fixtures::SineOgg(441, 0.05, amp);         // 2205 frames
    const std::string b = fixtures::SineOgg(300, 0.03, amp, 32000);  // a step that is not exact
    const std::string c = fixtures::SineOgg(500, 0.04, amp, 22050);
    Mixer mixed, advanced;
    std::vector<int> ids;
    for (Mixer* m : {&mixed, &advanced}) {
        ids = {m->LoadMemory(a, 2), m->LoadMemory(b, 1), m->LoadMemory(c, 1)};
        m->Play(ids[0], true);
        m->Play(ids[1], true);
        m->Play(ids[2], false);
    }
    std::vector<float> want(2 * 400), got(2 * 400);
    for (int block = 0; block < 300; ++block) {
        const int n = 1 + (block * 61) % 389;
        if (block == 40) {
            mixed.Play(ids[0], false);  // a second voice, a different length left
            advanced.Play(ids[0], false);
        }
        mixed.Mix(want.data(), n);
        if (block % 4 == 3) {
            advanced.Mix(got.data(), n);
            for (int i = 0; i < 2 * n; ++i) ASSERT_EQ(want[size_t(i)], got[size_t(i)]) << block << " " << i;
        } else {
            advanced.Advance(n);
        }
        for (int id : ids) ASSERT_EQ(mixed.IsPlaying(id), advanced.IsPlaying(id)) << block;
    }
}

TEST(Mixer, ManySoundsTogetherNeverClip) {
    Mixer m;
    int s = m.LoadMemory(fixtures::SineOgg(440, 0.2, 0.9), 3);
    int t = m.LoadMemory(fixtures::SineOgg(440, 0.2, 0.9), 3);
    for (int i = 0; i < 3; ++i) m.Play(s, false), m.Play(t, false);
    for (float v : Render(m, 4000)) EXPECT_LT(std::fabs(v), 1.0f);
}

// Plays of one sound started together (no mixing between them) share one
// voice at the copies' gain; one started after some mixing has a voice of
// its own. Quiet, so nothing after the voices touches the sum.
TEST(Mixer, PlaysStartedTogetherShareOneVoiceAtTheCopiesGain) {
    EXPECT_EQ(Mixer::CopiesGain(1), 1.0f);
    EXPECT_NEAR(20 * std::log10(Mixer::CopiesGain(2)), 1.5, 0.02);
    EXPECT_NEAR(20 * std::log10(Mixer::CopiesGain(3)), 2.39, 0.02);
    const std::string tone = fixtures::SineOgg(220, 0.3, 0.02);
    std::vector<float> one, three, apart;
    for (int plays : {1, 3}) {
        Mixer m;
        int s = m.LoadMemory(tone, 3);
        for (int i = 0; i < plays; ++i) m.Play(s, false);
        (plays == 1 ? one : three) = Render(m, 8820);
        EXPECT_EQ(m.LimiterLowest(), 1.0f);
    }
    for (size_t i = 0; i < one.size(); ++i) ASSERT_FLOAT_EQ(three[i], Mixer::CopiesGain(3) * one[i]) << i;
    // A play after 1 ms of mixing starts its own voice: the two overlap.
    Mixer m;
    int s = m.LoadMemory(tone, 3);
    m.Play(s, false);
    m.Mix(std::vector<float>(2 * 44).data(), 44);
    m.Play(s, false);
    apart = Render(m, 8820);
    EXPECT_GT(Rms(apart, 4000, 8000), 1.5 * Rms(one, 4000, 8000));
}

// The leveller leaves a sum under its ceiling as it is and turns a louder
// one down to it over the moment, smoothly.
TEST(Mixer, TheLevellerHoldsTheMomentsLoudnessUnderItsCeiling) {
    Mixer::Leveller quiet, loud;
    std::vector<float> soft(2 * 44100), hard(2 * 44100);
    for (size_t i = 0; i < 44100; ++i) {
        const float v = float(std::sin(2 * M_PI * 1000 * double(i) / 44100));
        soft[2 * i] = soft[2 * i + 1] = 0.05f * v;  // about -27 LUFS
        hard[2 * i] = hard[2 * i + 1] = 0.5f * v;   // about -7 LUFS
    }
    const std::vector<float> before = soft;
    quiet.Run(soft.data(), 44100);
    EXPECT_EQ(soft, before);
    loud.Run(hard.data(), 44100);
    // Over the last 0.4 s: at the ceiling (the weighting hears a 1 kHz tone
    // 0.7 dB up, so unweighted it stands that much under).
    const double ms = 2 * std::pow(Rms(hard, 2 * 26460, 2 * 44100), 2);
    EXPECT_NEAR(-0.691 + 10 * std::log10(ms), Mixer::Leveller::kCeilingLufs - 0.7, 0.2);
    double largest = 0;
    for (size_t i = 2; i < hard.size(); i += 2) largest = std::max(largest, double(std::fabs(hard[i] - hard[i - 2])));
    EXPECT_LT(largest, 0.1);
}

// The limiter on its own (the leveller before it in a mix would hold sums
// this loud down already).
TEST(Mixer, TheLimiterLeavesQuietSumsAsTheyAreAndTurnsLoudOnesDownSmoothly) {
    // A steady bed at 0.6 with a burst of 0.7 on top for 0.2 s: the sum would
    // reach 1.3.
    auto tone = [](double hz, double amp, size_t from, size_t to, std::vector<float>* buf) {
        for (size_t i = from; i < to; ++i)
            for (int c = 0; c < 2; ++c)
                (*buf)[2 * i + size_t(c)] += float(amp * std::sin(2 * M_PI * hz * double(i) / 44100));
    };
    std::vector<float> sum(2 * (22050 + 8820 + 22050));
    tone(110, 0.6, 0, sum.size() / 2, &sum);
    tone(500, 0.7, 22050, 22050 + 8820, &sum);
    const std::vector<float> dry = sum;
    Mixer::Limiter limiter;
    auto run = [&](size_t from, size_t frames) {
        for (size_t done = 0; done < frames; done += 512)
            limiter.Run(sum.data() + 2 * (from + done), int(std::min<size_t>(512, frames - done)));
        std::vector<float> part(sum.begin() + ptrdiff_t(2 * from), sum.begin() + ptrdiff_t(2 * (from + frames)));
        return part;
    };
    const std::vector<float> before = run(0, 22050);
    EXPECT_EQ(limiter.lowest, 1.0f);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), dry.begin()));  // under the ceiling: as it is
    const std::vector<float> during = run(22050, 8820);
    const float lowest = limiter.lowest;
    const std::vector<float> after = run(22050 + 8820, 22050);
    // Never past -1 dBFS; 5 ms in, the gain does the work: the knee above
    // the ceiling only bends the odd new crest before the gain has it.
    size_t over = 0;
    for (size_t i = 0; i < during.size(); ++i) {
        ASSERT_LT(std::fabs(during[i]), 0.891f) << i;
        over += i >= 2 * 220 && std::fabs(during[i]) > Mixer::Limiter::kCeiling;
    }
    EXPECT_LT(over, during.size() / 20);  // with no gain at all, a fifth of them
    // Turned down no further than the burst needs (1.3 to 0.84: -3.8 dB),
    // and back to full within a third of a second after it: the bed
    // underneath does not pump.
    EXPECT_GT(lowest, 0.6f);
    EXPECT_LT(lowest, 0.72f);
    EXPECT_NEAR(Rms(after, 2 * 13230, 2 * 22050), 0.6 / std::sqrt(2.0), 0.005);
    // The gain moves smoothly: no step from one frame to the next is larger
    // than the waveform's own.
    double largest = 0;
    for (size_t i = 2; i < during.size(); i += 2)
        largest = std::max(largest, double(std::fabs(during[i] - during[i - 2])));
    EXPECT_LT(largest, 0.1);
}

}  // namespace

namespace {

// A sound that follows the music follows it as the player hears it: with the
// player's music volume at full the ticks go under the piece; turned off, the
// piece sets nothing and the ticks play exactly as over silence.
TEST(Mixer, WhatFollowsTheMusicFollowsItAfterThePlayersMusicVolume) {
    const std::string piece = fixtures::SineOgg(330, 2.0, 0.05), tick = fixtures::SineOgg(1000, 0.2, 0.05);
    // The tick's part of the mix (quiet: the leveller and limiter leave it as it is).
    auto tick_rms = [&](bool with_music, float music_gain) {
        std::vector<float> runs[2];
        for (int played = 0; played < 2; ++played) {
            Mixer m;
            const int music = m.LoadMemory(piece, 1), t = m.LoadMemory(tick, 1);
            m.SetGroup(music, 1);
            m.SetGroupGain(1, music_gain);
            m.SetUnderMusic(t, 10);
            if (with_music) m.Play(music, true);
            Render(m, 44100);
            if (played) m.Play(t, false);
            runs[played] = Render(m, 4410);
        }
        for (size_t i = 0; i < runs[1].size(); ++i) runs[1][i] -= runs[0][i];
        return Rms(runs[1], 0, runs[1].size());
    };
    const double alone = tick_rms(false, 1);
    ASSERT_GT(alone, 0.01);
    EXPECT_LT(tick_rms(true, 1), alone / 2) << "under the music the player hears";
    EXPECT_EQ(tick_rms(true, 0), alone) << "the music turned off";
}

}  // namespace
