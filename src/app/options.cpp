/*
 * Turns the command line into a filled Options structure, or into one error message for the caller
 * to print. A scanning loop hands each recognised option to a switch that checks its value alone
 * and stores it. Once the scan is over, a chain of tests compares the stored values with each
 * other, because options may come in any order and a conflict shows only when all are known. Some
 * of those tests also set fields that other options imply, so their order matters. Fields not
 * named on the line keep their defaults, and several tests read those defaults as "not given".
 */
#include <getopt.h>

#include <cstdlib>

#include "app/app.h"
#include "records/records.h"

namespace app {

namespace {

// Accepts a decimal number only if it fills the string from where strtoll starts to the end, so
// "12" passes and "12x" fails. Leading blanks and a sign are accepted, as strtoll does. A number
// too large for 64 bits comes back as the nearest limit, not as a failure, so the range tests in
// Take have to follow. On failure *out is untouched.
bool ParseInt(const char* s, int64_t* out) {
    char* end;
    long long v = strtoll(s, &end, 10);
    // The test for an empty string is needed on its own: strtoll reads nothing from "" and leaves
    // end on the terminator, which would otherwise pass as the number 0.
    if (!*s || *end) return false;
    *out = v;
    return true;
}

// clang-format off
enum LongOnly {
    // The codes start at 256, above every character value, so none can be mistaken for the '?' and
    // ':' that getopt_long returns for errors.
    kHelp = 256, kVersion, kWindow, kHeadless, kData, kSaveDir, kInput, kFrames, kShot, kState, kClock, kReplay,
    kTimedemo, kNodraw, kAutoplay, kStage, kFullscreen, kSettings, kScale, kMix, kMixOnly, kReplayLimit,
    kVideo, kVideoScale, kProgress, kOverwrite, kVideoFrom, kVideoTo, kVideoSilent, kVideoQuality, kVideoOverlays,
    kNoRecords, kStrict, kVideoInputs,
};
// clang-format on

// clang-format off
const option kOptions[] = {
    {"help", no_argument, nullptr, kHelp},         {"version", no_argument, nullptr, kVersion},
    {"window", no_argument, nullptr, kWindow},     {"headless", no_argument, nullptr, kHeadless},
    {"data", required_argument, nullptr, kData},   {"save-dir", required_argument, nullptr, kSaveDir},
    {"input", required_argument, nullptr, kInput}, {"frames", required_argument, nullptr, kFrames},
    {"shot", required_argument, nullptr, kShot},   {"state", required_argument, nullptr, kState},
    {"clock", required_argument, nullptr, kClock}, {"replay", required_argument, nullptr, kReplay},
    {"timedemo", no_argument, nullptr, kTimedemo}, {"nodraw", no_argument, nullptr, kNodraw},
    {"autoplay", required_argument, nullptr, kAutoplay}, {"stage", required_argument, nullptr, kStage},
    {"fullscreen", no_argument, nullptr, kFullscreen}, {"settings", required_argument, nullptr, kSettings},
    {"scale", required_argument, nullptr, kScale},
    {"replay-limit", required_argument, nullptr, kReplayLimit},
    {"mix", required_argument, nullptr, kMix},
    {"mix-only", required_argument, nullptr, kMixOnly},
    {"video", required_argument, nullptr, kVideo}, {"video-scale", required_argument, nullptr, kVideoScale},
    {"progress", no_argument, nullptr, kProgress},
    {"overwrite", no_argument, nullptr, kOverwrite},
    {"video-from", required_argument, nullptr, kVideoFrom}, {"video-to", required_argument, nullptr, kVideoTo},
    {"video-silent", no_argument, nullptr, kVideoSilent},
    {"video-quality", required_argument, nullptr, kVideoQuality},
    {"video-overlays", no_argument, nullptr, kVideoOverlays},
    {"no-records", no_argument, nullptr, kNoRecords},
    {"strict", no_argument, nullptr, kStrict},
    {"video-inputs", no_argument, nullptr, kVideoInputs},
    {nullptr, 0, nullptr, 0},
};
// clang-format on

// One option with its value (if any); false with the message.
bool Take(int code, const char* value, Options* o, std::string* error) {
    // Scratch for the numeric options. Their tests call ParseInt first and join the range with ||,
    // so n is compared only after it has been read.
    int64_t n = 0;
    switch (code) {
        case kHelp: o->help = true; return true;
        case kVersion: o->version = true; return true;
        case kWindow: o->windowed = true; return true;
        case kFullscreen: o->fullscreen = true; return true;
        // Paths are stored as typed, with no look at the file. main later puts the starting folder
        // in front of a relative one here, before it changes to the game folder.
        case kSettings: o->settings_path = value; return true;
        case kScale:
            if (std::string(value) != "fill" && std::string(value) != "whole") {
                *error = "--scale needs fill or whole";
                return false;
            }
            // Both words give a value other than the default -1, so an explicit fill (0) stays
            // distinct from leaving the choice to the settings.
            o->scale = std::string(value) == "whole" ? 1 : 0;
            return true;
        case kHeadless: o->headless = true; return true;
        case kTimedemo: o->timedemo = true; return true;
        case kNodraw: o->nodraw = true; return true;
        case kData: o->data_dir = value; return true;
        case kSaveDir: o->save_dir = value; return true;
        case kInput: o->input_script = value; return true;
        case kState: o->state_path = value; return true;
        case kReplay: o->replay = value; return true;
        case kAutoplay: o->autoplay = value; return true;
        case kMix: o->mix_path = value; return true;
        // Repeating this option adds to a list, as --shot does; for the other options that take a
        // value, the last one given wins.
        case kMixOnly: o->mix_only.push_back(value); return true;
        case kVideo: o->video = value; return true;
        case kProgress: o->progress = true; return true;
        case kOverwrite: o->overwrite = true; return true;
        case kVideoSilent: o->video_silent = true; return true;
        case kVideoOverlays: o->video_overlays = true; return true;
        case kNoRecords: o->no_records = true; return true;
        case kVideoQuality:
            // The position of the word in kVideoQualities is what gets stored, so "high" gives 2.
            // The return inside the loop ends the function on a match, and the error below is
            // reached only after all three words have failed.
            for (int q = 0; q < 3; ++q)
                if (std::string(value) == kVideoQualities[q]) return o->video_quality = q, true;
            *error = "--video-quality needs small, standard or high";
            return false;
        case kVideoFrom:
        case kVideoTo:
            // Both ends share one test, and code tells which option is being read, for the message
            // and for the field. Whether the two make a sensible range is checked in ParseOptions,
            // since either may come first.
            if (!ParseInt(value, &n) || n < 0 || n > kReplayFrameCap) {
                *error = std::string(code == kVideoFrom ? "--video-from" : "--video-to") + " needs frames from 0 to " +
                         std::to_string(kReplayFrameCap);
                return false;
            }
            (code == kVideoFrom ? o->video_from : o->video_to) = n;
            return true;
        case kStrict: o->strict = true; return true;
        case kVideoInputs: o->video_inputs = true; return true;
        case kVideoScale:
            if (!ParseInt(value, &n) || n < 1 || n > kMaxVideoScale) {
                *error = "--video-scale needs a whole number from 1 to " + std::to_string(kMaxVideoScale);
                return false;
            }
            // The cast cannot lose anything: n is already between 1 and kMaxVideoScale.
            o->video_scale = int(n);
            return true;
        case kStage:
            if (!ParseInt(value, &n) || n < 0 || n > stage::kLastStage) {
                *error = "--stage needs 0, 1 or 2";
                return false;
            }
            o->start_stage = int32_t(n);
            // start_stage is 0 by default, so it cannot tell "--stage 0" from no --stage at all;
            // this flag does.
            o->single_stage = true;
            return true;
        case kFrames:
            // Negative counts are refused, which keeps -1 free to mean that no --frames was given.
            // Zero is accepted.
            if (!ParseInt(value, &n) || n < 0) {
                *error = "--frames needs a non-negative number";
                return false;
            }
            o->frames = n;
            return true;
        case kClock:
            // Replay names are dates with four-digit years: a clock past the
            // end of year 9999 has no name (and the calendar arithmetic on it
            // would overflow).
            if (!ParseInt(value, &n) || n < 0 || n > kLatestClock) {
                *error = "--clock needs seconds from 0 to " + std::to_string(kLatestClock) + " (the end of year 9998)";
                return false;
            }
            o->clock = n;
            return true;
        case kReplayLimit:
            if (!ParseInt(value, &n) || n < 1 || n > kReplayFrameCap) {
                *error = "--replay-limit needs frames from 1 to " + std::to_string(kReplayFrameCap);
                return false;
            }
            // The default is already kReplayFrameCap, the highest value accepted, so the option
            // can only shorten a run.
            o->replay_limit = n;
            return true;
        // The braces are required: without them the jump to default would cross the initialisation
        // of v and colon, which C++ forbids.
        case kShot: {
            const std::string v = value;
            const size_t colon = v.find(':');
            // The split is at the first colon, so the path may hold more of them:
            // "120:out/a:b.png" gives frame 120 and "out/a:b.png". The missing colon is tested
            // first because the later tests use its position. ":a.png" fails as an empty number,
            // and "120:" fails because nothing follows the colon.
            if (colon == std::string::npos || !ParseInt(v.substr(0, colon).c_str(), &n) || n < 0 ||
                colon + 1 == v.size()) {
                *error = "--shot needs N:PATH";
                return false;
            }
            o->shots.emplace_back(uint32_t(n), v.substr(colon + 1));
            return true;
        }
        // Reached only by a code with no case above. A new entry in kOptions needs its case here,
        // or the option ends the parse with no message set.
        default: return false;
    }
}

}  // namespace

// The limits in this text (116129 frames, scales 1-4, stages 0-2) are typed by hand, not built
// from the constants that Take checks, so a change to one must be made in both.
const char* Usage() {
    return "Usage: lun-tavo [OPTION]... [REPLAY.qv]\n"
           "A small arcade game: survive three stages of shots with a point-sized character.\n"
           "A replay file given on its own is shown in the replay viewer, in a window.\n"
           "\n"
           "  --window            start in a window instead of full screen (Alt+Enter toggles)\n"
           "  --fullscreen        start in full screen, whatever the settings say\n"
           "  --scale fill|whole  fill the largest 4:3 part of the screen, or whole multiples only\n"
           "  --settings FILE     the player's settings file (default: $XDG_CONFIG_HOME/lun-tavo/settings;\n"
           "                      none with --headless unless given)\n"
           "  --data DIR          the game folder holding data/ (default: found beside the program)\n"
           "  --save-dir DIR      where scores, replays, the configuration and screenshots go\n"
           "                      (default: $XDG_DATA_HOME/lun-tavo; with --headless, data/sd\n"
           "                      in the game folder unless it is an installed one)\n"
           "  --help              show this text and exit\n"
           "  --version           show the version and exit\n"
           "\n"
           "Running without a display, for tests and tools (virtual clock, no sound device):\n"
           "  --headless          no window; everything below needs it or works with it\n"
           "  --input FILE        scripted keys: lines `FRAME KEY...` (up down left right z x esc pad0..pad15,\n"
           "                      k:NAME for any key by its place, -)\n"
           "  --frames N          stop after N frame steps\n"
           "  --shot N:PATH       write the screen of frame step N as a PNG (repeatable)\n"
           "  --state PATH        write a JSON report of the game's state on exit\n"
           "  --clock SECONDS     the calendar time at start (default 2009-01-01 00:00:00 UTC)\n"
           "  --replay FILE       play a replay file, then print its result line\n"
           "  --strict            with --replay: refuse (status 1) a replay whose record says it was made\n"
           "                      with other game data\n"
           "  --replay-limit N    with --replay: stop after N frames at most (default and most: 116129,\n"
           "                      an hour; a replay also stops 20000 frames after its last event)\n"
           "  --timedemo          with --replay: also print the frames per second\n"
           "  --nodraw            draw nothing and mix no sound unless --mix asks for it (the same result,\n"
           "                      faster)\n"
           "  --mix FILE          write the game's sound, exactly as mixed, to FILE (WAV, 44.1 kHz stereo,\n"
           "                      32-bit float)\n"
           "  --mix-only PATH     with --mix: hear only the sound loaded from PATH, such as\n"
           "                      data/res/game/se5.ogg (repeatable; the others play on unheard)\n"
           "  --video FILE        with --replay: write the replay as a video (.webm, .mkv or .mp4) with its\n"
           "                      sound, through the ffmpeg program; implies --headless\n"
           "  --video-scale N     the video at N times 640 x 480, pixel for pixel (1-4, default 1)\n"
           "  --video-quality Q   small, standard (the default: every frame sharp) or high\n"
           "  --video-from N      the video starts at the replay's frame N (31 ms a frame; default 0)\n"
           "  --video-to N        the video ends before frame N (default: the replay's end)\n"
           "  --video-silent      no sound track\n"
           "  --video-overlays    keep the replay banner and the frame-rate plate (left out by default)\n"
           "  --overwrite         let --video replace an existing file (never a link, FIFO or folder)\n"
           "  --progress          with --video: progress lines `progress DONE TOTAL` on stdout, then\n"
           "                      `saved` or `failed REASON` (the replays screen reads them)\n"
           "  --no-records        use no save folder: read no score table or configuration, remove\n"
           "                      nothing (implied by --video)\n"
           "  --video-inputs      draw the buttons held as lamps in the video's corner\n"
           "  --autoplay FILE     let the planner play a game and write its replay\n"
           "  --stage K           with --autoplay or --replay: play stage K (0-2) alone\n"
           "\n"
           "Keys: the arrows move, Z confirms, X cancels, Escape pauses, F12 takes a screenshot,\n"
           "Alt+Enter toggles full screen. Z and X work both where the keys are printed on your\n"
           "layout and at their places on a US keyboard. On the configuration screen, S opens the\n"
           "settings: music and effect volume, keys, full screen at start, scaling, and pause\n"
           "when the window loses focus.\n"
           "\n"
           "Exit status: 0 for every ordinary way out, 1 after a fatal condition\n"
           "(no display, missing or damaged game data or save files), 2 for a bad command line.\n";
}

// Works in two passes: the scan fills *o, then the tests below reject or complete combinations. *o
// is written as the scan goes, so after a false return it holds whatever was read before the
// error. --help and --version only set flags, and main acts on them after the whole line has
// passed.
bool ParseOptions(int argc, char** argv, Options* o, std::string* error) {
    optind = 0;  // a fresh scan (also when called more than once)
    // Stops getopt_long from printing its own messages; errors go back through *error instead.
    opterr = 0;
    for (;;) {
        // Taken before the call, because getopt_long moves optind past what it reads. optind is
        // still 0 before the first call, when the first argument is argv[1].
        const int previous = optind > 0 ? optind : 1;
        // Unambiguous abbreviations are accepted, so "--time" means --timedemo. An exact name wins
        // over longer ones, which is why --video does not clash with --video-scale.
        const int code = getopt_long(argc, argv, "", kOptions, nullptr);
        // By default the GNU scan moves plain arguments behind the options, so optind now points
        // at the first of them wherever it was typed. For "game.qv --window" it ends as 2 with
        // argc 3, and argv[2] is game.qv.
        if (code == -1) break;
        if (code == '?' || code == ':') {
            const std::string arg = records::Quoted(previous < argc ? argv[previous] : "", records::kQuotedPath);
            *error = optopt ? "option " + arg + " needs a value" : "unknown option " + arg;
            return false;
        }
        // optarg is null for an option without a value, and the cases for those options never read
        // it.
        if (!Take(code, optarg, o, error)) return false;
    }
    // The tests look at whether the string is empty, so "--video=" with nothing after the sign
    // counts as not given.
    if (!o->video.empty() && o->replay.empty()) {
        *error = "--video needs --replay FILE";
        return false;
    }
    if (!o->video.empty() && o->nodraw) {
        *error = "--video cannot be made with --nodraw";
        return false;
    }
    // The video's sound track and the mix file take the same sound.
    if (!o->video.empty() && !o->mix_path.empty()) {
        *error = "--video carries the sound itself: leave out --mix";
        return false;
    }
    // The range is half open: from 100 to 101 takes one frame, from 100 to 100 none, and the
    // latter is refused. The test for 0 or more skips the default -1, which means up to the
    // replay's end.
    if (!o->video.empty() && o->video_to >= 0 && o->video_to <= o->video_from) {
        *error = "--video-to must come after --video-from";
        return false;
    }
    // Finds stray video options by comparing each field with its default, so these numbers must
    // match the initial values in Options. "--video-scale 2" without --video is caught this way.
    const bool video_only = o->overwrite || o->video_silent || o->video_overlays || o->progress || o->video_from > 0 ||
                            o->video_to >= 0 || o->video_quality != 1 || o->video_scale != 1 || o->video_inputs;
    if (o->video.empty() && video_only) {
        *error = "the --video options need --video FILE";
        return false;
    }
    // Has to come before the test for a lone file: with headless set, a file left over beside
    // --video is reported as unexpected and does not open a window.
    if (!o->video.empty()) o->headless = o->no_records = true;
    // One file on its own is a replay to watch, in a window (a file
    // manager's "open with").
    if (optind + 1 == argc && o->replay.empty() && o->autoplay.empty() && !o->headless) {
        // Stepping optind past the file is what lets it through the check for leftovers below.
        o->open = argv[optind++];
        o->windowed = true;
    }
    // Catches two or more files, and a single one given along with --replay, --autoplay or
    // --headless. For "a.qv b.qv" nothing was taken above, so the message names a.qv.
    if (optind < argc) {
        *error = "unexpected argument " + records::Quoted(argv[optind], records::kQuotedPath);
        return false;
    }
    // A file given on its own is stored in open, not in replay, so --strict with just a file name
    // is refused too.
    if (o->strict && o->replay.empty()) {
        *error = "--strict needs --replay FILE";
        return false;
    }
    if (o->video_inputs && o->video.empty()) {
        *error = "--video-inputs needs --video FILE";
        return false;
    }
    // The mix is pulled by the virtual clock; a sound device pulls it on a
    // clock of its own.
    if (!o->mix_path.empty() && !o->headless) {
        *error = "--mix needs --headless";
        return false;
    }
    if (!o->mix_only.empty() && o->mix_path.empty()) {
        *error = "--mix-only needs --mix";
        return false;
    }
    // What a true result guarantees: video comes with replay, headless and no_records, and without
    // nodraw or a mix file; a mix file comes with headless; open comes with windowed and without
    // headless.
    return true;
}

}  // namespace app
