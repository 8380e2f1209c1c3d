// The command line: the player's options and the headless automation
// interface that tests, benchmarks and tools drive the real program with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/records.h"

namespace app {

// The last second --clock accepts: 9998-12-31 23:59:59 UTC. Replay names are
// local start times with four-digit years, so the clock keeps a year in hand
// for the time zone and for a run of any length: a later start would name a
// game of year 10000 as year 0000.
constexpr int64_t kLatestClock = 253370764799;
// A replay played by --replay never runs past this many frames: an hour of
// game time. A cleared game is about 15,000.
constexpr int64_t kReplayFrameCap = records::kReplayFrameBound;
// The largest --video-scale: 2560 x 1920.
constexpr int kMaxVideoScale = 4;
// --video-quality's words, in the order of media::VideoQuality.
constexpr const char* kVideoQualities[3] = {"small", "standard", "high"};

struct Options {
    bool help = false, version = false;
    bool headless = false;
    bool windowed = false;
    bool fullscreen = false;    // --fullscreen: full screen this run, whatever the settings say
    std::string settings_path;  // --settings; empty: the usual file (none headless)
    int scale = -1;             // --scale: 0 fill, 1 whole multiples; -1 as the settings say
    std::string data_dir;
    std::string save_dir;  // --save-dir; empty: the usual folder for the mode
    std::string input_script;
    int64_t frames = -1;  // stop after this many frame steps
    std::vector<std::pair<uint32_t, std::string>> shots;
    std::string state_path;
    int64_t clock = -1;
    std::string replay;
    int64_t replay_limit = kReplayFrameCap;  // --replay-limit: a verifier's lower bound
    bool timedemo = false;
    bool nodraw = false;
    std::string mix_path;               // --mix: the mix written here as a WAV file
    std::vector<std::string> mix_only;  // --mix-only: the sounds heard in it (empty: all)
    std::string video;                  // --video: the replay written as this video file
    int video_scale = 1;                // --video-scale
    int video_quality = 1;              // --video-quality: an index of kVideoQualities
    bool video_silent = false;          // --video-silent
    bool video_overlays = false;        // --video-overlays: keep the banner and the frame-rate plate
    int64_t video_from = 0;             // --video-from: the first frame of the replay taken
    int64_t video_to = -1;              // --video-to: the frame after the last taken (-1: to the end)
    bool overwrite = false;             // --overwrite: --video may replace a regular file
    bool progress = false;              // --progress: progress lines on stdout, for the window's export
    bool no_records = false;            // --no-records: no save folder at all (every --video run)
    bool video_inputs = false;          // --video-inputs: the input display drawn in the video
    bool strict = false;                // --strict: a replay of other game data is refused
    std::string open;                   // a replay file given on its own: watched in a window
    std::string autoplay;               // plan a game and write its replay here
    int32_t start_stage = 0;
    bool single_stage = false;  // --stage given: play that stage only
};
extern Options g_options;

// Parses argv (GNU conventions: --opt value or --opt=value); false with a
// message for a bad command line.
bool ParseOptions(int argc, char** argv, Options* out, std::string* error);
// The usage text (--help prints it on stdout; a bad command line on stderr).
const char* Usage();

}  // namespace app
