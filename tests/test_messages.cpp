// What the real program prints about the values it was given: every path from
// the command line, every word of an input script, comes out escaped, so
// that a name cannot forge a line or send a terminal an escape sequence.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game_folder.h"

namespace {

using namespace fixtures;

// A name that does everything a terminal listens to: an SGR sequence, a CSI
// written as the UTF-8 C1 control U+009B and as a raw byte, a line break,
// a byte that is no UTF-8 at all.
const std::string kHostile =
    "a\x1b[31m\xc2\x9b"
    "2J\n\x9b\xff";
// The same as every message must show it.
const std::string kShown = "a\\x1b[31m\\xc2\\x9b2J\\x0a\\x9b\\xff";

// Whether a terminal shows `text` as plain lines: no control but the line
// ends, no C1 control, nothing but well-formed UTF-8.
::testing::AssertionResult Harmless(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = uint8_t(text[i]);
        const size_t n = c < 0x80                ? 1
                         : c >= 0xC2 && c < 0xE0 ? 2
                         : c >= 0xE0 && c < 0xF0 ? 3
                         : c >= 0xF0 && c < 0xF5 ? 4
                                                 : 0;
        bool ok = n > 0 && i + n <= text.size() && !(c < 0x20 && c != '\n') && c != 0x7f;
        for (size_t k = 1; ok && k < n; ++k) ok = (uint8_t(text[i + k]) & 0xC0) == 0x80;
        ok = ok && !(c == 0xC2 && uint8_t(text[i + 1]) <= 0x9F);  // U+0080 to U+009F
        if (!ok) return ::testing::AssertionFailure() << "byte " << int(c) << " at " << i << " of: " << text;
        i += n;
    }
    return ::testing::AssertionSuccess();
}

int Lines(const std::string& text) { return int(std::count(text.begin(), text.end(), '\n')); }

TEST(Messages, EveryPathAndWordTheProgramWasGivenIsPrintedEscaped) {
    const std::string dir = MakeGameFolder("messages");
    const std::string missing = dir + "/no such folder/" + kHostile;
    const std::string script = dir + "/script.txt";
    WriteFile(script, "0 z " + kHostile + "\n");
    struct Case {
        const char* what;
        std::vector<std::string> options;
        std::string said;  // on stderr
        int status;
    };
    const std::vector<std::string> headless = {LT_GAME_EXE, "--headless", "--data", dir, "--frames", "5"};
    const Case cases[] = {
        {"an unknown option", {"--x" + kHostile}, "unknown option \"--x" + kShown + "\"", 2},
        {"a stray argument", {kHostile}, "unexpected argument \"" + kShown + "\"", 2},
        {"a missing input script", {"--input", missing}, kShown + "\": cannot open input script", 2},
        {"a word of the input script", {"--input", script}, "unknown key " + kShown.substr(0, 19), 2},
        {"a screenshot that cannot be written", {"--shot", "2:" + missing}, kShown + "\": cannot write", 0},
        {"a state report that cannot be written", {"--state", missing}, kShown + "\": cannot write", 0},
    };
    for (const Case& c : cases) {
        std::string out, err;
        EXPECT_EQ(fixtures::Run(Join(headless, c.options), &out, &err), c.status) << c.what << ": " << err;
        EXPECT_NE(err.find(c.said), std::string::npos) << c.what << ": " << err;
        EXPECT_TRUE(Harmless(err)) << c.what;
        EXPECT_TRUE(Harmless(out)) << c.what;
        if (c.status == 0) { EXPECT_EQ(Lines(err), 1) << c.what << ": " << err; }
    }
    RemoveAll(dir);
}

// The report is written again at every scene change; a path that cannot take
// it is said once, not at each of them (the built game passes through the
// logo, the title and its demonstration in 2000 frames).
TEST(Messages, AStateReportThatCannotBeWrittenIsSaidOnce) {
    const std::string dir = TempDir("state-once");
    std::string err;
    EXPECT_EQ(fixtures::Run({LT_GAME_EXE, "--headless", "--data", LT_BUILD_DIR, "--save-dir", dir + "/saves",
                             "--frames", "2000", "--nodraw", "--state", dir + "/not here/state.json"},
                            nullptr, &err),
              0);
    EXPECT_EQ(Lines(err), 1) << err;
    EXPECT_NE(err.find("not here/state.json\": cannot write the state report (No such file"), std::string::npos) << err;
    RemoveAll(dir);
}

}  // namespace
