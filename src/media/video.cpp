// Videos of the headless screen and mix. The encoder is the separate ffmpeg
// program, started with an argument vector (no shell): raw 640 x 480 BGRA
// frames go down one pipe (its fd 3), raw float stereo down another (fd 4),
// and it writes the file through fd 5, the caller's temporary, which it
// reopens as /proc/self/fd/5 so that it can seek in it and still writes that
// very file. Its messages go to a memory file. Running it as a program of
// its own keeps its libraries out of ours.
//
// Drawing and encoding overlap: a presented screen is copied into a small
// ring of buffers and the game goes on drawing while a writer thread hands
// the ring to the encoder. Every wait here is bounded and looks at the stop
// flag (SIGINT, SIGTERM, SIGHUP), so an export always ends: an encoder that
// dies, stops reading or floods its messages is a failure said in words.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "media/media_sdl.h"

extern char** environ;

namespace media {

namespace {

using Clock = std::chrono::steady_clock;

// An encoder that takes no byte for this long has stalled; one that has not
// ended this long after its input closed will not.
constexpr auto kStallLimit = std::chrono::seconds(10);
constexpr auto kEndLimit = std::chrono::seconds(60);
// At the error level the encoder says nothing unless something is wrong;
// more than this is a flood, not a reason.
constexpr off_t kMessageLimit = 64 * 1024;
// Screens waiting for the writer: enough to ride out the encoder's uneven
// pace, few enough to stay small (1.2 MB each).
constexpr size_t kRingFrames = 6;

// Extension, container, then the encoder's settings for picture and sound at
// each quality (small, standard, high). Chosen by measuring the recorded
// full game on two cores: standard keeps every decoded frame above 35 dB
// PSNR against the game's screen of its step. VP9 keeps
// the colour of every pixel (4:4:4), since the game's one-pixel shots and
// lettering lose their colour to the 4:2:0 picture; H.264 stays 4:2:0,
// which every player takes, with a finer quantiser instead.
struct Format {
    const char* ext;
    const char* muxer;
    std::vector<const char*> picture;
    const char* pixels;
    // The -crf of each VideoQuality, then one finer: an enlarged video takes
    // the next finer, since the same quantiser over the larger picture lets
    // 3 % of the frames fall under 35 dB at 1280 x 960 (with the next: none,
    // the worst 44 dB).
    const char* quality[4];
    std::vector<const char*> sound;
    std::vector<const char*> container;
};

const std::vector<Format>& Formats() {
    // clang-format off
    static const std::vector<const char*> kVp9 = {
        "-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8", "-row-mt", "1", "-tile-columns", "2",
        "-threads", "2", "-b:v", "0", "-g", "320"};
    static const std::vector<const char*> kOpus = {"-c:a", "libopus", "-b:a", "128k"};
    static const std::vector<Format> formats = {
        {".webm", "webm", kVp9, "yuv444p", {"34", "24", "16", "10"}, kOpus, {}},
        {".mkv", "matroska", kVp9, "yuv444p", {"34", "24", "16", "10"}, kOpus, {}},
        {".mp4", "mp4", {"-c:v", "libx264", "-preset", "ultrafast", "-g", "320"}, "yuv420p", {"18", "9", "5", "3"},
         {"-c:a", "aac", "-b:a", "160k"}, {"-movflags", "+faststart"}},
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

std::atomic<bool> g_stop{false};
void OnStopSignal(int) { g_stop = true; }

// What waits between the game and the encoder, and the writer that empties it.
struct Ring {
    struct Item {
        int fd;
        std::vector<char> bytes;
    };
    std::mutex lock;
    std::condition_variable changed;
    std::deque<Item> items;
    std::vector<std::vector<char>> spare;
    size_t bytes = 0, cap = 0;
    bool closing = false;  // nothing more comes: the writer ends when empty
    std::string broken;    // why the encoder takes no more, once it does not
};

struct Video {
    pid_t encoder = -1;
    int frames_fd = -1, sound_fd = -1, out_fd = -1, log_fd = -1;
    std::string name;  // the target, for messages
    VideoSettings settings;
    int64_t screens = 0, taken = 0, samples = 0;
    bool failed = false;
    Ring ring;
    std::thread writer;
};
Video* g_video = nullptr;

void CloseFd(int* fd) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
}

off_t MessageBytes() {
    struct stat st;
    return g_video->log_fd >= 0 && fstat(g_video->log_fd, &st) == 0 ? st.st_size : 0;
}

// Writes all of `size` bytes; the reason when it cannot. The pipe never
// blocks: a full one is waited on a tenth of a second at a time, looking at
// the stop flag and at how long the encoder has taken nothing.
std::string WriteAll(int fd, const char* p, size_t size) {
    auto last = Clock::now();
    while (size > 0) {
        if (g_stop) return "stopped";
        const ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd w = {fd, POLLOUT, 0};
            if (poll(&w, 1, 100) == 0 && Clock::now() - last > kStallLimit)
                return "the video encoder stopped taking frames";
            continue;
        }
        if (n <= 0) return "the video encoder ended early";
        p += n;
        size -= size_t(n);
        last = Clock::now();
    }
    return "";
}

void Writer(Ring* ring) {
    for (;;) {
        std::unique_lock<std::mutex> hold(ring->lock);
        ring->changed.wait(hold, [&] { return !ring->items.empty() || ring->closing; });
        if (ring->items.empty()) return;
        Ring::Item item = std::move(ring->items.front());
        ring->items.pop_front();
        hold.unlock();
        const std::string why = WriteAll(item.fd, item.bytes.data(), item.bytes.size());
        hold.lock();
        ring->bytes -= item.bytes.size();
        ring->spare.push_back(std::move(item.bytes));
        if (!why.empty()) {
            ring->broken = why;
            ring->items.clear();
            ring->bytes = 0;
        }
        ring->changed.notify_all();
        if (!why.empty()) return;
    }
}

// Queues `size` bytes for `fd`, waiting while the ring is full; false when
// the encoder takes no more or a stop came.
bool Queue(int fd, const void* data, size_t size, size_t rows = 1, size_t pitch = 0) {
    Ring& ring = g_video->ring;
    std::unique_lock<std::mutex> hold(ring.lock);
    while (ring.broken.empty() && !g_stop && ring.bytes > 0 && ring.bytes + size * rows > ring.cap)
        ring.changed.wait_for(hold, std::chrono::milliseconds(100));
    if (!ring.broken.empty() || g_stop) return false;
    std::vector<char> bytes;
    if (!ring.spare.empty()) {
        bytes = std::move(ring.spare.back());
        ring.spare.pop_back();
    }
    hold.unlock();
    bytes.resize(size * rows);
    const char* from = static_cast<const char*>(data);
    for (size_t r = 0; r < rows; ++r) memcpy(bytes.data() + r * size, from + r * pitch, size);
    hold.lock();
    ring.bytes += bytes.size();
    ring.items.push_back({fd, std::move(bytes)});
    ring.changed.notify_all();
    return true;
}

void Fail() {
    if (g_video->failed) return;
    g_video->failed = true;
    SetScreenSink({});
    SetMixSink({});
    if (g_video->settings.on_failure) g_video->settings.on_failure();
}

bool InRange(int64_t screen) {
    const VideoSettings& s = g_video->settings;
    return screen >= s.first && (s.end < 0 || screen < s.end);
}

void TakeFrame(const uint32_t* argb, int pitch) {
    if (g_video->failed) return;
    const int64_t screen = g_video->screens++;
    if (InRange(screen)) {
        const bool whole = pitch == kScreenW * 4;
        const bool queued = whole ? Queue(g_video->frames_fd, argb, size_t(kScreenW) * kScreenH * 4)
                                  : Queue(g_video->frames_fd, argb, kScreenW * 4, kScreenH, size_t(pitch));
        if (!queued && !g_stop) return Fail();
        if (queued) g_video->taken++;
        if (MessageBytes() > kMessageLimit) return Fail();
    }
    if (g_video->settings.on_frame) g_video->settings.on_frame(g_video->screens);
}

// The sound of the screens taken: sample s plays at s / 44.1 ms, screen f
// from f * kFramePeriodMs, so the cut falls on the same instants whatever
// the blocks.
int64_t SampleOfScreen(int64_t screen) { return screen * kFramePeriodMs * kMixRate / 1000; }

void TakeSound(const float* lr, int frames) {
    const VideoSettings& s = g_video->settings;
    if (g_video->failed || s.silent) return;
    const int64_t at = g_video->samples, first = SampleOfScreen(s.first);
    const int64_t end = s.end < 0 ? INT64_MAX : SampleOfScreen(s.end);
    g_video->samples += frames;
    const int64_t from = std::max(at, first), to = std::min(at + frames, end);
    if (to <= from) return;
    if (!Queue(g_video->sound_fd, lr + 2 * (from - at), size_t(to - from) * 2 * sizeof(float)) && !g_stop) Fail();
}

// The encoder's command line. Its frames are numbered at 1000/kFramePeriodMs
// per second, exactly the game's step; the picture is enlarged pixel for pixel.
std::vector<std::string> EncoderArgs(const Format& f, const VideoSettings& s) {
    const std::string size = std::to_string(kScreenW) + "x" + std::to_string(kScreenH);
    // Raw inputs need no probing, and must not get it: while the encoder
    // probes one pipe it reads nothing from the other, and a probe that
    // waits for more sound than the pipe holds would wait for ever.
    // clang-format off
    std::vector<std::string> a = {
        "ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-nostats",
        "-probesize", "32", "-analyzeduration", "0", "-f", "rawvideo", "-pix_fmt", "bgra", "-s", size,
        "-framerate", "1000/" + std::to_string(kFramePeriodMs), "-thread_queue_size", "64", "-i", "pipe:3"};
    if (!s.silent)
        a.insert(a.end(), {"-probesize", "32", "-analyzeduration", "0", "-f", "f32le", "-ar", std::to_string(kMixRate),
                           "-ac", "2", "-thread_queue_size", "1024", "-i", "pipe:4"});
    // clang-format on
    if (s.scale > 1) {
        const std::string n = std::to_string(s.scale);
        a.insert(a.end(), {"-vf", "scale=iw*" + n + ":ih*" + n + ":flags=neighbor"});
    }
    a.insert(a.end(), {"-pix_fmt", f.pixels, "-colorspace", "smpte170m", "-color_primaries", "smpte170m", "-color_trc",
                       "smpte170m", "-color_range", "tv"});
    for (const char* c : f.picture) a.push_back(c);
    a.insert(a.end(), {"-crf", f.quality[int(s.quality) + (s.scale > 1 ? 1 : 0)]});
    if (s.silent) a.push_back("-an");
    for (const char* c : s.silent ? std::vector<const char*>{} : f.sound) a.push_back(c);
    for (const char* c : f.container) a.push_back(c);
    a.insert(a.end(), {"-f", f.muxer, "-y", "/proc/self/fd/5"});
    return a;
}

// A descriptor moved above the ones the encoder is given (0 to 5), so that
// setting those up never overwrites one still to be handed over.
int High(int fd) {
    if (fd < 0) return fd;
    const int h = fcntl(fd, F_DUPFD_CLOEXEC, 10);
    close(fd);
    return h;
}

// Starts the encoder with pipe read ends `frames_r`, `sound_r`; errno on failure.
pid_t StartEncoder(const std::vector<std::string>& args, int frames_r, int sound_r) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, g_video->log_fd, 1);
    posix_spawn_file_actions_adddup2(&fa, g_video->log_fd, 2);
    posix_spawn_file_actions_adddup2(&fa, frames_r, 3);
    posix_spawn_file_actions_adddup2(&fa, sound_r, 4);
    posix_spawn_file_actions_adddup2(&fa, g_video->out_fd, 5);
    // Its own process group: a Ctrl+C at the terminal is ours to act on.
    posix_spawnattr_t at;
    posix_spawnattr_init(&at);
    posix_spawnattr_setpgroup(&at, 0);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&at, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, sig);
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

// What the encoder said, its first line (the one nearest the cause) without
// the "[muxer @ 0x...]" tag, in the target's name: the file it wrote through
// is the player's file.
std::string EncoderComplaint() {
    std::string text;
    char buf[4096];
    ssize_t n;
    if (g_video->log_fd < 0 || lseek(g_video->log_fd, 0, SEEK_SET) < 0) return "";
    while (text.size() < size_t(kMessageLimit) && (n = read(g_video->log_fd, buf, sizeof buf)) > 0)
        text.append(buf, size_t(n));
    const size_t start = text.find_first_not_of("\r\n");
    if (start == std::string::npos) return "";
    text = text.substr(start, text.find_first_of("\r\n", start) - start);
    if (text[0] == '[' && text.find("] ") != std::string::npos) text.erase(0, text.find("] ") + 2);
    while (!text.empty() && (text.back() == ' ' || text.back() == '-')) text.pop_back();
    const std::string fd = "/proc/self/fd/5";
    for (size_t at = 0; (at = text.find(fd, at)) != std::string::npos; at += g_video->name.size())
        text.replace(at, fd.size(), g_video->name);
    return text;
}

// The writer told to end once the ring is empty, and gone.
void EndWriter() {
    if (!g_video->writer.joinable()) return;
    {
        std::lock_guard<std::mutex> hold(g_video->ring.lock);
        g_video->ring.closing = true;
    }
    g_video->ring.changed.notify_all();
    g_video->writer.join();
}

// Closes the pipes and waits for the encoder a bounded time (killing it on
// a stop or past the bound); its exit status, or -1 when it had to be killed.
int EndEncoder() {
    SetScreenSink({});
    SetMixSink({});
    EndWriter();
    CloseFd(&g_video->frames_fd);
    CloseFd(&g_video->sound_fd);
    int status = -1;
    // An encoder that took no more will make nothing of what it has.
    if (g_video->encoder > 0 && (g_video->failed || !g_video->ring.broken.empty())) kill(g_video->encoder, SIGKILL);
    const auto deadline = Clock::now() + kEndLimit;
    while (g_video->encoder > 0) {
        const pid_t got = waitpid(g_video->encoder, &status, WNOHANG);
        if (got == g_video->encoder || (got < 0 && errno != EINTR)) break;
        if (g_stop || Clock::now() > deadline || MessageBytes() > kMessageLimit) {
            kill(g_video->encoder, SIGKILL);
            while (waitpid(g_video->encoder, nullptr, 0) < 0 && errno == EINTR) {}
            status = -1;
            break;
        }
        usleep(10 * 1000);
    }
    g_video->encoder = -1;
    return status;
}

void Forget() {
    if (!g_video) return;
    CloseFd(&g_video->out_fd);
    CloseFd(&g_video->log_fd);
    delete g_video;
    g_video = nullptr;
}

}  // namespace

std::vector<std::string> VideoExtensions() {
    std::vector<std::string> out;
    for (const Format& f : Formats()) out.push_back(f.ext);
    return out;
}

bool KnownVideoType(const std::string& path, std::string* error) {
    if (FormatOf(path)) return true;
    *error = "unknown video type (the name must end in";
    for (const Format& f : Formats()) *error += std::string(" ") + f.ext;
    *error += ")";
    return false;
}

bool VideosPossible(std::string*) { return true; }

void WatchStopSignals() {
    signal(SIGPIPE, SIG_IGN);  // a gone encoder is a failed write, said in words
    struct sigaction sa = {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
}

bool VideoInterrupted() { return g_stop; }

bool OpenVideo(int out, const std::string& name, const VideoSettings& settings, std::string* error) {
    AbandonVideo();
    const Format* format = FormatOf(name);
    if (!format && !KnownVideoType(name, error)) return false;
    g_video = new Video;
    g_video->name = name;
    g_video->settings = settings;
    g_video->ring.cap = kRingFrames * kScreenW * kScreenH * 4;
    g_video->out_fd = High(fcntl(out, F_DUPFD_CLOEXEC, 0));
    g_video->log_fd = High(memfd_create("encoder-messages", MFD_CLOEXEC));
    int frames[2] = {-1, -1}, sound[2] = {-1, -1};
    if (g_video->out_fd < 0 || g_video->log_fd < 0 || pipe2(frames, O_CLOEXEC) != 0 || pipe2(sound, O_CLOEXEC) != 0) {
        *error = strerror(errno);
        for (int fd : {frames[0], frames[1], sound[0], sound[1]})
            if (fd >= 0) close(fd);
        return Forget(), false;
    }
    frames[0] = High(frames[0]), sound[0] = High(sound[0]);
    // Room for a frame, and for seconds of sound, when the system allows it.
    fcntl(frames[1], F_SETPIPE_SZ, 1 << 20);
    fcntl(sound[1], F_SETPIPE_SZ, 1 << 20);
    fcntl(frames[1], F_SETFL, O_NONBLOCK);
    fcntl(sound[1], F_SETFL, O_NONBLOCK);
    g_video->frames_fd = frames[1];
    g_video->sound_fd = sound[1];
    g_video->encoder = StartEncoder(EncoderArgs(*format, settings), frames[0], sound[0]);
    const int spawn_errno = errno;
    close(frames[0]);
    close(sound[0]);
    if (g_video->encoder < 0) {
        AbandonVideo();
        *error = spawn_errno == ENOENT
                     ? "no video encoder: the ffmpeg program is not installed"
                     : std::string("the video encoder would not start (") + strerror(spawn_errno) + ")";
        return false;
    }
    if (settings.silent) CloseFd(&g_video->sound_fd);
    g_video->writer = std::thread(Writer, &g_video->ring);
    SetScreenSink(TakeFrame);
    SetMixSink(TakeSound);
    return true;
}

bool CloseVideo(std::string* error) {
    if (!g_video) return *error = "no video is being written", false;
    const int status = EndEncoder();
    // The encoder can end with status 0 after a failed write (a full disk
    // met at the trailer): any message at all is a failure.
    const std::string why = EncoderComplaint();
    const std::string broken = g_video->ring.broken;
    const bool encoded = !g_video->failed && !g_stop && status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
                         why.empty() && g_video->taken > 0;
    if (!encoded) {
        if (g_stop)
            *error = "stopped";
        else if (!why.empty())
            *error = "the video encoder failed: " + why;
        else if (!broken.empty())
            *error = broken;
        else if (g_video->taken == 0)
            *error = "no frame to write (the range holds none)";
        else if (status < 0)
            *error = "the video encoder did not finish";
        else if (WIFSIGNALED(status))
            *error = "the video encoder was ended by signal " + std::to_string(WTERMSIG(status));
        else
            *error = "the video encoder failed (status " + std::to_string(WEXITSTATUS(status)) + ")";
        Forget();
        return false;
    }
    Forget();
    return true;
}

void AbandonVideo() {
    if (!g_video) return;
    if (g_video->encoder > 0) kill(g_video->encoder, SIGKILL);
    EndEncoder();
    Forget();
}

int64_t VideoFrames() { return g_video ? g_video->taken : 0; }

}  // namespace media
