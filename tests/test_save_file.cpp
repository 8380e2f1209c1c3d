// The save envelope every file of ours is sealed in.
#include <gtest/gtest.h>

#include <string>

#include "media/media.h"
#include "records/records.h"

namespace {

using namespace records;

TEST(Envelope, RoundTripAndEverySingleBitFlipFails) {
    const std::string payload = "a payload of some length";
    auto sealed = SealPayload(reinterpret_cast<const uint8_t*>(payload.data()), payload.size(), 1234567);
    ASSERT_EQ(sealed.size(), payload.size() + 76);
    std::string out(payload.size(), '\0'), cause;
    ASSERT_TRUE(UnsealPayload(sealed, payload.size(), reinterpret_cast<uint8_t*>(out.data()), &cause)) << cause;
    EXPECT_EQ(out, payload);
    // The flips cover the 76 added bytes as well as the payload: 24 + 76 = 100 bytes, so 800
    // damaged copies, each with one wrong bit.
    for (size_t byte = 0; byte < sealed.size(); ++byte)
        for (int bit = 0; bit < 8; ++bit) {
            auto bad = sealed;
            bad[byte] ^= uint8_t(1 << bit);
            EXPECT_FALSE(UnsealPayload(bad, payload.size(), reinterpret_cast<uint8_t*>(out.data()), &cause))
                << byte << ":" << bit;
        }
    // The flips were made on copies, so this envelope is still intact and only its length is
    // wrong: 99 bytes where a 24-byte payload needs 100.
    sealed.pop_back();
    EXPECT_FALSE(UnsealPayload(sealed, payload.size(), reinterpret_cast<uint8_t*>(out.data()), &cause));
    EXPECT_EQ(cause, "too short");
}

TEST(Envelope, SameSecondSameBytesAndThePayloadIsStoredReversed) {
    const uint8_t p[4] = {1, 2, 3, 4};
    EXPECT_EQ(SealPayload(p, 4, 99), SealPayload(p, 4, 99));
    EXPECT_NE(SealPayload(p, 4, 99), SealPayload(p, 4, 100));
    // Undo the key stream by hand: the payload comes first, reversed.
    auto f = SealPayload(p, 4, 7);
    // The seed is the last four bytes of the 80, low byte first.
    uint32_t seed = uint32_t(f[76]) | (uint32_t(f[77]) << 8) | (uint32_t(f[78]) << 16) | (uint32_t(f[79]) << 24);
    media::SeedRandom(seed);
    // One draw per stored byte, in file order, since each draw moves the generator on: f[0] takes
    // the first and gives p[3], which is 4.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(f[size_t(i)] ^ uint8_t(media::Random(255)), p[3 - i]);
}

}  // namespace
