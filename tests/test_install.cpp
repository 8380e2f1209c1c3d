// `cmake --install` into a scratch DESTDIR, made read-only: the installed game
// starts headless from an unrelated folder and writes nothing there, and the
// desktop entry and the metainfo pass their validators.
#include <gtest/gtest.h>
#include <unistd.h>

#include "game_folder.h"

namespace {

using namespace fixtures;

std::string Listing(const std::string& dir) {
    std::string out;
    fixtures::Run("cd " + dir + " && find . | sort", &out);
    return out;
}

TEST(Install, TheInstalledGameRunsFromAnywhereAndItsDesktopFilesValidate) {
    const std::string root = TempDir("install"), elsewhere = TempDir("elsewhere");
    std::string out, err;
    ASSERT_EQ(fixtures::Run("DESTDIR=" + root + " cmake --install " + LT_BUILD_DIR + " --prefix /usr", &out, &err), 0) << err;
    const std::string usr = root + "/usr";
    for (const char* f : {"bin/lun-tavo", "share/lun-tavo/data/res.qv", "share/applications/org.luntavo.LunTavo.desktop",
                          "share/metainfo/org.luntavo.LunTavo.metainfo.xml", "share/man/man6/lun-tavo.6",
                          "share/icons/hicolor/48x48/apps/org.luntavo.LunTavo.png",
                          "share/icons/hicolor/256x256/apps/org.luntavo.LunTavo.png", "share/doc/lun-tavo/LICENSE",
                          "share/doc/lun-tavo/THIRD-PARTY.md", "share/doc/lun-tavo/README.md"})
        EXPECT_EQ(access((usr + "/" + f).c_str(), R_OK), 0) << f;

    ASSERT_EQ(fixtures::Run("desktop-file-validate " + usr + "/share/applications/org.luntavo.LunTavo.desktop", &out, &err), 0)
        << out << err;
    ASSERT_EQ(fixtures::Run("appstreamcli validate --no-net --pedantic " + usr + "/share/metainfo/org.luntavo.LunTavo.metainfo.xml",
                  &out, &err),
              0)
        << out << err;
    ASSERT_EQ(fixtures::Run("man --warnings -E UTF-8 -l -Tutf8 -Z " + usr + "/share/man/man6/lun-tavo.6 > /dev/null", &out, &err), 0)
        << err;
    EXPECT_TRUE(err.empty()) << err;

    // Read-only, as a system's /usr is (root writes regardless; the listing
    // below is what shows that nothing was written).
    fixtures::Run("chmod -R a-w " + root);
    const std::string before = Listing(root);
    ASSERT_EQ(fixtures::Run("cd " + elsewhere + " && " + usr + "/bin/lun-tavo --headless --frames 150 --save-dir " + elsewhere +
                      "/saves --state " + elsewhere + "/state.json",
                  &out, &err),
              0)
        << err;
    EXPECT_EQ(StateField(ReadFile(elsewhere + "/state.json"), "scene"), "title");
    EXPECT_EQ(Listing(root), before);
    fixtures::Run("chmod -R u+w " + root + " && rm -rf " + root + " " + elsewhere);
}

}  // namespace
