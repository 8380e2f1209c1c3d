// A whole cleared game, recorded once by the autoplayer (tests/data), played
// back through the real program: its summary line and the screen at a list of
// frame steps must stay exactly as recorded. Changes that are not meant to
// alter the game (refactoring, speed work) are checked against this.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>

#include "fixtures.h"
#include "media/codec.h"

namespace {

// Frame steps from program start; every part of the game is in the list: the
// story, the cut-in (with the rate display's first windows), each stage, the
// boss and the ending.
const uint32_t kSteps[] = {5,    40,   70,   400,   900,   1000,  1030,  1500,  2500, 3700,
                           5000, 7000, 8800, 10000, 11500, 12700, 13500, 14100, 14562};

// Recorded from the game as it stands; a deliberate change to what the game
// shows updates this table.
const uint64_t kHashes[] = {
    0x213a9d138873a838ull,  // 5
    0x53db7246b46e8fd1ull,  // 40
    0x584793d4ee9c2f8bull,  // 70
    0x4ccc093584b66e2dull,  // 400
    0xf3621bb81d45a3ffull,  // 900
    0xee24ed818b880877ull,  // 1000
    0x683cff528b9f8858ull,  // 1030
    0x6426fd7d3da43b6bull,  // 1500
    0x8114eaf95bd54293ull,  // 2500
    0x132d3f162d0fdda0ull,  // 3700
    0xd438e7fae2f8d07aull,  // 5000
    0xce5e66dd690ef860ull,  // 7000
    0xf8458d5f83388026ull,  // 8800
    0xab121c572a9c0e68ull,  // 10000
    0x617279cb2ff09837ull,  // 11500
    0x210355288d34f2b1ull,  // 12700
    0x6ea1f5aa55805e6aull,  // 13500
    0xafcd24a361ca91b6ull,  // 14100
    0x7630c03622a8c09bull,  // 14562
};

uint64_t Hash(const std::vector<uint8_t>& bytes) {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
    return h;
}

TEST(Golden, AFullGameReplaysToTheSameLineAndTheSameScreens) {
    const std::string dir = fixtures::TempDir("golden");
    // The screens are what a failure needs looked at, whichever check failed:
    // kept then, removed otherwise.
    struct Keep {
        const std::string& dir;
        ~Keep() {
            if (!::testing::Test::HasFailure()) {
                fixtures::RemoveAll(dir);
                return;
            }
            fixtures::KeepTempDir(dir);
            printf("the screenshots are kept in %s\n", dir.c_str());
        }
    } keep{dir};
    std::vector<std::string> cmd = {LT_GAME_EXE, "--headless", "--replay",
                                    std::string(LT_SOURCE_DIR) + "/tests/data/full-game.qv"};
    for (uint32_t step : kSteps) {
        cmd.push_back("--shot");
        cmd.push_back(std::to_string(step) + ":" + dir + "/" + std::to_string(step) + ".png");
    }
    std::string out;
    ASSERT_EQ(fixtures::Run(cmd, &out), 0);
    // The last frames wait for the staff roll's tune to end, so the frame
    // count follows the rendered tune's length (54.8 s: a few frames of black
    // after the pictures, the last step in the list).
    EXPECT_EQ(out, "frames=14565 score=6697 lives=2 stage=2 cleared=1\n");
    std::string table;
    bool same = sizeof kHashes / sizeof kHashes[0] == sizeof kSteps / sizeof kSteps[0];
    for (size_t i = 0; i < sizeof kSteps / sizeof kSteps[0]; ++i) {
        media::Pixels px;
        ASSERT_TRUE(media::DecodeImage(fixtures::ReadFile(dir + "/" + std::to_string(kSteps[i]) + ".png"), &px))
            << kSteps[i];
        const uint64_t h = Hash(px.rgba);
        char line[64];
        snprintf(line, sizeof line, "    0x%016" PRIx64 "ull,  // %u\n", h, kSteps[i]);
        table += line;
        same = same && h == kHashes[i];
    }
    EXPECT_TRUE(same) << "screens differ; the table for what the game shows now:\n" << table;
}

}  // namespace
