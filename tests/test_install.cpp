// `cmake --install` into a scratch DESTDIR, made read-only: the installed game
// starts headless from an unrelated folder and writes nothing there, and the
// desktop entry and the metainfo pass their validators. A user install under a
// scratch home starts through its desktop entry without its bin on the PATH.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>

#include "game_folder.h"

namespace {

using namespace fixtures;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The first line a gzip file holds.
std::string FirstLineOfGzip(const std::string& path) {
    std::string out;
    fixtures::Run({"zcat", path}, &out);
    return out.substr(0, out.find('\n') + 1);
}

std::string Listing(const std::string& dir) {
    std::string out;
    fixtures::Run({"find", "."}, &out, nullptr, {dir, {}});
    std::vector<std::string> lines = Lines(out);
    std::sort(lines.begin(), lines.end());
    std::string sorted;
    for (const std::string& l : lines) sorted += l + "\n";
    return sorted;
}

// The value of a desktop entry's key, as the file holds it.
std::string EntryValue(const std::string& entry, const std::string& key) {
    std::istringstream in(entry);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    return "";
}

// An Exec value as a launcher reads it: string escapes first (\\ is one
// backslash, \s a space), then "%%" is a lone %. What is left quotes and escapes
// its arguments as a POSIX shell's double quotes do, so sh can run it.
std::string ExecCommand(const std::string& value) {
    std::string s, out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char c = value[++i];
            s += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == '\\' ? '\\' : c == 'r' ? '\r' : c;
        } else {
            s += value[i];
        }
    }
    for (size_t i = 0; i < s.size(); ++i) {
        // %f, the file a file manager opens with the game: none here.
        if (s.compare(i, 3, " %f") == 0 && (i + 3 == s.size() || s[i + 3] == ' ')) {
            i += 2;
            continue;
        }
        out += s[i];
        if (s[i] == '%' && i + 1 < s.size() && s[i + 1] == '%') ++i;
    }
    return out;
}

// Whether an ELF file still has its symbol table: gone once the install strips it.
bool HasSymbolTable(const std::string& exe) {
    std::string out;
    fixtures::Run({"readelf", "-S", "--wide", exe}, &out);
    return out.find(".symtab") != std::string::npos;
}

TEST(Install, TheInstalledGameRunsFromAnywhereAndItsDesktopFilesValidate) {
    const std::string root = TempDir("install"), elsewhere = TempDir("elsewhere");
    std::string out, err;
    ASSERT_EQ(fixtures::Run({"cmake", "--install", LT_BUILD_DIR, "--prefix", "/usr", "--strip"}, &out, &err,
                            {"", {"DESTDIR=" + root}}),
              0)
        << err;
    const std::string usr = root + "/usr";
    for (const char* f :
         {"bin/lun-tavo", "share/lun-tavo/data/res.qv", "share/applications/org.luntavo.LunTavo.desktop",
          "share/metainfo/org.luntavo.LunTavo.metainfo.xml", "share/man/man6/lun-tavo.6.gz",
          "share/icons/hicolor/48x48/apps/org.luntavo.LunTavo.png",
          "share/icons/hicolor/256x256/apps/org.luntavo.LunTavo.png", "share/doc/lun-tavo/LICENSE",
          "share/doc/lun-tavo/THIRD-PARTY.md", "share/doc/lun-tavo/README.md", "share/doc/lun-tavo/copyright",
          "share/doc/lun-tavo/changelog.gz"})
        EXPECT_EQ(access((usr + "/" + f).c_str(), R_OK), 0) << f;
    EXPECT_FALSE(HasSymbolTable(usr + "/bin/lun-tavo"));
    ASSERT_TRUE(HasSymbolTable(LT_GAME_EXE));  // the check can see a symbol table
    // The prefix the install was given, not the staging folder.
    const std::string entry = ReadFile(usr + "/share/applications/org.luntavo.LunTavo.desktop");
    EXPECT_EQ(EntryValue(entry, "Exec"), "/usr/bin/lun-tavo %f");

    // One version number: the program, the metainfo, the manual page.
    ASSERT_EQ(fixtures::Run({usr + "/bin/lun-tavo", "--version"}, &out, &err), 0) << err;
    EXPECT_EQ(out, std::string("lun-tavo ") + LT_VERSION + "\n");
    EXPECT_NE(ReadFile(usr + "/share/metainfo/org.luntavo.LunTavo.metainfo.xml")
                  .find(std::string("<release version=\"") + LT_VERSION + "\""),
              std::string::npos);
    out = FirstLineOfGzip(usr + "/share/man/man6/lun-tavo.6.gz");
    EXPECT_NE(out.find(std::string("\"Lun Tavo ") + LT_VERSION + "\""), std::string::npos) << out;
    out = FirstLineOfGzip(usr + "/share/doc/lun-tavo/changelog.gz");
    EXPECT_EQ(out.rfind(std::string("lun-tavo (") + LT_VERSION + ")", 0), 0u) << out;

    ASSERT_EQ(
        fixtures::Run({"desktop-file-validate", usr + "/share/applications/org.luntavo.LunTavo.desktop"}, &out, &err),
        0)
        << out << err;
    ASSERT_EQ(fixtures::Run({"appstreamcli", "validate", "--no-net", "--pedantic",
                             usr + "/share/metainfo/org.luntavo.LunTavo.metainfo.xml"},
                            &out, &err),
              0)
        << out << err;
    ASSERT_EQ(
        fixtures::Run({"man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", usr + "/share/man/man6/lun-tavo.6.gz"},
                      &out, &err),
        0)
        << err;
    EXPECT_TRUE(err.empty()) << err;

    // Read-only, as a system's /usr is (root writes regardless; the listing
    // below is what shows that nothing was written).
    fixtures::Run({"chmod", "-R", "a-w", root});
    const std::string before = Listing(root);
    ASSERT_EQ(fixtures::Run({usr + "/bin/lun-tavo", "--headless", "--frames", "150", "--save-dir", elsewhere + "/saves",
                             "--state", elsewhere + "/state.json"},
                            &out, &err, {elsewhere, {}}),
              0)
        << err;
    EXPECT_EQ(StateField(ReadFile(elsewhere + "/state.json"), "scene"), "title");
    // Without --save-dir a headless run keeps its records in the player's
    // data folder, never in the installed share folder: a whole game here
    // (the title's first item, the help pages, then Escape and quit) saves
    // nothing, so the check is where the folder is looked for.
    ASSERT_EQ(
        fixtures::Run({usr + "/bin/lun-tavo", "--headless", "--frames", "150", "--state", elsewhere + "/state2.json"},
                      &out, &err, {elsewhere, {"XDG_DATA_HOME=" + elsewhere + "/xdg"}}),
        0)
        << err;
    EXPECT_EQ(Listing(root), before);
    RemoveAll(root);
    RemoveAll(elsewhere);
}

// Every library the program needs at run time has its notice in THIRD-PARTY.md
// (which the install ships) and its name on the staff roll; a library added
// to the link without them fails here.
TEST(Install, EveryLibraryTheProgramLinksHasItsNoticeAndItsLineOnTheRoll) {
    struct Known {
        const char* soname;
        const char* notice;
        const char* roll;
    };
    const Known known[] = {{"libSDL2-2.0.so", "### SDL 2", "SDL"},
                           {"libX11.so", "### libX11", "libX11"},
                           {"libpng16.so", "### libpng", "libpng"},
                           {"libjpeg.so", "### libjpeg-turbo", "libjpeg-turbo"},
                           {"libogg.so", "### libogg", "libogg"},
                           {"libvorbis.so", "### libvorbis", "libvorbis"},
                           {"libvorbisfile.so", "### libvorbis and libvorbisfile", "libvorbis"},
                           {"libz.so", "### zlib", "zlib"},
                           // The compiler's and the C library's own run time, part of every system.
                           {"libstdc++.so", nullptr, nullptr},
                           {"libm.so", nullptr, nullptr},
                           {"libgcc_s.so", nullptr, nullptr},
                           {"libc.so", nullptr, nullptr},
                           // The sanitizers' run time, in the sanitizer build only.
                           {"libasan.so", nullptr, nullptr},
                           {"libubsan.so", nullptr, nullptr}};
    const std::string notices = ReadFile(std::string(LT_SOURCE_DIR) + "/THIRD-PARTY.md");
    const std::string roll = ReadFile(std::string(LT_SOURCE_DIR) + "/assets/credits.txt");
    // Compiled in rather than linked.
    EXPECT_NE(notices.find("### nlohmann/json"), std::string::npos);
    EXPECT_NE(roll.find("nlohmann/json"), std::string::npos);
    EXPECT_NE(roll.find("share/doc/lun-tavo/"), std::string::npos);

    std::string out;
    ASSERT_EQ(fixtures::Run({"readelf", "-d", "--wide", LT_GAME_EXE}, &out), 0);
    std::istringstream in(out);
    int needed = 0;
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find("Shared library: [");
        if (at == std::string::npos) continue;
        const std::string lib = line.substr(at + 17, line.find(']', at) - at - 17);
        ++needed;
        const Known* k = nullptr;
        for (const Known& c : known)
            if (lib.rfind(std::string(c.soname) + ".", 0) == 0) k = &c;
        ASSERT_NE(k, nullptr) << lib
                              << " is linked but named nowhere: give it a notice, a line on the roll and a row here";
        if (!k->notice) continue;
        EXPECT_NE(notices.find(k->notice), std::string::npos) << lib;
        EXPECT_NE(roll.find(k->roll), std::string::npos) << lib;
    }
    EXPECT_GE(needed, 5);
}

TEST(Install, AUserInstallStartsThroughItsDesktopEntryWithoutItsBinOnThePath) {
    // A home whose name needs quoting in Exec, as some do.
    const std::string home = TempDir("user-install") + "/a home $HOME";
    const std::string prefix = home + "/.local";
    std::string out, err;
    ASSERT_EQ(fixtures::Run({"cmake", "--install", LT_BUILD_DIR, "--prefix", prefix, "--strip"}, &out, &err), 0) << err;
    const std::string desktop = prefix + "/share/applications/org.luntavo.LunTavo.desktop";
    ASSERT_EQ(fixtures::Run({"desktop-file-validate", desktop}, &out, &err), 0) << out << err;
    const std::string exec = EntryValue(ReadFile(desktop), "Exec");
    // Quoted, for the space, with the $ escaped so no shell expands it.
    EXPECT_EQ(exec, "\"" + home.substr(0, home.find('$')) + "\\\\$HOME/.local/bin/lun-tavo\" %f");
    EXPECT_FALSE(HasSymbolTable(prefix + "/bin/lun-tavo"));

    // The session as a launcher sees it on a first login: no ~/.local/bin.
    const std::string state = home + "/state.json";
    const std::string command =
        ExecCommand(exec) + " --headless --frames 150 --save-dir \"$HOME/saves\" --state \"$HOME/state.json\"";
    fixtures::WriteFile(home + "/launch.sh", command + "\n");
    ASSERT_EQ(
        fixtures::Run({"sh", home + "/launch.sh"}, &out, &err, {"/", {"PATH=/usr/bin:/bin", "HOME=" + home}, true}), 0)
        << command << "\n"
        << err;
    EXPECT_EQ(StateField(ReadFile(state), "scene"), "title");
    RemoveAll(home);
}

}  // namespace
