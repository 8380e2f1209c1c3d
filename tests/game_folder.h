// A game folder of fixture assets, and a way to run the real program on it.
#pragma once

#include <string>
#include <vector>

#include "core/core.h"
#include "fixtures.h"

namespace fixtures {

// Colours of the fixture pictures, so screenshots can be read back.
constexpr uint32_t kTitleBack = 0x2850A0, kPrompt = 0xE0E040, kPanel = 0x30C060, kMenuCursor = 0xF02080;
constexpr uint32_t kBackdrop = 0x5A1E1E, kPauseHeading = 0x60A0E0, kPauseCursor = 0xFFA000;
constexpr uint32_t kLogoPiece[4] = {0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF};

// Builds data/res with plain-file assets for the shell's screens.
std::string MakeGameFolder(const std::string& tag, bool marker = true, uint32_t marker_value = core::kMarkerValue);

struct GameRun {
    int status = -1;
    std::string out, err, state;
};
// Runs the headless program in `folder` with the given input script and
// options (a string of "--name value" options, a value free to hold spaces,
// or the words themselves).
GameRun RunGame(const std::string& folder, const std::string& input, const std::string& options);
GameRun RunGame(const std::string& folder, const std::string& input, const std::vector<std::string>& options);

// Starts the headless platform in `build_dir` on the game's built data (its
// archive data/res.qv), as the program does: for tests that load the shipped
// pictures and sounds in-process. False when it cannot start.
bool StartOnBuiltData(const std::string& build_dir);

// The pixel at (x, y) of a screenshot, as 0xRRGGBB.
uint32_t ShotPixel(const std::string& png, int x, int y);

// A field of the --state report: a string's text, or any other value as JSON
// ("<none>" when the report does not parse or lacks the key). A key that
// starts with '/' is a path into the report: "/table/0/name".
std::string StateField(const std::string& state, const std::string& key);

}  // namespace fixtures
