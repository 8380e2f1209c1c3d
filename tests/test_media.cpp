// Pixel tests on the headless renderer: they pin the drawing rules the game's
// pictures depend on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>

#include "fixtures.h"
#include "media/codec.h"
#include "media/media.h"

namespace {

using fixtures::Picture;

struct Rgb {
    int r, g, b;
};

// One headless session serves the whole suite, while SetUp gives each test a black screen and the
// same drawing state. Images outlive a test unless it deletes them.
class Screen : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        media::Config c;
        c.headless = true;
        ASSERT_EQ(media::Start(c), media::StartResult::kOk);
        dir_ = fixtures::TempDir("media");
    }
    // Ends the shared session, so that the later suites can start their own.
    static void TearDownTestSuite() { media::End(); }
    void SetUp() override {
        // The clip and the blend come first: a smaller clip or a lower opacity left by an earlier
        // test would let old pixels survive the black box.
        media::SetClip(0, 0, media::kScreenW, media::kScreenH);
        media::SetBlend(media::kBlendAlpha, 255);
        media::SetBrightness(0, 0, 0);
        media::DrawBox(0, 0, media::kScreenW, media::kScreenH, 0);  // black, whatever the colour: brightness 0
        // Must follow the box, or whatever the test draws would come out black too.
        media::SetBrightness(255, 255, 255);
        media::SetColorKey(255, 0, 255);
    }
    // Reads back the whole screen and picks one pixel of four bytes, dropping the alpha: At(1, 1)
    // starts at byte (kScreenW + 1) * 4. The point must lie on the screen.
    Rgb At(int x, int y) {
        std::vector<uint8_t> px;
        EXPECT_TRUE(media::ReadScreen(&px));
        const uint8_t* p = px.data() + (size_t(y) * media::kScreenW + size_t(x)) * 4;
        return {p[0], p[1], p[2]};
    }
    // Goes through a real file, so the loader's own steps, such as the colour key and the mask,
    // are tested as well. The caller deletes the returned handle.
    int Load(const std::string& name, const Picture& pic) {
        std::string path = dir_ + "/" + name;
        fixtures::WritePicture(path, pic);
        return media::LoadImage(path.c_str());
    }
    static std::string dir_;
};
std::string Screen::dir_;

// Evaluates c once, since each At reads the whole screen. The tolerance of 1 allows for rounding
// in the blending: 200 * 128 / 255 is 100.4, for example.
#define EXPECT_RGB(c, R, G, B)                \
    do {                                      \
        Rgb c_ = (c);                         \
        EXPECT_NEAR(c_.r, (R), 1) << "red";   \
        EXPECT_NEAR(c_.g, (G), 1) << "green"; \
        EXPECT_NEAR(c_.b, (B), 1) << "blue";  \
    } while (0)

TEST_F(Screen, MagentaBecomesTransparentAndSubImagesCutTheSheet) {
    Picture pic(8, 4, 0xFF00FF);
    pic.Fill(4, 0, 4, 4, 0x20C040);
    int sheet = Load("key.png", pic);
    ASSERT_NE(sheet, media::kNone);
    media::SetBrightness(255, 255, 255);
    media::DrawBox(0, 0, 100, 100, 0x102030);
    // The sheet covers x 10 to 17: 10 to 13 are magenta and 14 to 17 green, so x 11 must show the
    // box and x 15 the picture.
    media::DrawImage(10, 10, sheet);
    EXPECT_RGB(At(11, 11), 0x10, 0x20, 0x30);  // keyed pixel shows what lies below
    EXPECT_RGB(At(15, 11), 0x20, 0xC0, 0x40);
    int sub = media::SubImage(4, 0, 4, 4, sheet);
    int w, h;
    ASSERT_TRUE(media::ImageSize(sub, &w, &h));
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 4);
    // The cut starts at the sheet's column 4, so green begins at the sub-image's own left edge and
    // ends at x 53.
    media::DrawImage(50, 50, sub);
    EXPECT_RGB(At(50, 50), 0x20, 0xC0, 0x40);
    EXPECT_RGB(At(54, 50), 0x10, 0x20, 0x30);
    // Deleting the sheet leaves its sub-image usable.
    media::DeleteImage(sheet);
    media::DrawImage(60, 60, sub);
    EXPECT_RGB(At(60, 60), 0x20, 0xC0, 0x40);
    media::DeleteImage(sub);
}

TEST_F(Screen, AlphaMaskCompanionGivesTheAlpha) {
    Picture pic(2, 1, 0xFFFFFF);
    Picture mask(2, 1, 0xFFFFFF);
    mask.Fill(1, 0, 1, 1, 0x808080);
    // The mask has the picture's name with _a before the extension, and must be on disk before
    // Load reads the picture.
    fixtures::WritePicture(dir_ + "/masked_a.png", mask);
    int img = Load("masked.png", pic);
    media::DrawImage(0, 0, img);
    EXPECT_RGB(At(0, 0), 255, 255, 255);
    // White at alpha 128 over black: 255 * 128 / 255 = 128.
    EXPECT_RGB(At(1, 0), 128, 128, 128);
    media::DeleteImage(img);
}

TEST_F(Screen, BlendModesAndBrightness) {
    int img = Load("grey.png", Picture(4, 4, 0xC86432));  // 200, 100, 50
    media::DrawBox(0, 0, media::kScreenW, media::kScreenH, 0x000000);
    // Alpha blending: the parameter is the opacity.
    media::SetBrightness(255, 255, 255);
    media::DrawBox(0, 0, 100, 100, 0x646464);  // 100 grey below
    media::SetBlend(media::kBlendAlpha, 128);
    media::DrawImage(0, 0, img);
    // Red goes from 100 to 150, green stays at 100 because both sides are equal, and blue falls
    // from 100 to 75.
    EXPECT_RGB(At(1, 1), 100 + (200 - 100) * 128 / 255, 100 + 0, 100 + (50 - 100) * 128 / 255);
    // Additive: dst + src * param / 255, clamped.
    media::SetBlend(media::kBlendAdd, 255);
    media::DrawImage(10, 10, img);
    // Red would be 100 + 200 = 300 and is clamped to 255; green and blue add up to 200 and 150.
    EXPECT_RGB(At(11, 11), 255, 200, 150);
    media::SetBlend(media::kBlendAdd, 51);
    media::DrawImage(20, 20, img);
    // 51 / 255 is one fifth, so 40, 20 and 10 are added to the grey.
    EXPECT_RGB(At(21, 21), 140, 120, 110);
    // Brightness modulates the image colours.
    media::SetBlend(media::kBlendAlpha, 255);
    media::SetBrightness(128, 255, 0);
    media::DrawImage(30, 30, img);
    // Red is 200 * 128 / 255 = 100, green is unchanged and blue is gone; at full opacity the grey
    // below adds nothing.
    EXPECT_RGB(At(31, 31), 100, 100, 0);
    // ... and the box colours.
    media::DrawBox(40, 40, 44, 44, 0xC86432);
    EXPECT_RGB(At(41, 41), 100, 100, 0);
    media::DeleteImage(img);
}

TEST_F(Screen, BoxesHaveExclusiveEdgesAndTakeCornersInEitherOrder) {
    // Covers x 10 to 19 and y 20 to 29. The black points checked below lie just past the right,
    // bottom and left edges.
    media::DrawBox(20, 30, 10, 20, 0xFFFFFF);  // corners swapped
    EXPECT_RGB(At(10, 20), 255, 255, 255);
    EXPECT_RGB(At(19, 29), 255, 255, 255);
    EXPECT_RGB(At(20, 25), 0, 0, 0);
    EXPECT_RGB(At(15, 30), 0, 0, 0);
    EXPECT_RGB(At(9, 25), 0, 0, 0);
}

TEST_F(Screen, ClippingStretchingAndFloatPositions) {
    int img = Load("white.png", Picture(2, 2, 0xFFFFFF));
    media::SetClip(100, 100, 110, 110);
    // The box is larger than the clip on every side, so the edges seen are the clip's: 100 to 109
    // both ways, with 110 already outside.
    media::DrawBox(90, 90, 120, 120, 0x00FF00);
    EXPECT_RGB(At(100, 100), 0, 255, 0);
    EXPECT_RGB(At(109, 109), 0, 255, 0);
    EXPECT_RGB(At(110, 105), 0, 0, 0);
    EXPECT_RGB(At(99, 105), 0, 0, 0);
    media::SetClip(0, 0, 0, 0);  // an empty clip shows nothing
    media::DrawBox(0, 0, media::kScreenW, media::kScreenH, 0xFFFFFF);
    EXPECT_RGB(At(300, 300), 0, 0, 0);
    // Without the full clip back, the empty one would hide everything drawn from here on.
    media::SetClip(0, 0, media::kScreenW, media::kScreenH);
    // A 2 x 2 picture stretched over 20 x 10 pixels.
    media::DrawImageStretched(200, 200, 220, 210, img);
    EXPECT_RGB(At(200, 200), 255, 255, 255);
    EXPECT_RGB(At(219, 209), 255, 255, 255);
    EXPECT_RGB(At(220, 205), 0, 0, 0);
    EXPECT_RGB(At(210, 210), 0, 0, 0);
    // Float positions are truncated to whole pixels.
    media::DrawImage(300.75f, 300.5f, img);
    EXPECT_RGB(At(300, 300), 255, 255, 255);
    EXPECT_RGB(At(301, 301), 255, 255, 255);
    EXPECT_RGB(At(302, 300), 0, 0, 0);
    // Lines are one pixel wide.
    media::DrawLine(0, 400, 640, 400, 0xFF0000);
    EXPECT_RGB(At(320, 400), 255, 0, 0);
    EXPECT_RGB(At(320, 401), 0, 0, 0);
    media::DeleteImage(img);
}

TEST_F(Screen, InvalidHandlesDoNothing) {
    EXPECT_EQ(media::LoadImage("no/such/picture.png"), media::kNone);
    // The drawing, deleting and playing calls give no result to check: they only have to return,
    // and the last line shows that nothing reached the screen.
    media::DrawImage(0, 0, media::kNone);
    media::DrawImage(0, 0, 12345);
    media::DeleteImage(12345);
    EXPECT_EQ(media::SubImage(0, 0, 1, 1, media::kNone), media::kNone);
    EXPECT_EQ(media::LoadSound("no/such/sound.ogg", 3), media::kNone);
    media::PlaySound(media::kNone, false);
    EXPECT_FALSE(media::IsSoundPlaying(media::kNone));
    EXPECT_RGB(At(0, 0), 0, 0, 0);
}

TEST(Codec, PicturesClaimingHugeSizesAreRefusedBeforeDecoding) {
    // A real 4 x 4 PNG whose header is then made to claim other sizes.
    const std::string dir = fixtures::TempDir("codec");
    fixtures::WritePicture(dir + "/p.png", Picture(4, 4, 0x102030));
    const std::string png = fixtures::ReadFile(dir + "/p.png");
    // Rewrites the size in a copy of the PNG. Width and height are big-endian at bytes 16 and 20.
    // The header chunk's checksum at byte 29 covers its type and data, 17 bytes from byte 12, and
    // must be renewed or the file would be refused as damaged.
    auto with_size = [&](uint32_t w, uint32_t h) {
        std::string b = png;
        for (int i = 0; i < 4; ++i) {
            b[16 + size_t(i)] = char(w >> (24 - 8 * i));
            b[20 + size_t(i)] = char(h >> (24 - 8 * i));
        }
        uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(b.data() + 12), 17));
        for (int i = 0; i < 4; ++i) b[29 + size_t(i)] = char(crc >> (24 - 8 * i));
        return b;
    };
    media::Pixels px;
    // The control case: the true size passes through the same patching, so the patching itself
    // does not cause the refusals below.
    EXPECT_TRUE(media::DecodeImage(with_size(4, 4), &px));
    EXPECT_EQ(px.w * px.h, 16);
    EXPECT_FALSE(media::DecodeImage(with_size(100000, 100000), &px));
    // Only 20000 pixels, but one very long side; the next case has shorter sides but 67 million
    // pixels, 256 MiB as RGBA.
    EXPECT_FALSE(media::DecodeImage(with_size(20000, 1), &px));
    EXPECT_FALSE(media::DecodeImage(with_size(8192, 8192), &px));
    fixtures::RemoveAll(dir);
}

TEST(Random, MatchesTheReferenceSeedingAndRangeDraw) {
    // Computed independently from the seeding procedure as written.
    media::SeedRandom(4357);
    const uint32_t first[] = {2867219139u, 1585203162u, 3113124129u, 2953900839u, 2463794868u};
    for (uint32_t v : first) EXPECT_EQ(media::RandomNext(), v);
    // These continue the same sequence with its sixth to tenth numbers. The upper half of u * 256
    // is the top byte of u, so 207 comes from a number starting with 0xCF.
    const uint32_t bytes[] = {207, 69, 214, 35, 245};
    for (uint32_t v : bytes) EXPECT_EQ(media::Random(255), v);
    media::SeedRandom(123456789);
    const uint32_t second[] = {2363614702u, 2507124434u, 646205460u, 1158682820u, 1964210241u};
    for (uint32_t v : second) EXPECT_EQ(media::RandomNext(), v);
    // Bounds are inclusive and the draw is the upper half of u * (n + 1).
    media::SeedRandom(1);
    for (int i = 0; i < 2000; ++i) EXPECT_LE(media::Random(3), 3u);
}

TEST(Sounds, EndReleasesAHundredSoundsWithHolesAmongThem) {
    media::Config c;
    c.headless = true;
    ASSERT_EQ(media::Start(c), media::StartResult::kOk);
    const std::string path = fixtures::TempDir("media_end") + "/tick.ogg";
    fixtures::WriteFile(path, fixtures::SineOgg(440, 0.01, 0.1));
    std::vector<int> sounds;
    for (int i = 0; i < 100; ++i) sounds.push_back(media::LoadSound(path.c_str(), 1));
    ASSERT_EQ(media::LiveSoundCount(), 100);
    // Deletes sounds 10, 19 and so on up to 91, ten in all, so End meets 90 live ones with gaps
    // between them.
    for (int i = 10; i < 100; i += 9) media::DeleteSound(sounds[size_t(i)]);
    media::End();
    EXPECT_EQ(media::LiveSoundCount(), 0);
}

TEST(Clock, HeadlessTimeIsVirtual) {
    media::Config c;
    c.headless = true;
    ASSERT_EQ(media::Start(c), media::StartResult::kOk);
    uint32_t t0 = media::Ticks();
    media::Sleep(31);
    // Exactly 31, which real sleeping could not promise.
    EXPECT_EQ(media::Ticks() - t0, 31u);
    // Unix seconds: 14245 days of 86400 seconds after the start of 1970, which is 1 January 2009.
    media::SetCalendarStart(1230768000);
    media::DateTime d = media::LocalTime();
    EXPECT_EQ(d.year, 2009);
    EXPECT_EQ(d.month, 1);
    EXPECT_EQ(d.day, 1);
    media::End();
}

}  // namespace

// Copies started together, each taking and releasing the lock over and over:
// never two hold it at once (a holder that unlinks its file on release must
// not leave another with a lock on the unlinked file while a third locks the
// new one).
TEST(InstanceLock, NeverTwoHoldersAmongRacingCopies) {
    const std::string dir = fixtures::TempDir("lock");
    const std::string lock = dir + "/lun-tavo.lock", inside = dir + "/inside", go = dir + "/go";
    constexpr int kCopies = 6, kHolds = 50, kTries = 200000;
    std::vector<pid_t> copies;
    for (int c = 0; c < kCopies; ++c) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // All start together, and each keeps trying until it has held
            // the lock kHolds times, so the copies really race.
            while (access(go.c_str(), F_OK) != 0) usleep(100);
            int held = 0, overlaps = 0;
            for (int r = 0; r < kTries && held < kHolds; ++r) {
                // A failed try counts towards kTries, so a copy that never gets the lock still
                // ends.
                if (media::TakeInstanceLock({lock}) != media::LockResult::kHeld) continue;
                held++;
                // Only a sole holder can make the marker.
                int fd = open(inside.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
                // The marker already exists, so another copy is inside the lock at this moment.
                if (fd < 0) {
                    overlaps++;
                } else {
                    close(fd);
                    // Stays inside a little longer, to give the other copies time to run into an
                    // overlap.
                    usleep(50);
                    // The marker must go before the lock does; otherwise the next holder could
                    // find it and count an overlap that never happened.
                    unlink(inside.c_str());
                }
                media::ReleaseInstanceLock();
            }
            // 1 means an overlap was seen, 0 at least one hold without any, 2 no hold at all.
            // _exit keeps the child from running the test program's exit handlers.
            _exit(overlaps > 0 ? 1 : held > 0 ? 0 : 2);
        }
        copies.push_back(pid);
    }
    // Written only once every copy has been forked, which lets them all start at once.
    fixtures::WriteFile(go, "");
    int took = 0;
    for (pid_t pid : copies) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_NE(WEXITSTATUS(status), 1) << "two copies held the lock at once";
        // Status 2 passes the check above but is not counted here, so the total falls short of
        // kCopies.
        took += WEXITSTATUS(status) == 0;
    }
    EXPECT_EQ(took, kCopies);
}

// The save folder's lock file cannot be made: the runtime folder's serves, and
// a second copy finds it held.
TEST(InstanceLock, FallsBackToTheNextFolderAndStillKeepsOneCopy) {
    const std::string dir = fixtures::TempDir("lockfallback");
    // A plain file used as a folder: no path below it can be created, whatever rights the user
    // has.
    fixtures::WriteFile(dir + "/not-a-folder", "x");
    const std::vector<std::string> paths = {dir + "/not-a-folder/lun-tavo.lock", dir + "/lun-tavo.lock"};
    ASSERT_EQ(media::TakeInstanceLock(paths), media::LockResult::kHeld);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The child skips the first path, as its parent did, and must find the second one held.
    if (pid == 0) _exit(media::TakeInstanceLock(paths) == media::LockResult::kBusy ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    media::ReleaseInstanceLock();
    // With no usable path left the answer is kUnavailable, distinct from the kBusy of a lock held
    // elsewhere.
    EXPECT_EQ(media::TakeInstanceLock({dir + "/not-a-folder/x.lock"}), media::LockResult::kUnavailable);
}
