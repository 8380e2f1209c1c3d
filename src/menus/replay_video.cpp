/*
 * Makes a replay's video by running a second copy of the program and following the lines it
 * prints. One state steers it all: Choose opens the panel, RunPanel edits the choices and calls
 * Start, Start launches the copy, and Poll, called once a frame, reads its output until it ends as
 * saved or failed. The methods check the state first, so a call that does not fit it changes
 * nothing. The path and the reason outlive the copy, because Draw shows them for as long as the
 * outcome stands.
 */
#include "menus/replay_video.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "core/core.h"
#include "core/pictures.h"
#include "media/media.h"
#include "records/records.h"

namespace menus {

namespace {

using namespace core::sheets;

// How long an outcome stays when no key puts it away: about twenty seconds,
// time to read a path.
constexpr int kOutcomeFrames = 640;
// RowText, Change and Draw share these row numbers, 0 to 6. The last row is the default branch of
// both switches, so a new row needs its own case in each.
constexpr int kPanelRows = 7;
constexpr float kTextLeft = 40, kTextRight = 600;
// The panel's steps through the replay, in seconds.
constexpr int kSecondsStep = 5, kMostSeconds = 3600;

// Indexed by VideoChoices::type. The same string is the panel's label and the ending of the file's
// name.
const char* const kTypes[2] = {".webm", ".mp4"};
// The panel shows these words and --video-quality takes them, so rewording one changes the command
// line too.
const char* const kQualities[3] = {"small", "standard", "high"};

// The path comes back as it was when it is empty, already absolute, or the current directory
// cannot be read.
std::string Absolute(const std::string& path) {
    char cwd[PATH_MAX];
    if (path.empty() || path[0] == '/' || !getcwd(cwd, sizeof cwd)) return path;
    return std::string(cwd) + "/" + path;
}

// The save folder's videos/, made when missing; empty when it cannot be.
std::string VideoFolder() {
    const std::string dir = Absolute(records::SavePath("videos"));
    records::MakeFolders(dir);
    struct stat st;
    // What stat finds decides, not the making: a folder that was already there counts, a plain
    // file named videos does not.
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? dir : "";
}

// A name in `dir` that nothing holds yet: the export never replaces a file.
std::string FreeName(const std::string& dir, const std::string& stem, const char* ext) {
    // The plain name is tried first, then numbered ones from 2: with r7.webm taken, the next try
    // is r7-2.webm.
    std::string path = dir + "/" + stem + ext;
    for (int n = 2; records::PlayerFileExists(path) && n < 1000; ++n)
        path = dir + "/" + stem + "-" + std::to_string(n) + ext;
    return path;
}

// The seconds keep two digits: 125 gives "2:05".
std::string MinutesSeconds(int s) {
    char text[16];
    snprintf(text, sizeof text, "%d:%02d", s / 60, s % 60);
    return text;
}

// Turns seconds into the frame number the command line takes; a part of a frame is dropped.
int64_t FrameAt(int seconds) { return int64_t(seconds) * 1000 / media::kFramePeriodMs; }

std::string RowText(const VideoChoices& c, int row) {
    switch (row) {
        case 0: return std::string("Type: ") + kTypes[c.type];
        case 1: return c.scale == 1 ? "Size: 640 x 480" : "Size: 1280 x 960";
        case 2: return std::string("Quality: ") + kQualities[c.quality];
        case 3: return c.sound ? "Sound: on" : "Sound: off";
        case 4: return "From: " + MinutesSeconds(c.from_seconds);
        case 5: return c.to_seconds == 0 ? "To: the end" : "To: " + MinutesSeconds(c.to_seconds);
        default: return c.overlays ? "Replay banner and frame rate: kept" : "Replay banner and frame rate: left out";
    }
}

// `step` is -1 or 1. Only the two time rows break out of the switch to the check below it; the
// others return at once.
void Change(VideoChoices* c, int row, int step) {
    switch (row) {
        // Adding 2 keeps the sum from going negative, where % would give a negative index: from 0,
        // a step of -1 gives (0 + 2 - 1) % 2 = 1.
        case 0: c->type = (c->type + 2 + step) % 2; return;
        case 1: c->scale = c->scale == 1 ? 2 : 1; return;
        case 2: c->quality = std::clamp(c->quality + step, 0, 2); return;
        case 3: c->sound = !c->sound; return;
        case 4: c->from_seconds = std::clamp(c->from_seconds + step * kSecondsStep, 0, kMostSeconds); break;
        case 5: c->to_seconds = std::clamp(c->to_seconds + step * kSecondsStep, 0, kMostSeconds); break;
        default: c->overlays = !c->overlays; return;
    }
    // The end stays after the start.
    if (c->to_seconds != 0 && c->to_seconds <= c->from_seconds) {
        // The row being moved wins. A start raised to 15 with the end at 15 resets the end to 0,
        // the replay's end. With the start at 60 and the end at 0, Right on the end makes 5, which
        // is too early, so it jumps to 65; Left from there makes 60 and goes back to 0.
        if (row == 4)
            c->to_seconds = 0;
        else
            c->to_seconds = step < 0 ? 0 : c->from_seconds + kSecondsStep;
    }
}

}  // namespace

// Only what differs from the defaults is passed, so untouched choices give an empty list. The type
// is not among the options; it shows only in the ending of the output's name.
std::vector<std::string> VideoOptions(const VideoChoices& c) {
    std::vector<std::string> o;
    if (c.scale != 1) o.insert(o.end(), {"--video-scale", std::to_string(c.scale)});
    if (c.quality != 1) o.insert(o.end(), {"--video-quality", kQualities[c.quality]});
    if (!c.sound) o.push_back("--video-silent");
    if (c.from_seconds > 0) o.insert(o.end(), {"--video-from", std::to_string(FrameAt(c.from_seconds))});
    if (c.to_seconds > 0) o.insert(o.end(), {"--video-to", std::to_string(FrameAt(c.to_seconds))});
    if (c.overlays) o.push_back("--video-overlays");
    return o;
}

const char* VideoType(const VideoChoices& c) { return kTypes[c.type]; }

// Looks for known words in the reason, exact in case, and the first match wins. An empty answer
// makes Draw show the reason alone.
std::string VideoMend(const std::string& reason) {
    auto has = [&](const char* words) { return reason.find(words) != std::string::npos; };
    if (has("ffmpeg program is not installed")) return "Install ffmpeg (sudo apt install ffmpeg), then press V again.";
    if (has("No space left") || has("quota")) return "Free some space on the disk, then press V again.";
    if (has("Permission denied") || has("Read-only") || has("folder cannot be made"))
        return "Let the game write in its videos folder, then press V again.";
    return "";
}

ReplayVideo::ReplayVideo() {
    media::SetColorKey(255, 0, 255);
    sheet_ = core::LoadSheet(kSettings);
    // The 95 glyphs are the printable ASCII characters in order, so character c is glyphs_[c -
    // 32]; Text relies on this.
    for (int g = 0; g < 95; ++g) glyphs_.push_back(core::Cut(KeyGlyph(g), sheet_));
}

ReplayVideo::~ReplayVideo() { Release(); }

// Reached from both the destructor and the exit hook. Clearing the handles keeps a second run from
// deleting the same images again, and keeps Text from drawing with them.
void ReplayVideo::Release() {
    Cancel();
    for (int g : glyphs_) media::DeleteImage(g);
    media::DeleteImage(sheet_);
    glyphs_.clear();
    sheet_ = media::kNone;
}

void ReplayVideo::Choose(const char* name) {
    if (state_ == State::kRunning) return;
    // Where no video can be made, V says why at once rather than offering choices.
    std::string why;
    if (!media::VideosPossible(&why)) {
        fprintf(stderr, "lun-tavo: %s\n", core::Printable(why).c_str());
        reason_ = why;
        // This failure has no file, so the path of an earlier export must not linger.
        path_.clear();
        state_ = State::kFailed;
        shown_ = kOutcomeFrames;
        return;
    }
    // The name is copied because the panel stays open over later frames, while the caller's
    // pointer may come from a temporary table entry. The choices themselves are kept from the last
    // time.
    name_ = name;
    row_ = 0;
    state_ = State::kChoosing;
}

void ReplayVideo::RunPanel(bool v_pressed) {
    using records::Pressed;
    if (state_ != State::kChoosing) return;
    // Adding kPanelRows - 1 steps back one row and wraps: row 0 goes to row 6.
    if (Pressed(records::kUp)) row_ = (row_ + kPanelRows - 1) % kPanelRows;
    if (Pressed(records::kDown)) row_ = (row_ + 1) % kPanelRows;
    if (Pressed(records::kLeft)) Change(&choices_, row_, -1);
    if (Pressed(records::kRight)) Change(&choices_, row_, 1);
    if (Pressed(records::kX)) state_ = State::kIdle;
    if (v_pressed || Pressed(records::kZ)) Start(name_.c_str());
}

bool ReplayVideo::Start(const char* name) {
    if (state_ == State::kRunning) return false;
    const std::string dir = VideoFolder();
    char cwd[PATH_MAX];
    // Everything left from the last export is cleared before the first way out, so an old "saved"
    // or an old error cannot decide this one's outcome.
    done_ = total_ = 0;
    pending_.clear();
    last_error_.clear();
    fatal_.clear();
    saved_ = false;
    path_.clear();
    shown_ = kOutcomeFrames;
    if (dir.empty() || !getcwd(cwd, sizeof cwd)) {
        reason_ = records::SavePath("videos") + ": the videos folder cannot be made (" + strerror(errno) + ")";
        fprintf(stderr, "lun-tavo: %s: the videos folder cannot be made (%s)\n",
                records::Quoted(records::SavePath("videos"), records::kQuotedPath).c_str(), strerror(errno));
        state_ = State::kFailed;
        return false;
    }
    path_ = FreeName(dir, "r" + std::string(name), VideoType(choices_));
    // All the paths are made absolute, so none depends on the directory the copy runs in.
    std::vector<std::string> args = {"--data",  cwd,   "--replay",  Absolute(records::ReplayPath(name)),
                                     "--video", path_, "--progress"};
    for (const std::string& o : VideoOptions(choices_)) args.push_back(o);
    copy_ = media::StartCopy(args);
    state_ = copy_ == media::kNone ? State::kFailed : State::kRunning;
    if (state_ == State::kFailed) reason_ = "the game could not start its exporting copy";
    return state_ == State::kRunning;
}

void ReplayVideo::Poll() {
    // Stands before the state checks so that it runs in every state, also after Cancel.
    media::TidyCopies();
    if ((state_ == State::kSaved || state_ == State::kFailed) && --shown_ <= 0) Dismiss();
    if (state_ != State::kRunning) return;
    // The status first: once the copy has ended, all it said is in the pipe.
    const int status = media::CopyStatus(copy_);
    pending_ += media::ReadCopy(copy_);
    // A last line without its newline would never be taken by the loop below, since nothing more
    // will come after it.
    if (status >= 0 && !pending_.empty() && pending_.back() != '\n') pending_ += '\n';
    // Only whole lines are taken. A read may stop inside a number: "progress 12" now and "0 900"
    // with its newline next frame must be read together as 120 of 900.
    for (size_t nl; (nl = pending_.find('\n')) != std::string::npos; pending_.erase(0, nl + 1)) {
        const std::string line = pending_.substr(0, nl);
        long long done = 0, total = 0;
        if (sscanf(line.c_str(), "progress %lld %lld", &done, &total) == 2) done_ = done, total_ = total;
        if (line == "saved") saved_ = true;
        // Searching back from position 0 matches only at the line's start. The last "failed" line
        // is kept, while of the fatal lines the first stands.
        if (line.rfind("failed ", 0) == 0) last_error_ = line.substr(7);
        // The copy's own fatal line (a damaged replay, missing data), when
        // it ended before it could say "failed".
        if (line.rfind("lun-tavo: ", 0) == 0 && fatal_.empty()) fatal_ = line.substr(10);
    }
    if (status < 0) return;
    media::StopCopy(copy_);
    copy_ = media::kNone;
    shown_ = kOutcomeFrames;
    // Both signs are needed: a copy that ends with status 0 but never printed "saved" counts as
    // failed.
    if (status == 0 && saved_) {
        state_ = State::kSaved;
        return;
    }
    reason_ = !last_error_.empty() ? last_error_
              : !fatal_.empty()    ? fatal_
                                   : "the export ended without a word (status " + std::to_string(status) + ")";
    fprintf(stderr, "lun-tavo: %s: %s\n", records::Quoted(path_, records::kQuotedPath).c_str(),
            core::Printable(reason_).c_str());
    state_ = State::kFailed;
}

// Also closes an open panel. A shown outcome is left alone; that is Dismiss's part.
void ReplayVideo::Cancel() {
    if (state_ == State::kChoosing) state_ = State::kIdle;
    if (state_ != State::kRunning) return;
    media::StopCopy(copy_);
    copy_ = media::kNone;
    state_ = State::kIdle;
    shown_ = 0;
}

void ReplayVideo::Dismiss() {
    if (state_ == State::kSaved || state_ == State::kFailed) state_ = State::kIdle;
}

// Printable ASCII in the glyphs of the settings sheet; anything else as "?".
void ReplayVideo::Text(float x, float y, const std::string& text, int brightness) const {
    if (glyphs_.empty()) return;
    media::SetBrightness(brightness, brightness, brightness);
    media::SetBlend(media::kBlendAlpha, 255);
    for (unsigned char c : text) {
        // A character of several bytes draws one "?" for each byte. Lines measures with the same
        // rule, so the two must change together.
        const int g = c >= 32 && c < 127 ? c - 32 : '?' - 32;
        media::DrawImage(x - kKeyGlyphOriginX, y, glyphs_[size_t(g)]);
        x += kKeyGlyphAdvance[g];
    }
    media::SetBrightness(255, 255, 255);
}

// `text` over as many lines as it needs, broken after a space or a slash.
void ReplayVideo::Lines(float y, const std::string& text, int brightness) const {
    size_t start = 0;
    while (start < text.size()) {
        float width = 0;
        size_t end = start, last_break = std::string::npos;
        for (; end < text.size(); ++end) {
            const unsigned char c = static_cast<unsigned char>(text[end]);
            width += kKeyGlyphAdvance[c >= 32 && c < 127 ? c - 32 : '?' - 32];
            if (width > kTextRight - kTextLeft) break;
            if (c == ' ' || c == '/') last_break = end;
        }
        // A word or path part too long for a line has no break to use and is cut where it
        // overflows.
        if (end < text.size() && last_break != std::string::npos && last_break > start) end = last_break + 1;
        Text(kTextLeft, y, text.substr(start, end - start), brightness);
        start = end;
        y += float(kKeyGlyph.h);
    }
}

void ReplayVideo::Draw() const {
    switch (state_) {
        case State::kChoosing: {
            media::SetBlend(media::kBlendAlpha, 200);
            // The extra row of 28 pixels makes room for the hint line under the choices.
            media::DrawBox(int(kTextLeft) - 12, 128, int(kTextRight) + 12, 144 + 28 * (kPanelRows + 1),
                           media::Rgb(16, 20, 40));
            for (int r = 0; r < kPanelRows; ++r)
                Text(kTextLeft + 20, float(136 + 28 * r), RowText(choices_, r), r == row_ ? 255 : 150);
            Text(kTextLeft, float(136 + 28 * row_), ">");
            Text(kTextLeft, float(136 + 28 * kPanelRows + 4), "Left / Right: change    V or Z: save    X: back", 200);
            return;
        }
        case State::kSaved: Lines(428, path_); return;
        case State::kFailed: {
            std::string said = reason_;
            if (!said.empty() && said[0] >= 'a' && said[0] <= 'z') said[0] = char(said[0] - 'a' + 'A');
            // The mend is looked up from the untouched reason, since its words are matched with
            // their case.
            const std::string mend = VideoMend(reason_);
            Lines(428, mend.empty() ? said : said + ". " + mend);
            return;
        }
        default: return;
    }
}

}  // namespace menus
