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
const uint32_t kSteps[] = {5,    40,   70,   400,  900,  1000, 1030, 1500, 2500, 3700,
                           5000, 7000, 8800, 10000, 11500, 12700, 13500, 14100, 14562};

// Recorded from the game as it stands; a deliberate change to what the game
// shows updates this table.
const uint64_t kHashes[] = {
    0x70af91c12f87e672ull,  // 5
    0x7493f881db14c0a0ull,  // 40
    0x5dcd898e962c9b41ull,  // 70
    0x83ac306bc5b195f0ull,  // 400
    0x3345b78eed056961ull,  // 900
    0x5ede4a88ff28ceabull,  // 1000
    0x8dce49b70e9e8500ull,  // 1030
    0x390ce275494a7eb9ull,  // 1500
    0x3f7a5cdd0580ea65ull,  // 2500
    0x58cf215ea7c28fc8ull,  // 3700
    0x0c63c721bf65890cull,  // 5000
    0xd20741677deef3a7ull,  // 7000
    0x6d4004410c60e51eull,  // 8800
    0x840b0c447b4c0bc3ull,  // 10000
    0x21101c7e2e3ec70eull,  // 11500
    0xd44dbff40bd7f272ull,  // 12700
    0x4c4fb9d3eb981409ull,  // 13500
    0x8d190c529a4a5801ull,  // 14100
    0x3dcc95f5fba38b8aull,  // 14562
};

uint64_t Hash(const std::vector<uint8_t>& bytes) {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
    return h;
}

TEST(Golden, AFullGameReplaysToTheSameLineAndTheSameScreens) {
    const std::string dir = fixtures::TempDir("golden");
    std::string cmd = std::string(LT_GAME_EXE) + " --headless --replay " + LT_SOURCE_DIR + "/tests/data/full-game.qv";
    for (uint32_t step : kSteps) cmd += " --shot " + std::to_string(step) + ":" + dir + "/" + std::to_string(step) + ".png";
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
    fixtures::Run("rm -rf " + dir);
}

}  // namespace
