#include "menus/replay_video.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>

#include "media/media.h"
#include "records/records.h"

namespace menus {

namespace {

// How long the outcome stays on the hint line: about three seconds.
constexpr int kOutcomeFrames = 100;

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
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? dir : "";
}

}  // namespace

bool ReplayVideo::Start(const char* name) {
    if (state_ == State::kRunning) return false;
    const std::string dir = VideoFolder();
    char cwd[PATH_MAX];
    if (dir.empty() || !getcwd(cwd, sizeof cwd)) {
        fprintf(stderr, "lun-tavo: %s: the videos folder cannot be made\n",
                records::Quoted(records::SavePath("videos"), records::kQuotedPath).c_str());
        state_ = State::kFailed;
        shown_ = kOutcomeFrames;
        return false;
    }
    const std::string out = dir + "/r" + std::string(name) + ".webm";
    copy_ = media::StartCopy(
        {"--data", cwd, "--replay", Absolute(records::ReplayPath(name)), "--video", out, "--progress"});
    done_ = total_ = 0;
    pending_.clear();
    state_ = copy_ == media::kNone ? State::kFailed : State::kRunning;
    shown_ = state_ == State::kFailed ? kOutcomeFrames : 0;
    return state_ == State::kRunning;
}

void ReplayVideo::Poll() {
    if (shown_ > 0 && --shown_ == 0) state_ = State::kIdle;
    if (state_ != State::kRunning) return;
    pending_ += media::ReadCopy(copy_);
    for (size_t nl; (nl = pending_.find('\n')) != std::string::npos; pending_.erase(0, nl + 1)) {
        long long done = 0, total = 0;
        if (sscanf(pending_.c_str(), "progress %lld %lld", &done, &total) == 2) done_ = done, total_ = total;
    }
    const int status = media::CopyStatus(copy_);
    if (status < 0) return;
    media::StopCopy(copy_);
    copy_ = media::kNone;
    state_ = status == 0 ? State::kSaved : State::kFailed;
    shown_ = kOutcomeFrames;
}

void ReplayVideo::Cancel() {
    if (state_ != State::kRunning) return;
    media::StopCopy(copy_);
    copy_ = media::kNone;
    state_ = State::kIdle;
    shown_ = 0;
}

}  // namespace menus
