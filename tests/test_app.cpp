// Where the program keeps the player's records.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "app/app.h"

namespace {

// Without a usable HOME the records go under the home the password database
// gives, never to the game folder (data/sd), which a reinstall replaces.
TEST(Folders, TheSaveFolderIsNeverTheGameFolder) {
    const passwd* pw = getpwuid(getuid());
    ASSERT_NE(pw, nullptr);
    const std::string home = std::string(pw->pw_dir) + "/.local/share/lun-tavo";
    app::Options window;
    struct Case {
        const char* home;  // nullptr: unset
        const char* xdg;
        std::string want;
    };
    const Case cases[] = {
        {nullptr, nullptr, home},
        {"", nullptr, home},
        {"relative/home", "relative/xdg", home},
        {"/somewhere", nullptr, "/somewhere/.local/share/lun-tavo"},
        {nullptr, "/data/xdg", "/data/xdg/lun-tavo"},
    };
    for (const Case& c : cases) {
        c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
        c.xdg ? setenv("XDG_DATA_HOME", c.xdg, 1) : unsetenv("XDG_DATA_HOME");
        EXPECT_EQ(app::SaveFolder(window), c.want) << (c.home ? c.home : "(unset)");
    }
    app::Options headless;
    headless.headless = true;
    EXPECT_EQ(app::SaveFolder(headless), "data/sd");  // tests stay in their game folder
    headless.save_dir = "/chosen";
    EXPECT_EQ(app::SaveFolder(headless), "/chosen");
}

}  // namespace
