// Stage scripts, the interpreter, geometry and contact, the behaviours and the
// boss, checked against the numbers the game is built on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>

#include "core/core.h"
#include "fixtures.h"
#include "stage/stage.h"
#include "media/media.h"
#include "records/records.h"
#include "stage_sim.h"

namespace {

using namespace stage;

// The folder is made once per run, and each call overwrites the same s.txt, so the returned script
// must hold all it needs once the file is closed. A handle of 0 means the open failed; the check
// reports that but doesn't stop the call.
std::shared_ptr<const StageScript> Parse(const std::string& text) {
    static std::string dir = fixtures::TempDir("script");
    std::string path = dir + "/s.txt";
    fixtures::WriteFile(path, text);
    int f = media::FileOpen(path.c_str());
    EXPECT_NE(f, 0);
    auto s = ParseStageScript(f);
    media::FileClose(f);
    return s;
}

// Events keep no arguments of their own: each names a slice of the script's shared array by first
// index and count. The slice is copied out so it compares as a plain vector. The index i isn't
// checked, so callers confirm the event exists first.
std::vector<int32_t> Args(const StageScript& s, size_t i) {
    const StageEvent& e = s.events[i];
    return std::vector<int32_t>(s.args.begin() + e.first, s.args.begin() + e.first + e.count);
}

TEST(StageScript, WorkedExampleAndTokenRules) {
    auto s = Parse("3 60\n0 w 0, 100, 20 e\n1.5 s 400 -100 0 30 end\n2,C,e");
    ASSERT_EQ(s->events.size(), 3u);
    EXPECT_EQ(s->events[0].frame, 0);
    EXPECT_EQ(s->events[0].letter, 'w');
    EXPECT_EQ(Args(*s, 0), (std::vector<int32_t>{0, 100, 20}));
    // The second header number is frames per second, and delays add up: 1.5 * 60 = 90, then 2 * 60
    // = 120 more puts the last event at 210.
    EXPECT_EQ(s->events[1].frame, 90);
    EXPECT_EQ(Args(*s, 1), (std::vector<int32_t>{400, -100, 0, 30}));
    EXPECT_EQ(s->events[2].frame, 210);
    EXPECT_EQ(s->events[2].count, 0);

    struct Case {
        const char* text;
        std::vector<int32_t> frames;
        std::vector<int32_t> args0;
    };
    // In the first case .05 * 30 = 1.5 is cut to 1 before it is added, so ten events end at frame
    // 10; adding first and cutting afterwards would end at 15. A header count of zero or less
    // gives no events.
    const Case cases[] = {
        {"10 30 .05 a e .05 a e .05 a e .05 a e .05 a e .05 a e .05 a e .05 a e .05 a e .05 a e",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         {}},                                                      // each delay truncated on its own
        {"1 1 0 s 12\t7,\r\n3\n\n,4 E5 end", {0}, {12, 3, 4, 0}},  // tab stays in a token; E is an argument
        {"1 60 0.01 x1 2 e", {0}, {1, 2}},                         // a letter against its argument
        {"2 60 1 a e 1 a e", {60, 120}, {}},
        {"2 60 -1 a e 0.5 a e", {-60, -30}, {}},
        {"0 60 0 a e", {}, {}},
        {"-3 60 0 a e", {}, {}},
        {"3 60 0 a 1 e 0 b 2", {0}, {1}},  // the file ends inside a command: it is dropped
        {"3 60 0 a 1 e 0", {0}, {1}},
    };
    for (const Case& c : cases) {
        auto p = Parse(c.text);
        std::vector<int32_t> frames;
        for (auto& e : p->events) frames.push_back(e.frame);
        EXPECT_EQ(frames, c.frames) << c.text;
        // Args indexes the first event, so a script that parses to nothing skips this check.
        if (!p->events.empty()) { EXPECT_EQ(Args(*p, 0), c.args0) << c.text; }
    }
}

// The script passes 41 arguments, one of 100 digits and then 0 to 39. The token is cut to 31
// characters and the list to 32 arguments, without losing the event itself.
TEST(StageScript, LongTokensAndManyArgumentsStayInTheirBuffers) {
    std::string text = "1 1 0 s " + std::string(100, '7') + " ";
    for (int i = 0; i < 40; ++i) text += std::to_string(i) + " ";
    text += "e";
    auto s = Parse(text);
    ASSERT_EQ(s->events.size(), 1u);
    auto a = Args(*s, 0);
    ASSERT_EQ(a.size(), 32u);
    EXPECT_EQ(a[0], INT32_MAX);  // 31 sevens, clamped
    // The long token takes slot 0, so slot n holds n - 1 and the last one kept is 30; 31 to 39 are
    // dropped.
    EXPECT_EQ(a[31], 30);
}

// A game state for unit tests, with the sine table ready.
TEST(Dispatch, RunsDueEventsInFileOrderWithUnsignedFrames) {
    Sim s;
    // At one frame per second the delays 0, 3, -2 and 0 give frames 0, 3, 1 and 1. Dispatch looks
    // only at the next event in file order, so the last two wait behind the ball and run together
    // with it on frame 3.
    s.g.queue.script = Parse("4 1 0 k 20 1 e 3 s 0 0 0 0 e -2 b 0 0 0 0 e 0 C e");
    s.g.queue.next = 0;
    DispatchStageEvents(s.g);  // frame 0: "k" only
    EXPECT_EQ(s.g.bg.target, 2.0f);
    EXPECT_EQ(s.Count(Behaviour::kBanner), 1u);
    for (int f = 1; f <= 2; ++f) DispatchStageEvents(s.g);
    EXPECT_EQ(s.Count(Behaviour::kBall), 0u);
    DispatchStageEvents(s.g);  // frame 3: the ball, then the earlier-framed burst ball and "C"
    EXPECT_EQ(s.Count(Behaviour::kBall), 1u);
    EXPECT_EQ(s.Count(Behaviour::kBurstBall), 1u);
    EXPECT_EQ(s.g.stage, 1);
    EXPECT_TRUE(s.g.stage_load);
    // A second "C" while the load is pending does nothing.
    RunStageCommand(s.g, 'C', 0, nullptr);
    EXPECT_EQ(s.g.stage, 1);
    // A negative frame never comes, and holds back what follows.
    s.g.queue.script = Parse("2 1 -1 s 0 0 0 0 e 2 s 0 0 0 0 e");
    // Both the position and the frame counter go back to the start, since the earlier calls moved
    // them on.
    s.g.queue.next = 0;
    s.g.queue.frame = 0;
    // The events fall on frames -1 and 1. Compared as unsigned, -1 is 4294967295, which the
    // counter doesn't reach in 100 calls, so the event behind it stays unrun although its own
    // frame has passed.
    for (int f = 0; f < 100; ++f) DispatchStageEvents(s.g);
    EXPECT_EQ(s.g.queue.next, 0u);
}

TEST(Dispatch, CommandsScaleTheirArgumentsAndReadMissingOnesAsZero) {
    Sim s;
    int32_t a[] = {100, 200, 15, -25};
    RunStageCommand(s.g, 's', 4, a);
    const BallRec& b = s.g.objects.back().record.ball;
    // Positions are multiplied by 0.8 (100 becomes 80) and speeds divided by 10 (15 becomes 1.5).
    EXPECT_FLOAT_EQ(b.x, 80.0f);
    EXPECT_FLOAT_EQ(b.y, 160.0f);
    EXPECT_FLOAT_EQ(b.vx, 1.5f);
    EXPECT_FLOAT_EQ(b.vy, -2.5f);
    // The array still holds 200 in the next slot, so a duration of 0 shows that the count passed
    // in decides which arguments exist.
    RunStageCommand(s.g, 'm', 1, a);  // duration missing: 0
    EXPECT_EQ(s.g.objects.back().record.emitter.duration, 0);
    s.g.player.x = 123;
    // The -1 is a marker, not a position: the beam takes the player's x of 123 unscaled, where
    // scaling would have given -0.8.
    int32_t beam[] = {1, -1, 50};
    RunStageCommand(s.g, 'l', 3, beam);  // aimed at the player's column
    EXPECT_EQ(s.g.objects.back().record.beam.x, 123.0f);
    EXPECT_EQ(s.g.objects.back().record.beam.y, -480.0f);
    int32_t k[] = {10, 5};
    RunStageCommand(s.g, 'k', 2, k);  // target equal to the speed: banner kind 1
    EXPECT_EQ(s.g.objects.back().record.banner.kind, kBannerSlower);
    s.g.stage = 2;
    RunStageCommand(s.g, 'C', 0, nullptr);  // nothing on the last stage
    EXPECT_FALSE(s.g.stage_load);
    EXPECT_EQ(s.g.se_count[stage::kSeBanner], 1);
}

TEST(Geometry, TheStatedValues) {
    // No Sim is made here to fill the table, so it has to be filled before the angle and sine
    // checks.
    core::FillSineTable();
    EXPECT_EQ(Distance(3, 4), 5.0f);
    EXPECT_EQ(Distance(-7, 0), 7.0f);
    EXPECT_NEAR(Distance(100, 37), std::hypot(100.0, 37.0), 1e-4);
    EXPECT_EQ(AngleTo(0, 1), 90.0f);
    EXPECT_EQ(AngleTo(-1, 0), 180.0f);
    // Angles run from 0 up to 360, so straight against the y axis is 270 and not -90.
    EXPECT_EQ(AngleTo(0, -1), 270.0f);
    EXPECT_EQ(core::SinDeg(-90), -1.0f);
    EXPECT_EQ(core::CosDeg(-180), -1.0f);
    EXPECT_EQ(core::SinDeg(450), 1.0f);
    // Approach returns true on the call whose step would pass the target, not on the one that
    // lands on it. Steps of 5 go 5, 10 and then true; steps of 4 go 4, 8 and then 12, which is
    // held at 10.
    float v = 0;
    EXPECT_FALSE(Approach(v, 10, 5));
    EXPECT_FALSE(Approach(v, 10, 5));
    EXPECT_TRUE(Approach(v, 10, 5));
    v = 0;
    EXPECT_FALSE(Approach(v, 10, 4));
    EXPECT_FALSE(Approach(v, 10, 4));
    EXPECT_TRUE(Approach(v, 10, 4));
    EXPECT_EQ(v, 10.0f);
    // A point far outside counts as out only when it is moving away: at x = -900 a rightward speed
    // may still bring it in. One that stands still isn't out, however far off it is.
    EXPECT_FALSE(IsOutOfField(-900, 0, 1, 0));
    EXPECT_TRUE(IsOutOfField(-900, 0, -1, 0));
    EXPECT_FALSE(IsOutOfField(2000, 2000, 0, 0));
    const float bounds[4] = {50, 50, 590, 430};
    // A point beyond the upper left gets the strip left of the wall, x from 0 to 50 at full
    // height. Wrapping adds one screen size: -300 + 640 = 340 and -300 + 480 = 180.
    ClipRect c = FieldClip(bounds, -300, -300);
    EXPECT_EQ(c.x1, 0);
    EXPECT_EQ(c.y1, 0);
    EXPECT_EQ(c.x2, 50);
    EXPECT_EQ(c.y2, 480);
    EXPECT_EQ(WrapX(-300), 340.0f);
    EXPECT_EQ(WrapY(-300), 180.0f);
    c = FieldClip(bounds, 320, 240);
    EXPECT_EQ(c.x1, 50);
    EXPECT_EQ(c.x2, 590);
}

TEST(Contact, HitAndGrazeEdges) {
    struct Case {
        float dx;
        int32_t lives;
        int32_t score;
    };
    // Both limits are exclusive: below 44 is a hit, from 44 to just below 106 a graze, and 106 is
    // clear. A hit costs a life and adds no graze point.
    const Case cases[] = {{43.9f, 1, 0}, {44, 2, 1}, {105.9f, 2, 1}, {106, 2, 0}};
    for (const Case& c : cases) {
        // Each case gets a new game, so a life lost or a graze scored in one can't change the
        // next.
        Sim s;
        s.g.player.x = 320;
        s.g.player.y = 240;
        TouchCircle(s.g, 320 + c.dx, 240, kBallHitRadius, kBallHitRadius + kGrazeMargin);
        EXPECT_EQ(s.g.lives.Get(), c.lives) << c.dx;
        EXPECT_EQ(s.g.score.Get(), c.score) << c.dx;
    }
    // While invulnerable: no hit, no graze, no sparks.
    Sim s;
    s.g.player.invulnerable = 10;
    // Without the invulnerability, the distance of 10 would be a hit and the 60 on the next line a
    // graze.
    TouchCircle(s.g, s.g.player.x + 10, s.g.player.y, 44, 106);
    TouchCircle(s.g, s.g.player.x + 60, s.g.player.y, 44, 106);
    EXPECT_EQ(s.g.lives.Get(), 2);
    EXPECT_EQ(s.g.score.Get(), 0);
    EXPECT_TRUE(s.g.objects.empty());
}

TEST(Contact, TwoShotsGrazedInOneFrameScoreOnce) {
    Sim s;
    Spawn(s.g, Behaviour::kPellet, PelletRec{s.g.player.x + 50, s.g.player.y, 0, 0});
    Spawn(s.g, Behaviour::kPellet, PelletRec{s.g.player.x - 50, s.g.player.y, 0, 0});
    s.Pass();
    EXPECT_EQ(s.g.score.Get(), 1);
    EXPECT_EQ(s.g.se_count[stage::kSeGraze], 1);
    EXPECT_EQ(s.Count(Behaviour::kSpark), 4u);  // a pair per grazed shot
}

TEST(Contact, BeamBandsIncludeBothEnds) {
    Sim s;
    s.g.player.x = 300;
    s.g.player.y = 240;
    const float r = kBeamHitHalfWidth;
    EXPECT_TRUE(InBeam(s.g, kBeamRight, false, 300, 240, r));                // the head on the player
    EXPECT_TRUE(InBeam(s.g, kBeamRight, false, 300 + kBeamLength, 240, r));  // the tail on the player
    EXPECT_FALSE(InBeam(s.g, kBeamRight, false, 299, 240, r));
    EXPECT_FALSE(InBeam(s.g, kBeamRight, false, 300 + kBeamLength + 1, 240, r));
    // Across its width the beam excludes the edge, unlike its two ends: a player exactly r away is
    // missed.
    EXPECT_FALSE(InBeam(s.g, kBeamRight, false, 300, 240 + r, r));
    EXPECT_TRUE(InBeam(s.g, kBeamUp, false, 300, 240 - kBeamLength, r));
    // An unknown direction touches nothing.
    EXPECT_FALSE(InBeam(s.g, 7, false, 300, 240, r));
}

TEST(Behaviours, BurstBallBurstsOnceAtAge12) {
    Sim s;
    // This corner is 400 from the ball, well outside the graze distance, so no sparks get in among
    // the objects indexed below.
    s.g.player.x = 0;
    s.g.player.y = 0;
    Spawn(s.g, Behaviour::kBurstBall, BurstBallRec{320, 240, 0, 0, int32_t(s.g.clock)});
    for (int f = 0; f < 30; ++f) {
        s.Pass();
        if (f == 11) { EXPECT_EQ(s.Count(Behaviour::kPellet), 0u); }
        if (f == 12) {
            // Twelve directions at three speeds make 36. The check must stop the test on failure,
            // because the lines below index into the pellets.
            ASSERT_EQ(s.Count(Behaviour::kPellet), 36u);
            // Direction-major: 0 degrees at speeds 10, 11, 12, then 30 degrees...
            const PelletRec& p0 = s.g.objects[1].record.pellet;
            const PelletRec& p2 = s.g.objects[3].record.pellet;
            const PelletRec& p3 = s.g.objects[4].record.pellet;
            EXPECT_FLOAT_EQ(p0.vx, 10);
            EXPECT_FLOAT_EQ(p2.vx, 12);
            EXPECT_FLOAT_EQ(p3.vx, core::CosDeg(30) * 10);
            EXPECT_FLOAT_EQ(p0.x, 320 + 10);  // pellets move in the pass that fires them
        }
    }
    EXPECT_EQ(s.Count(Behaviour::kBurstBall), 1u);  // it keeps flying
    EXPECT_EQ(s.g.se_count[stage::kSeFire], 1);
}

TEST(Behaviours, BallAcceleratesOnlyOnMovingAxes) {
    Sim s;
    // The x speed of 0 stays 0 while y goes from 1 to 1.2 in one pass, so a ball sent straight
    // down doesn't start to drift sideways.
    Spawn(s.g, Behaviour::kBall, BallRec{320, -100, 0, 1});
    s.Pass();
    const BallRec& b = s.g.objects[0].record.ball;
    EXPECT_EQ(b.vx, 0.0f);
    EXPECT_FLOAT_EQ(b.vy, 1.2f);
}

TEST(Behaviours, BeamLeavesAfter161Frames) {
    Sim s;
    s.g.player.y = 0;
    Spawn(s.g, Behaviour::kBeam, BeamRec{0, -640, 240, 10});
    int frames = 0;
    // The cap ends the loop if the beam never leaves. The count includes the pass that removes it.
    while (s.Count(Behaviour::kBeam) && frames < 1000) {
        s.Pass();
        ++frames;
    }
    EXPECT_EQ(frames, 161);
}

TEST(Behaviours, EmitterDurations) {
    struct Case {
        int32_t duration;
        int frames;
        size_t pellets;
    };
    const Case cases[] = {{33, 34, 60}, {0, 1, 30}};
    for (const Case& c : cases) {
        Sim s;
        s.g.player.x = -5000;  // out of reach
        Spawn(s.g, Behaviour::kEmitter, EmitterRec{2, int32_t(s.g.clock), c.duration});
        int frames = 0;
        size_t fired = 0;
        while (s.Count(Behaviour::kEmitter) && frames < 100) {
            size_t before = s.g.objects.size();
            s.Pass();
            // The emitter's own removal hides one new pellet in the size difference, so 1 is added
            // back: 30 fired and one gone is 29 + 1. If it left without firing, the unsigned -1
            // wraps and the added 1 brings it to 0.
            fired += s.g.objects.size() - before + (s.Count(Behaviour::kEmitter) ? 0 : 1);
            ++frames;
        }
        EXPECT_EQ(frames, c.frames) << c.duration;
        EXPECT_EQ(fired, c.pellets) << c.duration;
    }
    // Kind 0 opens with a double volley.
    Sim s;
    Spawn(s.g, Behaviour::kEmitter, EmitterRec{0, int32_t(s.g.clock), 10});
    s.Pass();
    EXPECT_EQ(s.Count(Behaviour::kPellet), 8u);
}

TEST(Behaviours, WallMoversAndBanners) {
    Sim s;
    Spawn(s.g, Behaviour::kWallMover, WallMoverRec{stage::kLeftWall, 0, 5});  // already there
    s.Pass();
    EXPECT_TRUE(s.g.objects.empty());
    Spawn(s.g, Behaviour::kWallMover, WallMoverRec{stage::kRightWall, 600, 16});
    // From a right wall at 640, steps of 16 give 624 and 608, then 600, since 592 would pass the
    // target. The mover is gone in that same pass.
    for (int f = 0; f < 3; ++f) s.Pass();
    EXPECT_EQ(s.g.bounds[stage::kRightWall], 600.0f);
    EXPECT_TRUE(s.g.objects.empty());
    ShowBanner(s.g, 2);
    int frames = 0;
    // Only the banner may be left here, as the loop runs until the list is empty. Its 52 passes
    // are ages 0 to 51, which is why 51 is the last age checked below.
    while (!s.g.objects.empty()) {
        s.Pass();
        ++frames;
    }
    EXPECT_EQ(frames, 52);
    EXPECT_FLOAT_EQ(BannerAt(51).x, 67.75f);
    EXPECT_EQ(BannerAt(51).opacity, 8);
    EXPECT_EQ(BannerAt(0).opacity, 0);
    EXPECT_FLOAT_EQ(BannerAt(0).x, 234.0f);
}

TEST(Boss, FifteenHundredFramesThenTheEndingFade) {
    Sim s;
    s.g.player.x = -5000;  // the aimed shots aim somewhere; nothing hits
    RunStageCommand(s.g, 'L', 0, nullptr);
    // Frames spent in each state, in order. They add up to 1500, so the last state ends on the
    // very pass that starts the ending fade.
    const int durations[] = {33, 161, 129, 65, 33, 113, 33, 161, 129, 481, 33, 129};
    std::vector<int> seen;
    int32_t state = kBossAppear, frames_in_state = 0;
    size_t spiral = 0, curtain = 0;
    for (int f = 1; f <= 1500; ++f) {
        size_t before = s.g.objects.size();
        s.Pass();
        ++frames_in_state;
        // The boss was spawned first and stays at index 0. The reference is taken again after each
        // pass, because the shots fired change the list.
        const BossRec& b = s.g.objects[0].record.boss;
        size_t fired = s.g.objects.size() - before;
        // Here state is still the one the pass began with, so the shots are credited to the state
        // that fired them. The pass that switches is likewise counted for the old state, before
        // the change is noted below.
        if (state == kBossDashSpiral && b.counter == 80) spiral = fired;
        if (state == kBossCurtain && b.counter == 0) curtain = fired;
        if (b.state != state) {
            seen.push_back(frames_in_state);
            state = b.state;
            frames_in_state = 0;
        }
        if (f < 1500) { EXPECT_EQ(s.g.ending_fade, -1) << f; }
    }
    EXPECT_EQ(s.g.ending_fade, 64);
    EXPECT_EQ(seen, std::vector<int>(std::begin(durations), std::end(durations)));
    EXPECT_EQ(spiral, 100u);
    EXPECT_EQ(curtain, 80u);
}

TEST(GameState, ACopyRunsOnExactlyAsTheOriginal) {
    Sim s;
    // At 30 frames per second the beam is due on frame 30, after the copy is taken at 20, so the
    // copy must carry its own place in the script to fire it.
    s.g.queue.script = Parse("3 30 0 m 0 3 e 0 b 400 100 5 10 e 1 l 0 -1 100 e");
    s.g.queue.next = 0;
    for (int f = 0; f < 20; ++f) {
        DispatchStageEvents(s.g);
        s.Pass();
    }
    GameState copy = s.g;
    for (int f = 0; f < 60; ++f) {
        // The two games take turns within each frame, so anything they shared outside GameState
        // would be used by both and could drive them apart.
        for (GameState* g : {&s.g, &copy}) {
            DispatchStageEvents(*g);
            // The graze mark is cleared before the objects run, so that each frame can score one
            // graze again.
            g->player.graze = false;
            RunObjects(*g);
            g->clock++;
        }
    }
    ASSERT_EQ(copy.objects.size(), s.g.objects.size());
    EXPECT_EQ(copy.score.Get(), s.g.score.Get());
    for (size_t i = 0; i < copy.objects.size(); ++i)
        if (copy.objects[i].behaviour == Behaviour::kPellet) {
            // The behaviour tells which member of the record is in use, so only pellets are read
            // as pellets. The positions must match exactly, with no tolerance.
            EXPECT_EQ(copy.objects[i].record.pellet.x, s.g.objects[i].record.pellet.x);
        }
}

}  // namespace
