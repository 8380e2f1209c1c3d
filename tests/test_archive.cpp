// The resource-archive layer and the qvpack tool.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include "archive/archive.h"
#include "core/core.h"
#include "archive/format.h"
#include "fixtures.h"
#include "writer.h"

namespace {

using archive::Layer;
using qvpack::Node;

const char* kKey = core::kArchiveKey;

// The data is taken by its length, so an empty string makes an entry of size zero.
Node File(const std::string& name, const std::string& data) {
    Node n;
    n.name = name;
    n.data.assign(data.begin(), data.end());
    return n;
}

// The root of an archive is a directory with an empty name; its children appear directly under the
// folder the archive stands for.
Node Dir(const std::string& name, std::vector<Node> children) {
    Node n;
    n.name = name;
    n.directory = true;
    n.children = std::move(children);
    return n;
}

void WriteArchive(const std::string& path, const Node& root, const char* key = kKey) {
    auto bytes = qvpack::BuildArchive(root, key);
    fixtures::WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

// Each test works in a fresh folder that becomes the current directory.
class ArchiveLayer : public ::testing::Test {
protected:
    // The old folder is noted before the move, since TearDown needs it. The tests use relative
    // paths, which work only after the chdir. Googletest builds a new fixture for each test, so no
    // open archive carries over from one to the next.
    void SetUp() override {
        ASSERT_TRUE(getcwd(old_, sizeof old_));
        dir_ = fixtures::TempDir("archive");
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        layer_.SetEnabled(true);
        layer_.SetExtension("qv");
        layer_.SetKeyString(kKey);
    }
    // Archives are closed and the process leaves the folder before it is deleted; the next SetUp
    // would otherwise start from a folder that no longer exists.
    void TearDown() override {
        layer_.CloseAll();
        ASSERT_EQ(chdir(old_), 0);
        fixtures::RemoveAll(dir_);
    }
    // Handle 0 means the open failed, and the marker tells that apart from an empty file. Reading
    // one byte at a time suits both kinds of file: a plain file gives nothing at all when asked
    // for more than it has left.
    std::string ReadAll(const char* path) {
        int h = layer_.Open(path);
        if (!h) return "<missing>";
        std::string out;
        char c;
        while (!layer_.Eof(h) && layer_.Read(h, &c, 1) == 1) out += c;
        layer_.Close(h);
        return out;
    }
    char old_[4096];
    std::string dir_;
    Layer layer_;
};

TEST_F(ArchiveLayer, ArchiveBesideADirectoryHidesIt) {
    WriteArchive("data/res.qv", Dir("", {Dir("game", {File("a.txt", "archived")})}));
    fixtures::WriteFile("data/res/game/a.txt", "plain");
    fixtures::WriteFile("data/res/game/only_plain.txt", "plain");
    fixtures::WriteFile("data/other/b.txt", "outside");
    EXPECT_EQ(ReadAll("data/res/game/a.txt"), "archived");
    // Once an archive stands for the folder, a name it lacks is not looked for on disk, though the
    // plain file is there.
    EXPECT_EQ(ReadAll("data/res/game/only_plain.txt"), "<missing>");
    EXPECT_EQ(ReadAll("data/other/b.txt"), "outside");  // no archive on this path
}

// Both archives could serve the path: data.qv holds it as res/x.txt, data/res.qv as x.txt. The
// count of one shows that the inner archive was not even opened.
TEST_F(ArchiveLayer, ShorterDirectoryWinsAndTheMemoIsReused) {
    WriteArchive("data.qv", Dir("", {Dir("res", {File("x.txt", "outer")})}));
    WriteArchive("data/res.qv", Dir("", {File("x.txt", "inner")}));
    EXPECT_EQ(ReadAll("data/res/x.txt"), "outer");
    EXPECT_EQ(layer_.ArchiveCount(), 1);
    // The memo serves the next open without probing; removing the file
    // changes nothing for an archive already open.
    unlink("data.qv");
    // A new search of the disk would now find only data/res.qv and read "inner".
    EXPECT_EQ(ReadAll("data/res/x.txt"), "outer");
    EXPECT_EQ(layer_.ArchiveCount(), 1);
}

// The game's data is the game folder's own: an archive beside the game
// folder or any folder above it never stands in for it, nor serves a path
// that leads outside; folders inside it are searched as ever.
TEST_F(ArchiveLayer, OnlyFoldersInsideTheGameFolderAreSearched) {
    // dir_/game is the game folder; archives planted above it would each
    // hold the whole game under the path's upper part.
    const Node planted = Dir("", {Dir("game", {Dir("data", {Dir("res", {File("x.txt", "planted")})})}),
                                  Dir("data", {Dir("res", {File("x.txt", "planted")})}),
                                  Dir("res", {File("x.txt", "planted")}), File("x.txt", "planted")});
    const std::string above = dir_.substr(0, dir_.rfind('/'));
    WriteArchive(dir_ + "/game.qv", planted);  // named after the game folder itself
    WriteArchive(dir_ + ".qv", planted);       // after the folder above it
    WriteArchive(above + "/" + dir_.substr(dir_.rfind('/') + 1) + ".qv", planted);
    // And beside it a folder whose name differs only in letter case.
    WriteArchive(dir_ + "/GAME/data/res.qv", Dir("", {File("x.txt", "planted")}));
    WriteArchive(dir_ + "/GAME/data.qv", planted);
    fixtures::WriteFile("game/data/res/x.txt", "the game's own");
    fixtures::WriteFile("outside/x.txt", "beside the game");
    ASSERT_EQ(chdir("game"), 0);
    EXPECT_EQ(ReadAll("data/res/x.txt"), "the game's own");
    EXPECT_EQ(ReadAll("../outside/x.txt"), "beside the game");  // outside: a plain file only
    EXPECT_EQ(ReadAll((dir_ + "/game/data/res/x.txt").c_str()), "the game's own");
    EXPECT_EQ(layer_.ArchiveCount(), 0);
    WriteArchive("data/res.qv", Dir("", {File("x.txt", "archived")}));
    EXPECT_EQ(ReadAll("data/res/x.txt"), "archived");
    // The memo does not reach out either: with the game folder the archive's
    // own folder, the archive beside it is outside.
    ASSERT_EQ(chdir("data/res"), 0);
    EXPECT_EQ(ReadAll("x.txt"), "the game's own");
}

TEST_F(ArchiveLayer, LetterCaseIsIgnoredEverywhere) {
    WriteArchive("data/res.qv", Dir("", {Dir("Game", {File("Back0.JPG", "picture")})}));
    EXPECT_EQ(ReadAll("data/res/game/back0.jpg"), "picture");
    EXPECT_EQ(ReadAll("data/res/Game/BACK0.jpg"), "picture");
    // Here the folders outside the archive differ in case too. The archive is already open from
    // the two reads above.
    EXPECT_EQ(ReadAll("DATA/RES/GAME/back0.JPG"), "picture");
}

TEST_F(ArchiveLayer, NameLengthsAndMiddleComponents) {
    WriteArchive("data/res.qv",
                 Dir("", {Dir("game", {File("ABCD", "four"), File("none", "a file")}), File("abc", "three")}));
    // In both checks the size is the next multiple of four above the length: 4 gives 8 and 0 gives
    // 4.
    EXPECT_EQ(archive::UpperName("ABCD", 4).size(), 8u);  // L = 2: a full word of zeros
    EXPECT_EQ(archive::UpperName("", 0).size(), 4u);
    EXPECT_EQ(ReadAll("data/res/game/abcd"), "four");
    EXPECT_EQ(ReadAll("data/res/abc"), "three");
    EXPECT_EQ(ReadAll("data/res/game/none/x.png"), "<missing>");  // none is a file
    EXPECT_EQ(ReadAll("data/res/game"), "<missing>");             // a directory
    EXPECT_EQ(ReadAll("data/res/game/"), "<missing>");
    // The dots are resolved before the lookup, so the archive need not contain entries for them.
    EXPECT_EQ(ReadAll("data/res/./game/../game/ABCD"), "four");
}

TEST_F(ArchiveLayer, ReadsAtTheEndAndTheEndTest) {
    WriteArchive("data/res.qv", Dir("", {File("three", "abc"), File("empty", ""), File("one", "z")}));
    fixtures::WriteFile("plain/three", "abc");
    char buf[8];
    int a = layer_.Open("data/res/three");
    EXPECT_EQ(layer_.Read(a, buf, 4), 3);  // archived: what there is
    EXPECT_EQ(layer_.Read(a, buf, 4), 0);
    // Origin 2 counts from the end, 3 - 2 = 1, and origin 1 from the current place, where 1 + 100
    // is held at the size, 3.
    layer_.Seek(a, -2, 2);
    EXPECT_EQ(layer_.Tell(a), 1);
    layer_.Seek(a, 100, 1);
    EXPECT_EQ(layer_.Tell(a), 3);  // clamped
    layer_.Close(a);
    int p = layer_.Open("plain/three");
    EXPECT_EQ(layer_.Read(p, buf, 4), 0);  // plain: all or nothing
    // The refused read above must leave the position at the start, or these three bytes would not
    // all be there.
    EXPECT_EQ(layer_.Read(p, buf, 3), 3);
    // The end shows as soon as the last byte is read, unlike C's feof, which needs a read that
    // fails.
    EXPECT_EQ(layer_.Eof(p), 1);
    layer_.Close(p);
    int e = layer_.Open("data/res/empty");
    ASSERT_NE(e, 0);
    EXPECT_EQ(layer_.Eof(e), 1);
    layer_.Close(e);
    int o = layer_.Open("data/res/one");
    EXPECT_EQ(layer_.Eof(o), 0);
    EXPECT_EQ(layer_.Read(o, buf, 1), 1);
    EXPECT_EQ(layer_.Eof(o), 1);
    EXPECT_EQ(layer_.Close(o), 0);
    // A handle already closed is reported with -1.
    EXPECT_EQ(layer_.Close(o), -1);
}

TEST_F(ArchiveLayer, ReferenceCountsAndTheFileLimit) {
    WriteArchive("data/res.qv", Dir("", {File("a", "1"), File("b", "2")}));
    int a = layer_.Open("data/res/a");
    int b = layer_.Open("data/res/b");
    // The count is per archive, not per file: two different entries are open, so it is two.
    EXPECT_EQ(layer_.ArchiveRefs("RES.qv"), 2);
    EXPECT_EQ(layer_.Open("data/res/missing"), 0);  // takes its reference back off
    EXPECT_EQ(layer_.ArchiveRefs("RES.qv"), 2);
    layer_.Close(a);
    layer_.Close(b);
    EXPECT_EQ(layer_.ArchiveRefs("RES.qv"), 0);  // stays open for the next search
    std::vector<int> handles;
    // Both earlier handles are closed by now, so the whole table is free. Opening the same entry
    // again takes a new slot each time.
    for (int i = 0; i < Layer::kMaxFiles; ++i) handles.push_back(layer_.Open("data/res/a"));
    EXPECT_EQ(std::count(handles.begin(), handles.end(), 0), 0);
    EXPECT_EQ(layer_.Open("data/res/b"), 0);
    // A slot from the middle of the table must be usable again, not just the last one.
    layer_.Close(handles[7]);
    EXPECT_NE(layer_.Open("data/res/b"), 0);
}

TEST_F(ArchiveLayer, KeyStringsFallbackKeyAndDamage) {
    // Each case has a folder of its own, so an archive opened for one cannot answer for another.
    // This key and the layer's share the letters a to l and differ after them.
    WriteArchive("k1/res.qv", Dir("", {File("f", "long key")}), "abcdefghijklXYZ");
    layer_.SetKeyString("abcdefghijklmnop");  // only the first 12 characters count
    EXPECT_EQ(ReadAll("k1/res/f"), "long key");
    // An archive enciphered with the fallback key opens whatever the key string.
    Node root = Dir("", {File("f", "fallback")});
    auto bytes = qvpack::BuildArchive(root, kKey);
    // The same call enciphers and deciphers. The first pass takes the normal key off and the
    // second puts the fallback key on, while the layer still holds the key string set above.
    archive::Cipher(bytes.data(), bytes.size(), 0, archive::DeriveKey(kKey));
    archive::Cipher(bytes.data(), bytes.size(), 0, archive::FallbackKey());
    fixtures::WriteFile("k2/res.qv", std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(ReadAll("k2/res/f"), "fallback");
    // A damaged candidate counts as no archive: the plain file is read.
    layer_.SetKeyString(kKey);
    bytes = qvpack::BuildArchive(root, kKey);
    fixtures::WriteFile("k3/res.qv", std::string(bytes.begin(), bytes.end() - 8));  // truncated tables
    fixtures::WriteFile("k3/res/f", "plain");
    EXPECT_EQ(ReadAll("k3/res/f"), "plain");
    fixtures::WriteFile("k4/res.qv", "DX but not an archive at all");
    fixtures::WriteFile("k4/res/f", "plain too");
    EXPECT_EQ(ReadAll("k4/res/f"), "plain too");
}

TEST_F(ArchiveLayer, AnEntrysSizeMustAgreeWithItsBlock) {
    std::string text;
    // 54000 bytes of one repeated phrase, so that the entry is really compressed; the test depends
    // on that and asserts it below.
    for (int i = 0; i < 2000; ++i) text += "the moon cracked at night, ";
    auto bytes = qvpack::BuildArchive(Dir("", {File("t", text)}), kKey);
    fixtures::WriteFile("a.qv", std::string(bytes.begin(), bytes.end()));
    auto a = archive::OpenArchiveFile("a.qv", "a.qv", kKey);
    ASSERT_TRUE(a);
    auto files = archive::ListFiles(*a);
    ASSERT_EQ(files.size(), 1u);
    archive::EntryInfo e = files[0].second;
    ASSERT_NE(e.stored_size, archive::kStoredPlain);
    std::vector<uint8_t> out;
    ASSERT_TRUE(archive::ReadEntry(*a, e, &out));
    EXPECT_EQ(std::string(out.begin(), out.end()), text);
    // Sizes the block cannot back: refused before anything is allocated.
    for (uint32_t claim : {0xFFFFFFFFu, e.size + 1, e.size - 1, 0u}) {
        // A fresh copy each time, so only the size is wrong. One byte too few must be refused just
        // as one too many.
        archive::EntryInfo bad = e;
        bad.size = claim;
        EXPECT_FALSE(archive::ReadEntry(*a, bad, &out)) << claim;
    }
    // A block whose own size field agrees with the entry but whose tokens decode
    // to less is damaged, not padded.
    const uint64_t at = a->data_offset + e.data_offset;
    archive::Cipher(bytes.data(), bytes.size(), 0, archive::DeriveKey(kKey));
    // The archive is deciphered whole, the first field of the block is changed, and the whole is
    // enciphered again. The entry's own record in the file keeps the old size.
    archive::Put32(bytes.data() + at, e.size + 5);
    archive::Cipher(bytes.data(), bytes.size(), 0, archive::DeriveKey(kKey));
    fixtures::WriteFile("b.qv", std::string(bytes.begin(), bytes.end()));
    auto b = archive::OpenArchiveFile("b.qv", "b.qv", kKey);
    ASSERT_TRUE(b);
    archive::EntryInfo longer = e;
    // Raised to match the block, so the two sizes agree and the refusal has to come from the
    // decoding, which ends five bytes short.
    longer.size = e.size + 5;
    EXPECT_FALSE(archive::ReadEntry(*b, longer, &out));
    // The unchanged entry now disagrees with the block's size field.
    EXPECT_FALSE(archive::ReadEntry(*b, e, &out));
}

TEST(Normalise, BuildsUpperCaseAbsolutePaths) {
    // A relative path is joined to the given folder and each slash becomes one backslash, doubled
    // here only by C++ quoting.
    EXPECT_EQ(Layer::Normalise("/work/Main", "data/res/./x/../Game/b.jpg"), "\\WORK\\MAIN\\DATA\\RES\\GAME\\B.JPG");
    EXPECT_EQ(Layer::Normalise("/work", "/abs//x"), "\\ABS\\X");
    // Going up from the root stays at the root.
    EXPECT_EQ(Layer::Normalise("/", "../../a"), "\\A");
}

// Builds a block by hand: the unpacked size, the size of the whole block with its nine header
// bytes, the escape byte, then the tokens. Four token bytes make a block size of 13.
std::vector<uint8_t> Block(uint8_t escape, std::vector<uint8_t> tokens, uint32_t size) {
    std::vector<uint8_t> b(9);
    archive::Put32(b.data(), size);
    archive::Put32(b.data() + 4, uint32_t(9 + tokens.size()));
    b[8] = escape;
    b.insert(b.end(), tokens.begin(), tokens.end());
    return b;
}

TEST(Decompress, TokensAndDamage) {
    std::vector<uint8_t> out;
    // One literal, then distance 1 length 10 (code 6 << 3, distance byte 0).
    auto b = Block(0xF0, {'a', 0xF0, 6 << 3, 0}, 11);
    ASSERT_TRUE(archive::Decompress(b.data(), b.size(), 11, &out));
    // The copy overlaps its own output: at distance 1 each byte read is the one just written, so
    // the decoder has to go byte by byte.
    EXPECT_EQ(std::string(out.begin(), out.end()), std::string(11, 'a'));
    // The escaped escape is one byte k; a code above k stands for the one below.
    b = Block(0x10, {0x10, 0x10, 'x', 'y', 0x10, 0x11, 1}, 9);  // code 0x11 -> 0x10: length 6, distance 2
    ASSERT_TRUE(archive::Decompress(b.data(), b.size(), 9, &out));
    // The escaped byte, x and y make three; six more copied from two back give xyxyxy, nine in
    // all.
    EXPECT_EQ(std::string(out.begin(), out.end()), "\x10xyxyxyxy");
    struct Bad {
        const char* what;
        std::vector<uint8_t> tokens;
    };
    // The low two bits of a code choose the size of the distance field, the next bit says that a
    // length byte follows, and the rest is the length less 4. So 20 << 3 asks for 24 bytes after
    // the first, 25 where 16 are allowed, and a distance byte of 1 reaches two back when only one
    // byte is out.
    const Bad bad[] = {
        {"reference before the output", {'a', 0xF0, 0, 1}},
        {"output beyond the entry's size", {'a', 0xF0, 20 << 3, 0}},
        {"escape at the very end", {'a', 0xF0}},
        {"distance field past the block", {'a', 0xF0, 2}},
        {"length byte past the block", {'a', 0xF0, 4}},
        {"distance-size code 3", {'a', 'b', 'c', 'd', 0xF0, 3, 0, 0, 0, 0}},
    };
    for (const Bad& c : bad) {
        // The block and the caller both say 16, so no case is refused merely because the sizes
        // disagree.
        b = Block(0xF0, c.tokens, 16);
        EXPECT_FALSE(archive::Decompress(b.data(), b.size(), 16, &out)) << c.what;
    }
    b = Block(0xF0, {'a'}, 1);
    // The tokens are valid and the buffer holds ten bytes; only this field is false.
    archive::Put32(b.data() + 4, 100);  // block size beyond the stored bytes
    EXPECT_FALSE(archive::Decompress(b.data(), b.size(), 1, &out));
}

TEST(Compress, RoundTripsVariedData) {
    std::vector<std::vector<uint8_t>> inputs = {{}, {7}, std::vector<uint8_t>(100000, 0x42)};
    std::vector<uint8_t> noise(70000), text;
    uint32_t x = 1;
    // A fixed seed gives the same noise on every run. The top byte is used because the low bits of
    // such a generator repeat after short periods.
    for (auto& b : noise) b = uint8_t((x = x * 1103515245u + 12345u) >> 24);
    for (int i = 0; i < 3000; ++i) {
        std::string line = "line " + std::to_string(i % 97) + " of the moonlit sky\n";
        text.insert(text.end(), line.begin(), line.end());
    }
    inputs.push_back(noise);
    inputs.push_back(text);
    std::vector<uint8_t> every(256 * 40);
    // 7 is odd, so i * 7 passes through all 256 values before it repeats, 40 times over.
    for (size_t i = 0; i < every.size(); ++i) every[i] = uint8_t(i * 7);
    inputs.push_back(every);  // every byte value occurs: escapes get escaped
    for (auto& in : inputs) {
        auto packed = archive::Compress(in.data(), in.size());
        std::vector<uint8_t> out;
        ASSERT_TRUE(archive::Decompress(packed.data(), packed.size(), in.size(), &out));
        EXPECT_EQ(out, in);
    }
    // The text has only 97 different lines, so nearly all of it can be references. Without this
    // check a packer that merely copied its input would pass.
    EXPECT_LT(archive::Compress(text.data(), text.size()).size(), text.size() / 5);
}

TEST(Qvpack, PackListExtractRoundTrip) {
    std::string dir = fixtures::TempDir("qvpack");
    std::string tree = dir + "/tree";
    std::string noise;
    // The remainder by 251 gives bytes from 0 to 250 in a pattern that repeats every 251.
    for (int i = 0; i < 5000; ++i) noise += char((i * 7919) % 251);
    fixtures::WriteFile(tree + "/empty", "");
    fixtures::WriteFile(tree + "/one", "1");
    fixtures::WriteFile(tree + "/Mixed/Case.TXT", std::string(20000, 'm'));
    fixtures::WriteFile(tree + "/Mixed/deep/er/noise.bin", noise);
    std::string qv = LT_QVPACK_EXE;
    // The tool runs as a separate process, so its exit status is tested along with its output.
    ASSERT_EQ(fixtures::Run({qv, "pack", tree, dir + "/t.qv"}), 0);
    std::string listing;
    ASSERT_EQ(fixtures::Run({qv, "list", dir + "/t.qv"}, &listing), 0);
    EXPECT_NE(listing.find("Mixed/deep/er/noise.bin 5000"), std::string::npos) << listing;
    EXPECT_NE(listing.find("empty 0"), std::string::npos);
    ASSERT_EQ(fixtures::Run({qv, "extract", dir + "/t.qv", dir + "/out"}), 0);
    // diff gives 0 only when both trees have the same names and bytes. The names must keep their
    // letter case, although lookups in the layer ignore it.
    EXPECT_EQ(fixtures::Run({"diff", "-r", tree, dir + "/out"}), 0);
    // A damaged archive is refused with a message and a non-zero status.
    std::string bytes = fixtures::ReadFile(dir + "/t.qv");
    fixtures::WriteFile(dir + "/bad.qv", bytes.substr(0, bytes.size() / 2));
    std::string err;
    EXPECT_NE(fixtures::Run({qv, "list", dir + "/bad.qv"}, nullptr, &err), 0);
    // The message has to name the file that was refused.
    EXPECT_NE(err.find("bad.qv"), std::string::npos);
    fixtures::RemoveAll(dir);
}

}  // namespace
