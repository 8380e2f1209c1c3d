// --replay FILE --video OUT: the replay played headless, every presented
// screen one video frame and the mix its sound track, with a progress line
// on a terminal (or progress lines for the window that asked for the video)
// and one closing line.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/app.h"
#include "core/core.h"
#include "engine/engine.h"
#include "media/media.h"
#include "records/records.h"

namespace app {

namespace {

using Clock = std::chrono::steady_clock;

struct Export {
    Clock::time_point start, last_report;
    int counter = media::kNone;  // the copy that counts the replay's frames
    std::string counted;         // what it printed
    int64_t total = -1;          // frames in all, once counted
    bool terminal = false;
};
Export g_export;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::string MinutesSeconds(double seconds) {
    const int s = int(seconds + 0.5);
    char text[32];
    if (s >= 3600)
        snprintf(text, sizeof text, "%d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
    else
        snprintf(text, sizeof text, "%d:%02d", s / 60, s % 60);
    return text;
}

// The frame count comes from a copy replaying without drawing: it is
// exact, takes a small part of the export's time and runs beside it.
void StartCounting() {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return;
    std::vector<std::string> args = {"--headless", "--data", cwd, "--nodraw", "--replay", g_options.replay};
    if (g_options.single_stage) args.insert(args.end(), {"--stage", std::to_string(g_options.start_stage)});
    g_export.counter = media::StartCopy(args);
}

void TakeCount() {
    if (g_export.counter == media::kNone || g_export.total >= 0) return;
    g_export.counted += media::ReadCopy(g_export.counter);
    if (media::CopyStatus(g_export.counter) < 0) return;
    g_export.counted += media::ReadCopy(g_export.counter);
    const size_t at = g_export.counted.find("frames=");
    if (at != std::string::npos) g_export.total = atoll(g_export.counted.c_str() + at + 7);
    media::StopCopy(g_export.counter);
    g_export.counter = media::kNone;
}

void Report(int64_t frames) {
    const auto now = Clock::now();
    const double interval = g_options.progress ? 0.1 : 0.25;
    if (Seconds(now - g_export.last_report) < interval) return;
    g_export.last_report = now;
    TakeCount();
    const int64_t total = std::max(g_export.total, frames);
    if (g_options.progress) {
        printf("progress %lld %lld\n", (long long)frames, (long long)(g_export.total < 0 ? 0 : total));
        fflush(stdout);
        return;
    }
    const double elapsed = Seconds(now - g_export.start);
    const double speed = elapsed > 0 ? frames * (engine::kFramePeriodMs / 1000.0) / elapsed : 0;
    const double per_frame = frames > 0 ? elapsed / double(frames) : 0;
    if (g_export.total < 0)
        fprintf(stderr, "\r\033[K  frame %lld  %.1fx real time", (long long)frames, speed);
    else
        fprintf(stderr, "\r\033[K%3d%%  frame %lld of %lld  %.1fx real time  %s left", int(100 * frames / total),
                (long long)frames, (long long)total, speed, MinutesSeconds(per_frame * double(total - frames)).c_str());
}

void OnFrame(int64_t frames) {
    if (media::VideoInterrupted()) {
        media::AbandonVideo();
        if (g_export.terminal) fputs("\r\033[K", stderr);
        // The window that asked for it stopped it: nothing to say.
        if (!g_options.progress)
            fprintf(stderr, "lun-tavo: %s: stopped; nothing written\n",
                    records::Quoted(g_options.video, records::kQuotedPath).c_str());
        exit(1);
    }
    if (g_export.terminal || g_options.progress) Report(frames);
}

void OnFailure() {
    std::string error;
    media::CloseVideo(&error);
    if (g_export.terminal) fputs("\r\033[K", stderr);
    core::Fatal(g_options.video, error);
}

}  // namespace

void StartVideo() {
    if (g_options.progress) media::EndWithParent();
    g_export.start = g_export.last_report = Clock::now();
    g_export.terminal = !g_options.progress && isatty(2);
    media::VideoSettings settings;
    settings.scale = g_options.video_scale;
    settings.on_failure = OnFailure;
    settings.on_frame = OnFrame;
    std::string error;
    if (!media::OpenVideo(g_options.video, settings, &error)) core::Fatal(g_options.video, error);
    if (g_export.terminal || g_options.progress) StartCounting();
    engine::ViewerNextLamps(g_options.video_inputs);
}

void FinishVideo(uint32_t frames) {
    if (g_export.counter != media::kNone) media::StopCopy(g_export.counter);
    if (g_export.terminal) fputs("\r\033[K", stderr);
    std::string error;
    if (!media::CloseVideo(&error)) core::Fatal(g_options.video, error);
    const double elapsed = Seconds(Clock::now() - g_export.start);
    const double length = frames * (engine::kFramePeriodMs / 1000.0);
    struct stat st;
    const double mb = stat(g_options.video.c_str(), &st) == 0 ? double(st.st_size) / 1e6 : 0;
    printf("%s: %s long, %.1f MB, made in %.1f s, %.1f times faster than real time\n",
           records::Quoted(g_options.video, records::kQuotedPath).c_str(), MinutesSeconds(length).c_str(), mb, elapsed,
           elapsed > 0 ? length / elapsed : 0);
}

}  // namespace app
