// What a browser cannot do: start processes. The video export runs an
// encoder program and the replay screen's export a copy of the game, so both
// say, in one line, that they cannot work in a page.
#include <cstdio>

#include "media/media_sdl.h"

namespace media {

namespace {

constexpr const char* kNoProcesses = "a browser cannot run other programs: videos are saved by the desktop game";

}  // namespace

std::vector<std::string> VideoExtensions() { return {".webm", ".mkv", ".mp4"}; }

bool KnownVideoType(const std::string&, std::string* error) {
    if (error) *error = kNoProcesses;
    return false;
}

bool VideosPossible(std::string* why) {
    if (why) *why = kNoProcesses;
    return false;
}

void WatchStopSignals() {}

bool OpenVideo(int, const std::string&, const VideoSettings&, std::string* error) {
    if (error) *error = kNoProcesses;
    return false;
}

bool CloseVideo(std::string* error) {
    if (error) *error = "no video is open";
    return false;
}

void AbandonVideo() {}
int64_t VideoFrames() { return 0; }
bool VideoInterrupted() { return false; }

int StartCopy(const std::vector<std::string>&) {
    fprintf(stderr, "lun-tavo: %s\n", kNoProcesses);
    return kNone;
}

std::string ReadCopy(int) { return ""; }
int CopyStatus(int) { return 1; }
void StopCopy(int) {}
void TidyCopies() {}
void EndWithParent() {}

}  // namespace media
