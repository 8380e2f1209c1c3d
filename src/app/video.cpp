// --replay FILE --video OUT: the replay played headless, every presented
// screen one video frame and the mix its sound track, with a progress line
// on a terminal (or progress lines for the window that asked for the video)
// and one closing line.
//
// The file is written through the player's-files path: a temporary of ours
// beside OUT (records::PendingFile), handed to the encoder by its
// descriptor, and put in place only once the encoder has finished and it
// is flushed: a stop (SIGINT, SIGTERM, SIGHUP), a failure and the end of the
// process remove it. OUT itself is replaced only with --overwrite, and only
// when it is a regular file: never a FIFO, a link or a folder. Each export
// notes its temporary in the player's data folder (exports/) until it ends,
// so that the next start removes what a killed one left wherever it wrote.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    bool drawn = false;  // a progress line is on the terminal
    records::PendingFile file;
    std::string note;  // the note of the temporary in exports/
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

std::string Shown(const std::string& path) { return records::Quoted(path, records::kQuotedPath); }

// The frame count comes from a copy replaying without drawing: it is
// exact, takes a small part of the export's time and runs beside it.
void StartCounting() {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return;
    std::vector<std::string> args = {"--headless", "--data",        cwd, "--no-records", "--nodraw",
                                     "--replay",   g_options.replay};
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

// The screens the video takes: from --video-from to --video-to or the
// replay's end, once that is known (-1 until then).
int64_t RangeLength() {
    int64_t end = g_export.total;
    if (g_options.video_to >= 0 && (end < 0 || g_options.video_to < end)) end = g_options.video_to;
    return end < 0 ? -1 : std::max<int64_t>(end - g_options.video_from, 0);
}

void ClearProgress() {
    if (g_export.drawn) fputs("\r\033[K", stderr);
    g_export.drawn = false;
}

// `screens`: presented so far; `last`: the closing report, at 100 %.
void Report(int64_t screens, bool last) {
    const auto now = Clock::now();
    const double interval = g_options.progress ? 0.1 : 0.25;
    if (!last && Seconds(now - g_export.last_report) < interval) return;
    g_export.last_report = now;
    TakeCount();
    int64_t length = RangeLength();
    int64_t done = std::max<int64_t>(screens - g_options.video_from, 0);
    if (last) length = done = media::VideoFrames();
    if (length >= 0) done = std::min(done, length);
    if (g_options.progress) {
        printf("progress %lld %lld\n", (long long)done, (long long)(length < 0 ? 0 : length));
        fflush(stdout);
        return;
    }
    const double elapsed = Seconds(now - g_export.start);
    const double speed = elapsed > 0 ? double(screens) * (engine::kFramePeriodMs / 1000.0) / elapsed : 0;
    const double per_frame = screens > 0 ? elapsed / double(screens) : 0;
    g_export.drawn = true;
    if (length < 0)
        fprintf(stderr, "\r\033[K  frame %lld  %.1fx real time", (long long)done, speed);
    else
        fprintf(stderr, "\r\033[K%3d%%  frame %lld of %lld  %.1fx real time  %s left",
                length > 0 ? int(100 * done / length) : 100, (long long)done, (long long)length, speed,
                MinutesSeconds(per_frame * double(length - done)).c_str());
}

// Where each export under way notes its temporary: one file per process.
std::string ExportNotes() { return records::DataFolder() + "/exports"; }

void ForgetNote() {
    if (!g_export.note.empty()) records::RemovePlayerFile(g_export.note);
    g_export.note.clear();
}

// Quietly: an export without a data folder still works, only a kill of it
// is not tidied at the next start.
void NoteTemporary() {
    if (records::DataFolder().empty()) return;
    records::PendingFile note;
    const std::string path = ExportNotes() + "/export-" + std::to_string(getpid());
    const std::string& temporary = g_export.file.temporary();
    if (note.Open(path) && note.Write(temporary.data(), temporary.size()) &&
        note.Commit() != records::WriteResult::kFailed)
        g_export.note = path;
}

// The temporary goes, whatever ends the process.
void RemoveTemporary() {
    g_export.file.Abandon();
    ForgetNote();
}

// Every way out of an export that did not finish: the encoder stopped, the
// temporary removed, the progress line cleared, the reason said (and, for
// the window that asked, said on its pipe).
[[noreturn]] void Abandon(const std::string& why, bool stopped) {
    media::AbandonVideo();
    if (g_export.counter != media::kNone) media::StopCopy(g_export.counter);
    RemoveTemporary();
    ClearProgress();
    if (g_options.progress) {
        printf("failed %s\n", stopped ? "stopped" : core::Printable(why).c_str());
        fflush(stdout);
    }
    if (stopped) {
        if (!g_options.progress)
            fprintf(stderr, "lun-tavo: %s: stopped; nothing written\n", Shown(g_options.video).c_str());
        exit(1);
    }
    core::Fatal(g_options.video, why);
}

void OnFrame(int64_t screens) {
    if (media::VideoInterrupted()) Abandon("stopped", true);
    if (g_options.video_to >= 0 && screens >= g_options.video_to) {
        // The range is done: the rest of the replay is not played.
        FinishVideo();
        engine::Shutdown(engine::ExitReason::kQuit);
    }
    if (g_export.terminal || g_options.progress) Report(screens, false);
}

void OnFailure() {
    std::string error;
    media::CloseVideo(&error);
    Abandon(error, error == "stopped");
}

// The target as it stands: absent, or a regular file that --overwrite may
// replace. Anything else is refused, never written through.
bool TargetAllowed(const std::string& path, std::string* error) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return true;
        *error = std::string("cannot be written (") + strerror(errno) + ")";
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        *error = "is a folder";
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        *error = S_ISLNK(st.st_mode) ? "is a link: nothing is written through it"
                                     : "is not a regular file: nothing is written through it";
        return false;
    }
    if (!g_options.overwrite) {
        *error = "already exists (--overwrite replaces it)";
        return false;
    }
    return true;
}

// Creates the temporary beside the target.
bool MakeTemporary(const std::string& path, std::string* error) {
    records::WriteOptions options;
    options.make_folders = false;  // a name on the command line gets no folders made for it
    options.replace = g_options.overwrite;
    if (!g_export.file.Open(path, options)) {
        *error = std::string("cannot be written (") + strerror(errno) + ")";
        return false;
    }
    NoteTemporary();
    return true;
}

// Puts the flushed temporary in place: over a regular file only with
// --overwrite; otherwise as a new name only (a file that appeared meanwhile
// is kept). A failed folder flush is said.
bool PutInPlace(const std::string& path, std::string* error) {
    struct stat st;
    if (fstat(g_export.file.fd(), &st) == 0 && st.st_size == 0) {
        *error = "the video encoder wrote nothing";
        return false;
    }
    if (!TargetAllowed(path, error)) return false;
    const records::WriteResult put = g_export.file.Commit();
    if (put == records::WriteResult::kFailed) {
        *error = errno == EEXIST
                     ? "already exists (--overwrite replaces it)"
                     : std::string("cannot be written (") + g_export.file.step() + ": " + strerror(errno) + ")";
        return false;
    }
    ForgetNote();
    if (put == records::WriteResult::kNotDurable)
        fprintf(stderr, "lun-tavo: %s: saved, but its folder could not be flushed (%s): a crash may still lose it\n",
                Shown(path).c_str(), strerror(errno));
    return true;
}

}  // namespace

void TidyKilledExports() {
    DIR* d = opendir(ExportNotes().c_str());
    if (!d) return;
    std::vector<std::string> ended;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        long pid = 0;
        if (sscanf(name.c_str(), "export-%ld", &pid) != 1 || name != "export-" + std::to_string(pid) || pid <= 0 ||
            pid > INT_MAX)
            continue;
        if (pid != long(getpid()) && (kill(pid_t(pid), 0) == 0 || errno != ESRCH)) continue;  // still under way
        ended.push_back(ExportNotes() + "/" + name);
    }
    closedir(d);
    for (const std::string& note : ended) {
        std::string temporary, target;
        long process = 0;
        // Only a temporary of a video, by the process that noted it, and
        // only while no process of that number holds it.
        if (records::ReadPlayerFile(note, PATH_MAX, &temporary) == records::ReadResult::kRead &&
            records::TemporaryTarget(records::NameOf(temporary), &target, &process) && records::IsVideoName(target) &&
            "export-" + std::to_string(process) == records::NameOf(note) &&
            records::TemporaryIsStale(records::NameOf(temporary)))
            records::RemovePlayerFile(temporary);
        records::RemovePlayerFile(note);
    }
}

void StartVideo() {
    // From before the temporary exists: a stop is acted on, never fatal.
    media::WatchStopSignals();
    if (g_options.progress) media::EndWithParent();
    g_export.start = g_export.last_report = Clock::now();
    g_export.terminal = !g_options.progress && isatty(2);
    std::string error;
    if (!media::KnownVideoType(g_options.video, &error) || !TargetAllowed(g_options.video, &error) ||
        !MakeTemporary(g_options.video, &error))
        Abandon(error, false);
    static bool hooked = false;
    if (!hooked) atexit(RemoveTemporary);
    hooked = true;
    // A silent video needs no mix; the game's course does not depend on it.
    if (g_options.video_silent) media::SetMixingDisabled(true);
    media::VideoSettings settings;
    settings.scale = g_options.video_scale;
    settings.quality = media::VideoQuality(g_options.video_quality);
    settings.silent = g_options.video_silent;
    settings.first = g_options.video_from;
    settings.end = g_options.video_to;
    settings.on_failure = OnFailure;
    settings.on_frame = OnFrame;
    if (!media::OpenVideo(g_export.file.fd(), g_options.video, settings, &error)) Abandon(error, false);
    if (g_export.terminal || g_options.progress) StartCounting();
    engine::ViewerNextLamps(g_options.video_inputs);
}

void EndVideoProgress() {
    if (g_export.terminal || g_options.progress) Report(0, true);
    ClearProgress();
}

void FinishVideo() {
    EndVideoProgress();
    if (g_export.counter != media::kNone) media::StopCopy(g_export.counter);
    std::string error;
    const int64_t taken = media::VideoFrames();
    if (!media::CloseVideo(&error)) Abandon(error, error == "stopped");
    if (!PutInPlace(g_options.video, &error)) Abandon(error, false);
    const double elapsed = Seconds(Clock::now() - g_export.start);
    const double length = double(taken) * (engine::kFramePeriodMs / 1000.0);
    struct stat st;
    const double mb = stat(g_options.video.c_str(), &st) == 0 ? double(st.st_size) / 1e6 : 0;
    if (g_options.progress) printf("saved\n");
    printf("%s: %s long, %.1f MB, made in %.1f s, %.1f times faster than real time\n", Shown(g_options.video).c_str(),
           MinutesSeconds(length).c_str(), mb, elapsed, elapsed > 0 ? length / elapsed : 0);
    fflush(stdout);
}

}  // namespace app
