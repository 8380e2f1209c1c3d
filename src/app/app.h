// The program: the command line, start-up, the scene dispatcher and the
// autoplayer's entry.
//
// Owns: g_options, the command line as parsed.
#pragma once

#include "app/options.h"
#include "game/game.h"

namespace app {

// The folder the game reads data/res from: --data when given; else the
// executable's folder when data/ is beside it (a build tree); else the
// installed share/lun-tavo beside the executable's bin/; else here.
std::string GameFolder(const Options& o);
// The folder records go to: --save-dir when given; headless, data/sd under
// the game folder unless that is an installed share folder; otherwise the
// player's data folder (records::DataFolder): never the game folder.
std::string SaveFolder(const Options& o);

// --mix: from now on every block of the mix goes to a WAV file at `path`,
// finished as the program ends; `only`: the sound paths heard in it (empty:
// all). An empty path does nothing.
void StartMixFile(const std::string& path, const std::vector<std::string>& only);

// Runs start-up, the logo and the title loop (or the one job the command line
// asks for); never returns.
[[noreturn]] void RunDispatcher();

// The autoplayer: a game started as the title's first item starts one, played
// by the planner, and written as an ordinary replay file to `out`.
game::GameOutcome RunAutoplay(const std::string& out, int32_t start_stage, bool single_stage);

// --video: opens the video for the replay about to play (or ends the run
// with the reason); EndVideoProgress clears the progress line before the
// replay's own line; FinishVideo then closes the file, puts it in place and
// prints the closing line.
void StartVideo();
// Removes the temporaries of exports killed before they ended, wherever they
// wrote (each export notes its temporary in the data folder until it ends).
void TidyKilledExports();
void EndVideoProgress();
void FinishVideo();

}  // namespace app
