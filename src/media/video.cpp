// Videos of the headless screen and mix. The encoder is the separate ffmpeg
// program, started with an argument vector (no shell): raw 640 x 480 BGRA
// frames go down one pipe (its fd 3), raw float stereo down another (fd 4),
// and it writes the file through fd 5, a temporary we created exclusively
// beside the target, which it reopens as /proc/self/fd/5 so that it can
// seek in it and still writes that very file. Its messages go to a memory
// file, read when it has ended. Running it as a program of its own keeps its
// libraries out of ours.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "media/media_sdl.h"

extern char** environ;

namespace media {

namespace {

// Extension, container, then the encoder's settings for picture and sound:
// the fastest presets that keep a decoded frame well within 35 dB of the
// screen, in the 4:2:0 picture every player takes.
struct Format {
    const char* ext;
    const char* muxer;
    std::vector<const char*> codecs;
};

const std::vector<Format>& Formats() {
    // clang-format off
    static const std::vector<const char*> kVp9Opus = {
        "-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8", "-row-mt", "1", "-tile-columns", "1",
        "-crf", "24", "-b:v", "0", "-g", "320",
        "-c:a", "libopus", "-b:a", "128k"};
    static const std::vector<Format> formats = {
        {".webm", "webm", kVp9Opus},
        {".mkv", "matroska", kVp9Opus},
        {".mp4", "mp4", {"-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-g", "320",
                         "-c:a", "aac", "-b:a", "160k", "-movflags", "+faststart"}},
    };
    // clang-format on
    return formats;
}

const Format* FormatOf(const std::string& path) {
    for (const Format& f : Formats()) {
        const size_t n = strlen(f.ext);
        if (path.size() > n && path.compare(path.size() - n, n, f.ext) == 0) return &f;
    }
    return nullptr;
}

struct Video {
    pid_t encoder = -1;
    int frames_fd = -1, sound_fd = -1, out_fd = -1, log_fd = -1;
    std::string path, temporary;
    int64_t frames = 0;
    bool failed = false;
    std::function<void()> on_failure;
    std::function<void(int64_t)> on_frame;
};
Video g_video;
std::atomic<bool> g_interrupted{false};

void CloseFd(int* fd) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
}

bool EncoderComplained() {
    struct stat st;
    return g_video.log_fd >= 0 && fstat(g_video.log_fd, &st) == 0 && st.st_size > 0;
}

// Writes all of `size` bytes; false when the encoder has gone or has
// complained (after a failed write it may stop reading without ending, so a
// full pipe is waited on a tenth of a second at a time, asking each time).
bool WriteAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd w = {fd, POLLOUT, 0};
            if (poll(&w, 1, 100) == 0 && EncoderComplained()) return false;
            continue;
        }
        if (n <= 0) return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

void Fail() {
    if (g_video.failed) return;
    g_video.failed = true;
    SetScreenSink({});
    SetMixSink({});
    if (g_video.on_failure) g_video.on_failure();
}

void TakeFrame(const uint32_t* argb, int pitch) {
    if (g_video.failed) return;
    bool ok = true;
    if (pitch == kScreenW * 4) {
        ok = WriteAll(g_video.frames_fd, argb, size_t(kScreenW) * kScreenH * 4);
    } else {
        const char* row = reinterpret_cast<const char*>(argb);
        for (int y = 0; y < kScreenH && ok; ++y, row += pitch) ok = WriteAll(g_video.frames_fd, row, kScreenW * 4);
    }
    if (!ok) return Fail();
    g_video.frames++;
    if (g_video.on_frame) g_video.on_frame(g_video.frames);
}

void TakeSound(const float* lr, int frames) {
    if (!g_video.failed && !WriteAll(g_video.sound_fd, lr, size_t(frames) * 2 * sizeof(float))) Fail();
}

void OnSignal(int) { g_interrupted = true; }

// The encoder's command line. Its frames are numbered at 1000/kFramePeriodMs
// per second, exactly the game's step; the picture is enlarged pixel for pixel.
std::vector<std::string> EncoderArgs(const Format& f, int scale) {
    const std::string size = std::to_string(kScreenW) + "x" + std::to_string(kScreenH);
    // Raw inputs need no probing, and must not get it: while the encoder
    // probes one pipe it reads nothing from the other, and a probe that
    // waits for more sound than the pipe holds would wait for ever.
    // clang-format off
    std::vector<std::string> a = {
        "ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-nostats",
        "-probesize", "32", "-analyzeduration", "0", "-f", "rawvideo", "-pix_fmt", "bgra", "-s", size,
        "-framerate", "1000/" + std::to_string(kFramePeriodMs), "-thread_queue_size", "64", "-i", "pipe:3",
        "-probesize", "32", "-analyzeduration", "0", "-f", "f32le", "-ar", std::to_string(kMixRate), "-ac", "2",
        "-thread_queue_size", "1024", "-i", "pipe:4"};
    // clang-format on
    if (scale > 1) {
        const std::string s = std::to_string(scale);
        a.insert(a.end(), {"-vf", "scale=iw*" + s + ":ih*" + s + ":flags=neighbor"});
    }
    a.insert(a.end(), {"-pix_fmt", "yuv420p", "-colorspace", "smpte170m", "-color_primaries", "smpte170m", "-color_trc",
                       "smpte170m", "-color_range", "tv"});
    for (const char* c : f.codecs) a.push_back(c);
    a.insert(a.end(), {"-f", f.muxer, "-y", "/proc/self/fd/5"});
    return a;
}

// A descriptor moved above the ones the encoder is given (0 to 5), so that
// setting those up never overwrites one still to be handed over.
int High(int fd) {
    const int h = fcntl(fd, F_DUPFD_CLOEXEC, 10);
    close(fd);
    return h;
}

// Starts the encoder with pipe read ends `frames_r`, `sound_r`; errno on failure.
pid_t StartEncoder(const std::vector<std::string>& args, int frames_r, int sound_r) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, g_video.log_fd, 1);
    posix_spawn_file_actions_adddup2(&fa, g_video.log_fd, 2);
    posix_spawn_file_actions_adddup2(&fa, frames_r, 3);
    posix_spawn_file_actions_adddup2(&fa, sound_r, 4);
    posix_spawn_file_actions_adddup2(&fa, g_video.out_fd, 5);
    // Its own process group: a Ctrl+C at the terminal is ours to act on.
    posix_spawnattr_t at;
    posix_spawnattr_init(&at);
    posix_spawnattr_setpgroup(&at, 0);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&at, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&at, &defaults);
    posix_spawnattr_setflags(&at, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> argv;
    for (const std::string& s : args) argv.push_back(const_cast<char*>(s.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int err = posix_spawnp(&pid, argv[0], &fa, &at, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&at);
    errno = err;
    return err ? -1 : pid;
}

// What the encoder said (at the error level: nothing unless something went
// wrong), its first line, the one nearest the cause, in the target's name.
std::string EncoderComplaint() {
    std::string text;
    char buf[4096];
    ssize_t n;
    if (g_video.log_fd < 0 || lseek(g_video.log_fd, 0, SEEK_SET) < 0) return "";
    while ((n = read(g_video.log_fd, buf, sizeof buf)) > 0) text.append(buf, size_t(n));
    text = text.substr(0, text.find_first_of("\r\n"));
    while (!text.empty() && (text.back() == ' ' || text.back() == '-')) text.pop_back();
    for (size_t at; (at = text.find("/proc/self/fd/5")) != std::string::npos;) text.replace(at, 15, g_video.path);
    return text;
}

// Closes the pipes and waits for the encoder; its exit status.
int EndEncoder() {
    SetScreenSink({});
    SetMixSink({});
    CloseFd(&g_video.frames_fd);
    CloseFd(&g_video.sound_fd);
    int status = 0;
    if (g_video.encoder > 0)
        while (waitpid(g_video.encoder, &status, 0) < 0 && errno == EINTR) {}
    g_video.encoder = -1;
    return status;
}

void Forget() {
    CloseFd(&g_video.out_fd);
    CloseFd(&g_video.log_fd);
    g_video = Video{};
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
}

// Where the file can go: not a folder, a known extension, a folder we can
// write a temporary in. Creates the temporary.
bool PrepareTemporary(const std::string& path, std::string* error) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        *error = "is a folder";
        return false;
    }
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (int i = 0; i < 100; ++i) {
        g_video.temporary = dir + "/." + name + "." + std::to_string(getpid()) + "-" + std::to_string(i) + ".tmp";
        g_video.out_fd = open(g_video.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (g_video.out_fd >= 0 || errno != EEXIST) break;
    }
    if (g_video.out_fd < 0) {
        *error = std::string("cannot be written (") + strerror(errno) + ")";
        g_video.temporary.clear();
        return false;
    }
    // A hook for the test of a full disk: the encoder writes to a device
    // that is always full, the temporary stays as the target's stand-in.
    if (getenv("LUN_TAVO_TEST_FULL_DISK")) {
        const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
        if (full >= 0) {
            close(g_video.out_fd);
            g_video.out_fd = full;
        }
    }
    return true;
}

}  // namespace

std::vector<std::string> VideoExtensions() {
    std::vector<std::string> out;
    for (const Format& f : Formats()) out.push_back(f.ext);
    return out;
}

bool OpenVideo(const std::string& path, const VideoSettings& settings, std::string* error) {
    AbandonVideo();
    const Format* format = FormatOf(path);
    if (!format) {
        *error = "unknown video type (the name must end in";
        for (const Format& f : Formats()) *error += std::string(" ") + f.ext;
        *error += ")";
        return false;
    }
    // From before the temporary exists: a stop is acted on, never fatal.
    signal(SIGPIPE, SIG_IGN);  // a gone encoder is a failed write, said in words
    g_interrupted = false;
    signal(SIGINT, OnSignal);
    signal(SIGTERM, OnSignal);
    if (!PrepareTemporary(path, error)) return Forget(), false;
    static bool hooked = false;
    if (!hooked) atexit(AbandonVideo);
    hooked = true;
    g_video.path = path;
    g_video.on_failure = settings.on_failure;
    g_video.on_frame = settings.on_frame;
    g_video.log_fd = memfd_create("encoder-messages", MFD_CLOEXEC);
    int frames[2], sound[2];
    if (g_video.log_fd < 0 || pipe2(frames, O_CLOEXEC) != 0) return AbandonVideo(), *error = strerror(errno), false;
    if (pipe2(sound, O_CLOEXEC) != 0) {
        close(frames[0]), close(frames[1]);
        return AbandonVideo(), *error = strerror(errno), false;
    }
    frames[0] = High(frames[0]), sound[0] = High(sound[0]), g_video.out_fd = High(g_video.out_fd);
    g_video.log_fd = High(g_video.log_fd);
    // Room for a frame, and for seconds of sound, when the system allows it.
    fcntl(frames[1], F_SETPIPE_SZ, 1 << 20);
    fcntl(sound[1], F_SETPIPE_SZ, 1 << 20);
    g_video.frames_fd = frames[1];
    g_video.sound_fd = sound[1];
    fcntl(frames[1], F_SETFL, O_NONBLOCK);
    fcntl(sound[1], F_SETFL, O_NONBLOCK);
    g_video.encoder = StartEncoder(EncoderArgs(*format, settings.scale), frames[0], sound[0]);
    const int spawn_errno = errno;
    close(frames[0]);
    close(sound[0]);
    if (g_video.encoder < 0) {
        AbandonVideo();
        *error = spawn_errno == ENOENT
                     ? "no video encoder: the ffmpeg program is not installed"
                     : std::string("the video encoder would not start (") + strerror(spawn_errno) + ")";
        return false;
    }
    SetScreenSink(TakeFrame);
    SetMixSink(TakeSound);
    return true;
}

bool CloseVideo(std::string* error) {
    if (g_video.path.empty()) return *error = "no video is being written", false;
    const int status = EndEncoder();
    // The encoder can end with status 0 after a failed write (a full disk
    // met at the trailer): any message at all is a failure.
    const std::string why = EncoderComplaint();
    const bool encoded = !g_video.failed && WIFEXITED(status) && WEXITSTATUS(status) == 0 && why.empty();
    if (!encoded) {
        *error = "the video encoder failed" + (why.empty() ? std::string() : ": " + why);
        AbandonVideo();
        return false;
    }
    if (fsync(g_video.out_fd) != 0 || rename(g_video.temporary.c_str(), g_video.path.c_str()) != 0) {
        *error = std::string("cannot be written (") + strerror(errno) + ")";
        AbandonVideo();
        return false;
    }
    const size_t slash = g_video.path.rfind('/');
    const int dir = open(slash == std::string::npos ? "." : g_video.path.substr(0, slash).c_str(),
                         O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) fsync(dir), close(dir);
    Forget();
    return true;
}

void AbandonVideo() {
    if (g_video.encoder > 0) kill(g_video.encoder, SIGKILL);
    EndEncoder();
    if (!g_video.temporary.empty()) unlink(g_video.temporary.c_str());
    Forget();
}

int64_t VideoFrames() { return g_video.frames; }

bool VideoInterrupted() { return g_interrupted; }

}  // namespace media
