// Replays written as videos by the real program (--replay FILE --video OUT),
// read back with ffprobe and ffmpeg: one frame per frame step, the length of
// the game, each frame the screenshot of its step, the mixer's sound; and
// every failure one line with nothing left behind.
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <cstdlib>

#include "core/core.h"
#include "engine/engine.h"
#include "fixtures.h"
#include "headless_build.h"
#include "game/game.h"
#include "loudness.h"
#include "media/codec.h"
#include "media/media.h"
#include "menus/replay_video.h"
#include "records/records.h"

namespace {

using fixtures::ReadFile;

using fixtures::TempDir;

using fixtures::Join;
using Args = std::vector<std::string>;

// The game on the build's data, with these arguments.
Args Game(const Args& args) { return Join({LT_GAME_EXE, "--data", LT_BUILD_DIR}, args); }

bool HaveEncoder() {
    std::string where;
    return fixtures::Run({"sh", "-c", "command -v ffmpeg && command -v ffprobe"}, &where) == 0;
}
const char* const kNoEncoder = "ffmpeg is not installed (scripts/setup.sh installs it)";

// A short real game, recorded once through the title with scripted keys: the
// story skipped with Z, then no key until both lives are lost (708 frames).
const std::string& ShortReplay() {
    static std::string path;
    if (!path.empty()) return path;
    const std::string dir = TempDir("video-record");
    std::string input = "130 z\n131 -\n145 z\n146 -\n185 z\n186 -\n200 z\n201 -\n";
    for (int f = 230; f < 500; f += 12) input += std::to_string(f) + " z\n" + std::to_string(f + 1) + " -\n";
    fixtures::WriteFile(dir + "/input.txt", input);
    EXPECT_EQ(fixtures::Run(Game({"--headless", "--nodraw", "--save-dir", dir + "/sd", "--input", dir + "/input.txt",
                                  "--frames", "1200"})),
              0);
    DIR* d = opendir((dir + "/sd").c_str());
    while (dirent* e = d ? readdir(d) : nullptr)
        if (e->d_name[0] == 'r' && std::string(e->d_name).size() > 3 &&
            std::string(e->d_name).substr(std::string(e->d_name).size() - 3) == ".qv")
            path = dir + "/sd/" + e->d_name;
    if (d) closedir(d);
    return path;
}

int Frames(const std::string& summary) {
    const size_t at = summary.find("frames=");
    return at == std::string::npos ? -1 : atoi(summary.c_str() + at + 7);
}

std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    while (dirent* e = d ? readdir(d) : nullptr)
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    if (d) closedir(d);
    return names;
}

// PSNR over R, G and B of two 640 x 480 pictures, RGB bytes against RGBA.
double Psnr(const std::string& rgb, const std::vector<uint8_t>& rgba) {
    double sum = 0;
    for (size_t i = 0; i < size_t(640) * 480; ++i)
        for (int c = 0; c < 3; ++c) {
            const double d = double(uint8_t(rgb[i * 3 + c])) - double(rgba[i * 4 + c]);
            sum += d * d;
        }
    const double mse = sum / (640.0 * 480 * 3);
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// The replay played in this process as the headless program plays it: the
// sound its mixer makes, caught by the sound sink as the program hands it to
// the encoder, and the screens of some steps as the screen sink gets them
// (RGBA bytes), with neither the replay banner nor the frame-rate plate.
struct InProcess {
    soundgen::Audio sound;
    std::map<int, std::vector<uint8_t>> screens;
};
InProcess PlayInProcess(const std::string& replay, const std::vector<int>& steps) {
    InProcess run;
    EXPECT_TRUE(fixtures::StartHeadlessOnBuild("video-mix", true));
    media::SetDrawingDisabled(false);
    engine::LoadSystemAssets();  // the story turns its pages with the system sounds
    media::SetMixSink(
        [&](const float* lr, int frames) { run.sound.lr.insert(run.sound.lr.end(), lr, lr + 2 * frames); });
    int step = 0;
    media::SetScreenSink([&](const uint32_t* argb, int pitch) {
        if (std::count(steps.begin(), steps.end(), step)) {
            std::vector<uint8_t>& rgba = run.screens[step];
            for (int y = 0; y < 480; ++y)
                for (int x = 0; x < 640; ++x) {
                    const uint32_t p = argb[y * (pitch / 4) + x];
                    rgba.insert(rgba.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), 255});
                }
        }
        step++;
    });
    records::LoadReplay(replay, records::ReplayEventsFromSize(records::FileSize(replay)));
    game::GameScene({});
    records::EndPlayback();
    media::SetMixSink({});
    media::SetScreenSink({});
    media::End();
    return run;
}

// Frame `n` of a video, as RGB bytes at 640 x 480 (a larger one taken a
// pixel from each block).
std::string DecodedFrame(const std::string& video, int n) {
    std::string rgb;
    EXPECT_EQ(fixtures::Run({"ffmpeg", "-v", "error", "-i", video, "-vf",
                             "select=eq(n\\," + std::to_string(n) + "),scale=640:480:flags=neighbor", "-sws_flags",
                             "bicubic+accurate_rnd+full_chroma_int", "-vsync", "0", "-frames:v", "1", "-f", "rawvideo",
                             "-pix_fmt", "rgb24", "-"},
                            &rgb),
              0);
    EXPECT_EQ(rgb.size(), size_t(640) * 480 * 3) << n;
    return rgb;
}

std::string Probe(const std::string& video, const std::string& entries) {
    std::string probe;
    fixtures::Run({"ffprobe", "-v", "error", "-count_frames", "-show_entries", entries, "-of", "default=nw=1", video},
                  &probe);
    return probe;
}

soundgen::Audio DecodedSound(const std::string& video) {
    std::string pcm;
    EXPECT_EQ(fixtures::Run(
                  {"ffmpeg", "-v", "error", "-i", video, "-vn", "-f", "f32le", "-ar", "44100", "-ac", "2", "-"}, &pcm),
              0);
    soundgen::Audio a;
    a.lr.resize(pcm.size() / sizeof(float));
    memcpy(a.lr.data(), pcm.data(), a.lr.size() * sizeof(float));
    return a;
}

// The default video leaves the banner and the plate out, so its frames are
// the in-process screens; with --video-overlays they are the --shot screens.
TEST(Video, AShortGameReadsBackFrameForFrameAndSoundForSound) {
    if (!HaveEncoder()) GTEST_SKIP() << kNoEncoder;
    const std::string replay = ShortReplay();
    ASSERT_FALSE(replay.empty());
    const std::string dir = TempDir("video-read");
    const std::vector<int> steps = {100, 300, 650};
    std::string summary;
    Args shots = {"--headless", "--replay", replay};
    for (int s : steps)
        shots = Join(shots, {"--shot", std::to_string(s) + ":" + dir + "/" + std::to_string(s) + ".png"});
    ASSERT_EQ(fixtures::Run(Game(shots), &summary), 0);
    const int frames = Frames(summary);
    ASSERT_GT(frames, 650);
    const InProcess run = PlayInProcess(replay, steps);
    const double mixer = soundgen::Measure(run.sound).integrated;
    for (const char* ext : {".webm", ".mp4"}) {
        SCOPED_TRACE(ext);
        const bool overlays = std::string(ext) == ".mp4";
        const std::string video = dir + "/short" + ext;
        std::string out, err;
        Args args = {"--replay", replay, "--video", video};
        if (overlays) args.push_back("--video-overlays");
        ASSERT_EQ(fixtures::Run(Game(args), &out, &err), 0) << err;
        EXPECT_EQ(err, "") << "no progress when stderr is not a terminal";
        // The replay's own line, then the closing line naming the file.
        EXPECT_EQ(out.substr(0, summary.size()), summary);
        EXPECT_NE(out.find("\n\"" + video + "\": 0:22 long, "), std::string::npos) << out;
        std::string probe, probe_err;
        ASSERT_EQ(fixtures::Run({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                                 "stream=nb_read_frames,width,height:format=duration", "-of", "default=nw=1", video},
                                &probe, &probe_err),
                  0);
        EXPECT_EQ(probe_err, "") << "the file plays without a complaint";
        EXPECT_NE(probe.find("width=640\nheight=480\nnb_read_frames=" + std::to_string(frames) + "\n"),
                  std::string::npos)
            << probe;
        const double duration = atof(probe.substr(probe.find("duration=") + 9).c_str());
        EXPECT_NEAR(duration, frames * 0.031, 0.031);
        std::string decode_err;
        EXPECT_EQ(fixtures::Run({"ffmpeg", "-v", "error", "-i", video, "-f", "null", "-"}, nullptr, &decode_err), 0);
        EXPECT_EQ(decode_err, "") << "decoding it whole finds no error";
        for (int s : steps) {
            media::Pixels shot;
            ASSERT_TRUE(media::DecodeImage(ReadFile(dir + "/" + std::to_string(s) + ".png"), &shot));
            const std::vector<uint8_t>& screen = overlays ? shot.rgba : run.screens.at(s);
            EXPECT_GT(Psnr(DecodedFrame(video, s), screen), 35.0) << "frame " << s;
        }
        EXPECT_NEAR(soundgen::Measure(DecodedSound(video)).integrated, mixer, 0.5);
    }
    // A part of the game without sound: frames 300 to 650 of the replay.
    const std::string part = dir + "/part.webm";
    ASSERT_EQ(fixtures::Run(Game(
                  {"--replay", replay, "--video", part, "--video-from", "300", "--video-to", "651", "--video-silent"})),
              0);
    EXPECT_EQ(Probe(part, "stream=codec_type,nb_read_frames"), "codec_type=video\nnb_read_frames=351\n");
    EXPECT_GT(Psnr(DecodedFrame(part, 0), run.screens.at(300)), 35.0);
    EXPECT_GT(Psnr(DecodedFrame(part, 350), run.screens.at(650)), 35.0);
    fixtures::RemoveAll(dir);
}

TEST(Video, EnlargedPixelForPixel) {
    if (!HaveEncoder()) GTEST_SKIP() << kNoEncoder;
    const std::string dir = TempDir("video-scale");
    ASSERT_EQ(fixtures::Run(Game({"--headless", "--replay", ShortReplay(), "--shot", "300:" + dir + "/s.png"})), 0);
    const std::string video = dir + "/big.webm";
    ASSERT_EQ(
        fixtures::Run(Game({"--replay", ShortReplay(), "--video", video, "--video-scale", "2", "--video-overlays"})),
        0);
    EXPECT_EQ(Probe(video, "stream=width,height"), "width=1280\nheight=960\n");
    // Each 2 x 2 block is one game pixel: taking one of each gives the screen.
    media::Pixels shot;
    ASSERT_TRUE(media::DecodeImage(ReadFile(dir + "/s.png"), &shot));
    EXPECT_GT(Psnr(DecodedFrame(video, 300), shot.rgba), 35.0);
    fixtures::RemoveAll(dir);
}

// A fake encoder: a shell script named ffmpeg in a folder of its own, put
// first on the PATH. Its fds 3 and 4 are the frames and the sound, 5 the file.
std::string FakeEncoder(const std::string& dir, const std::string& body) {
    fixtures::MakeDirs(dir);
    fixtures::WriteFile(dir + "/ffmpeg", "#!/bin/sh\n" + body + "\n");
    chmod((dir + "/ffmpeg").c_str(), 0755);
    return "PATH=" + dir + ":" + getenv("PATH");
}

// A program's full path, found before a case takes the PATH away.
std::string Where(const std::string& program) {
    std::string path;
    fixtures::Run({"sh", "-c", "command -v " + program}, &path);
    return path.substr(0, path.find('\n'));
}

// Runs the export (with `env` added to its environment) under a shell that
// can signal it once its temporary exists, and kills it outright after a
// minute: an export that hangs fails here with status 137 instead of
// holding the suite.
int RunExport(const std::string& watch, const std::string& signal, const Args& args, std::string* err,
              const std::vector<std::string>& env, const std::string& limit = "") {
    const char* script =
        "dir=$1; sig=$2; lim=$3; shift 3; [ -n \"$lim\" ] && ulimit -f \"$lim\"; trap '' XFSZ; "
        "\"$@\" & pid=$!; "
        "if [ -n \"$sig\" ]; then n=0; while ! ls -a \"$dir\" | grep -q 'tmp$' && [ $n -lt 600 ]; do "
        "sleep 0.05; n=$((n+1)); done; sleep 0.5; pkill -\"$sig\" -P $pid; fi; wait $pid";
    static const std::string timeout = Where("timeout"), env_program = Where("env");
    return fixtures::Run(
        Join(Join({"sh", "-c", script, "sh", watch, signal, limit, timeout, "-s", "KILL", "60", env_program}, env),
             Game(args)),
        nullptr, err);
}

// Every way an export can end without a video: status 1, one line naming
// the file and the cause, the folder as it was (no video, no temporary),
// and no wait without an end.
TEST(Video, EachEndingWithoutAVideoIsOneLineAndLeavesNothing) {
    if (!HaveEncoder()) GTEST_SKIP() << kNoEncoder;
    const std::string dir = TempDir("video-fail");
    const std::string out = dir + "/out", fd5 = dir + "/proc/self/fd/5";
    fixtures::MakeDirs(out + "/taken.webm");
    fixtures::MakeDirs(fd5);
    fixtures::WriteFile(out + "/kept.webm", "the player's own file");
    fixtures::WriteFile(dir + "/damaged.qv", std::string(100, 'x'));
    ASSERT_EQ(mkfifo((out + "/pipe.webm").c_str(), 0644), 0);
    ASSERT_EQ(symlink((dir + "/nowhere.webm").c_str(), (out + "/dangling.webm").c_str()), 0);
    ASSERT_EQ(symlink((out + "/kept.webm").c_str(), (out + "/link.webm").c_str()), 0);
    std::string replay_err;
    fixtures::Run(Game({"--headless", "--replay", dir + "/damaged.qv"}), nullptr, &replay_err);
    const std::string dead = FakeEncoder(dir + "/dead", "echo 'Unknown encoder libvpx-vp9' >&2; exit 1");
    const std::string quits = FakeEncoder(dir + "/quits", "head -c 3000000 <&3 >/dev/null; exit 1");
    const std::string stalls = FakeEncoder(dir + "/stalls", "exec sleep 600");
    const std::string chatty =
        FakeEncoder(dir + "/chatty", "cat <&3 >/dev/null & cat <&4 >/dev/null & while :; do echo chatter; done >&2");
    const std::string names_fd5 = FakeEncoder(
        dir + "/fd5", "cat <&3 >/dev/null & cat <&4 >/dev/null; wait; echo '/proc/self/fd/5: Invalid data' >&2");
    const std::string empty = FakeEncoder(dir + "/empty", "cat <&3 >/dev/null & cat <&4 >/dev/null; wait");
    struct Case {
        const char* what;
        std::vector<std::string> env;
        std::string video, says;
        Args more = {};
        std::string signal = "", file_limit = "", replay = "";
    };
    const std::string game = out + "/game.webm";
    const Case cases[] = {
        {"unknown type", {}, out + "/game.avi", "unknown video type (the name must end in .webm"},
        {"a folder", {}, out + "/taken.webm", "taken.webm: is a folder", {"--overwrite"}},
        {"no such folder", {}, out + "/none/game.webm", "cannot be written (No such file"},
        {"a file there", {}, out + "/kept.webm", "already exists (--overwrite replaces it)"},
        {"a FIFO there", {}, out + "/pipe.webm", "not a regular file", {"--overwrite"}},
        {"a dangling link there", {}, out + "/dangling.webm", "is a link", {"--overwrite"}},
        {"a link to a file there", {}, out + "/link.webm", "is a link", {"--overwrite"}},
        {"no encoder", {"PATH=/nonexistent"}, game, "no video encoder: the ffmpeg program is not installed"},
        {"a dead encoder", {dead}, game, "the video encoder failed: Unknown encoder libvpx-vp9"},
        {"an encoder that quits midway", {quits}, game, "the video encoder ended early"},
        {"a stalled encoder", {stalls}, game, "the video encoder stopped taking frames"},
        {"a stalled encoder and SIGTERM", {stalls}, game, "stopped; nothing written", {}, "TERM"},
        {"a chatty encoder", {chatty}, game, "the video encoder failed: chatter"},
        {"a message naming the encoder's fd",
         {names_fd5},
         fd5 + "/game.webm",
         "the video encoder failed: " + fd5 + "/game.webm: Invalid data"},
        {"an encoder that writes nothing", {empty}, game, "the video encoder wrote nothing"},
        {"a file size limit", {}, out + "/game.mp4", "File too large", {}, "", "2000"},
        {"SIGHUP", {}, game, "stopped; nothing written", {}, "HUP"},
        {"SIGINT", {}, game, "stopped; nothing written", {}, "INT"},
        {"a range that holds no frame", {}, game, "no frame to write", {"--video-from", "100000"}},
        {"damaged replay", {}, game, replay_err, {}, "", "", dir + "/damaged.qv"},
    };
    const std::vector<std::string> before = Entries(out);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string err;
        const std::string watch = c.video.substr(0, c.video.rfind('/'));
        const Args args = Join({"--replay", c.replay.empty() ? ShortReplay() : c.replay, "--video", c.video}, c.more);
        EXPECT_EQ(RunExport(watch, c.signal, args, &err, c.env, c.file_limit), 1) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_EQ(Entries(out), before);
        EXPECT_EQ(Entries(fd5), std::vector<std::string>{});
    }
    EXPECT_EQ(ReadFile(out + "/kept.webm"), "the player's own file");
    EXPECT_NE(access((dir + "/nowhere.webm").c_str(), F_OK), 0);
    std::string err;
    EXPECT_EQ(fixtures::Run(Game({"--video", out + "/x.webm"}), nullptr, &err), 2);
    EXPECT_NE(err.find("--video needs --replay FILE"), std::string::npos);
    for (const Args& bad : {Args{"--video-scale", "5"}, Args{"--video-quality", "best"}, Args{"--video-to", "-1"},
                            Args{"--video-from", "50", "--video-to", "50"}}) {
        EXPECT_EQ(fixtures::Run(Game(Join({"--replay", "x", "--video", "y.webm"}, bad)), nullptr, &err), 2) << bad[0];
    }
    EXPECT_EQ(fixtures::Run(Game({"--replay", "x", "--overwrite"}), nullptr, &err), 2);
    EXPECT_NE(err.find("need --video FILE"), std::string::npos) << err;
    fixtures::RemoveAll(dir);
}

// --overwrite replaces a regular file, and the export reads no records: a
// damaged score table in the save folder does not stop it.
TEST(Video, OverwriteReplacesAFileAndNoTableIsRead) {
    if (!HaveEncoder()) GTEST_SKIP() << kNoEncoder;
    const std::string dir = TempDir("video-over");
    fixtures::WriteFile(dir + "/v.webm", "old");
    fixtures::MakeDirs(dir + "/sd");
    fixtures::WriteFile(dir + "/sd/sd.qv", "xx");
    std::string err;
    ASSERT_EQ(fixtures::Run(Game({"--save-dir", dir + "/sd", "--replay", ShortReplay(), "--video", dir + "/v.webm",
                                  "--overwrite", "--video-to", "40"}),
                            nullptr, &err),
              0)
        << err;
    EXPECT_GT(ReadFile(dir + "/v.webm").size(), size_t(1000));
    EXPECT_EQ(ReadFile(dir + "/sd/sd.qv"), "xx");
    EXPECT_EQ(Entries(dir + "/sd"), std::vector<std::string>{"sd.qv"});
    fixtures::RemoveAll(dir);
}

// A killed export leaves its temporary; the next start removes it wherever
// the export wrote (the save folder's videos/ or a folder of the command
// line's), and keeps a live export's and anything not ours.
TEST(Video, AKilledExportsTemporaryGoesAtTheNextStart) {
    if (!HaveEncoder()) GTEST_SKIP() << kNoEncoder;
    const std::string dir = TempDir("video-kill");
    const std::string videos = dir + "/sd/videos", out = dir + "/out";
    fixtures::MakeDirs(videos);
    fixtures::MakeDirs(out);
    // One data folder for the killed exports and the next start.
    const std::string data = "XDG_DATA_HOME=" + dir + "/data";
    std::string err;
    for (const std::string& folder : {videos, out}) {
        EXPECT_NE(RunExport(folder, "KILL", {"--replay", ShortReplay(), "--video", folder + "/k.webm"}, &err, {data}),
                  0);
        const std::vector<std::string> left = Entries(folder);
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left[0].substr(0, 8), ".k.webm.");
    }
    const std::string live = ".l.webm." + std::to_string(getpid()) + "-0.tmp";
    for (const std::string& folder : {videos, out}) {
        fixtures::WriteFile(folder + "/" + live, "");
        fixtures::WriteFile(folder + "/notes.tmp", "");
    }
    fixtures::RunPlace place;
    place.env = {data};
    ASSERT_EQ(fixtures::Run(Game({"--headless", "--save-dir", dir + "/sd", "--frames", "2"}), nullptr, nullptr, place),
              0);
    for (const std::string& folder : {videos, out}) {
        std::vector<std::string> left = Entries(folder);
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{live, "notes.tmp"})) << folder;
    }
    EXPECT_EQ(Entries(dir + "/data/lun-tavo/exports"), std::vector<std::string>{}) << "the notes go too";
    fixtures::RemoveAll(dir);
}

// The reason the replays screen shows for a missing encoder says how to mend it.
TEST(Video, TheScreenSaysToInstallTheEncoderWhenItIsMissing) {
    std::string err;
    fixtures::RunPlace place;
    place.env = {"PATH=/nonexistent"};
    const std::string dir = TempDir("video-mend");
    EXPECT_EQ(fixtures::Run(Game({"--replay", ShortReplay(), "--video", dir + "/v.webm"}), nullptr, &err, place), 1);
    EXPECT_NE(menus::VideoMend(err).find("Install ffmpeg"), std::string::npos) << err;
    EXPECT_EQ(menus::VideoMend("some other cause"), "");
    fixtures::RemoveAll(dir);
}

// On a terminal the export shows its progress; a stop (SIGINT) leaves nothing.
TEST(Video, ProgressOnATerminalAndAStopLeavesNothing) {
    if (!HaveEncoder()) GTEST_SKIP() << kNoEncoder;
    if (fixtures::Run({"sh", "-c", "command -v script"}) != 0)
        GTEST_SKIP() << "no script(1) to give the program a terminal";
    const std::string dir = TempDir("video-tty");
    std::string out;
    // script(1) takes one command line: the paths reach it as the shell's
    // arguments, quoted by the shell itself.
    ASSERT_EQ(fixtures::Run(Join({"bash", "-c", "script -qec \"$(printf '%q ' \"$@\")\" /dev/null", "sh"},
                                 Game({"--replay", ShortReplay(), "--video", dir + "/t.webm"})),
                            &out),
              0);
    EXPECT_NE(out.find("% "), std::string::npos) << out;
    EXPECT_NE(out.find(" of "), std::string::npos) << out;
    EXPECT_NE(out.find("x real time"), std::string::npos) << out;
    EXPECT_NE(out.find(" left"), std::string::npos) << out;
    // It reaches 100 % and is cleared before the replay's own line.
    EXPECT_NE(out.find("100%  frame "), std::string::npos) << out;
    const size_t summary = out.find("frames=");
    ASSERT_NE(summary, std::string::npos) << out;
    EXPECT_EQ(out.rfind("\r\033[K", summary) + 4, summary) << out;
    // Stopped a moment after its first frames: the temporary goes with it.
    std::string err;
    const char* stop =
        "dir=$1; shift; \"$@\" & pid=$!; "
        "while ! ls -a \"$dir\" | grep -q '^\\.s.webm'; do sleep 0.05; done; sleep 0.5; kill -INT $pid; wait $pid";
    EXPECT_EQ(fixtures::Run(
                  Join({"sh", "-c", stop, "sh", dir}, Game({"--replay", ShortReplay(), "--video", dir + "/s.webm"})),
                  nullptr, &err),
              1);
    EXPECT_NE(err.find("stopped; nothing written"), std::string::npos) << err;
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"t.webm"});
    fixtures::RemoveAll(dir);
}

// What the replays screen reads from its copy: progress lines up to the
// total, then "saved", or "failed" with the reason.
TEST(Video, ProgressLinesEndAtTheTotalThenSayHowItEnded) {
    if (!HaveEncoder()) GTEST_SKIP() << kNoEncoder;
    const std::string dir = TempDir("video-lines");
    std::string out;
    ASSERT_EQ(
        fixtures::Run(Game({"--replay", ShortReplay(), "--video", dir + "/p.webm", "--progress", "--video-to", "100"}),
                      &out),
        0)
        << out;
    EXPECT_NE(out.find("progress 100 100\nsaved\n"), std::string::npos) << out;
    fixtures::RunPlace place;
    place.env = {"PATH=/nonexistent"};
    EXPECT_EQ(fixtures::Run(Game({"--replay", ShortReplay(), "--video", dir + "/q.webm", "--progress"}), &out, nullptr,
                            place),
              1);
    EXPECT_EQ(out, "failed no video encoder: the ffmpeg program is not installed\n");
    fixtures::RemoveAll(dir);
}

// The replays screen's choices are options the program takes: the part,
// the size and the sound come out as chosen.
TEST(Video, TheScreensChoicesAreTheCommandLinesOptions) {
    if (!HaveEncoder()) GTEST_SKIP() << kNoEncoder;
    const std::string dir = TempDir("video-choices");
    menus::VideoChoices c;
    c.type = 1;
    c.scale = 2;
    c.quality = 0;
    c.sound = false;
    c.from_seconds = 5;
    c.to_seconds = 10;
    const std::string video = dir + "/v" + menus::VideoType(c);
    std::string err;
    ASSERT_EQ(
        fixtures::Run(Game(Join({"--replay", ShortReplay(), "--video", video}, menus::VideoOptions(c))), nullptr, &err),
        0)
        << err;
    // 5 s is frame 161, 10 s frame 322.
    EXPECT_EQ(Probe(video, "stream=codec_name,codec_type,width,height,nb_read_frames"),
              "codec_name=h264\ncodec_type=video\nwidth=1280\nheight=960\nnb_read_frames=161\n");
    fixtures::RemoveAll(dir);
}

// A copy of this test program that ignores SIGTERM and sleeps: what a copy
// stuck past its stop request looks like to the window.
const bool kStubbornCopy = [] {
    const char* pid_file = getenv("LT_STUBBORN_COPY");
    if (!pid_file) return false;
    signal(SIGTERM, SIG_IGN);
    fixtures::WriteFile(pid_file, std::to_string(getpid()));
    sleep(60);
    _exit(0);
}();

// X on the replays screen stops the export's copy without waiting for it;
// one that does not end is killed a few seconds later and reaped.
TEST(Video, StoppingACopyNeverWaitsForIt) {
    const std::string dir = TempDir("video-stubborn");
    const std::string pid_file = dir + "/pid";
    setenv("LT_STUBBORN_COPY", pid_file.c_str(), 1);
    const int copy = media::StartCopy({});
    unsetenv("LT_STUBBORN_COPY");
    ASSERT_NE(copy, media::kNone);
    const auto start = std::chrono::steady_clock::now();
    auto waited = [&] { return std::chrono::steady_clock::now() - start; };
    while (ReadFile(pid_file).empty() && waited() < std::chrono::seconds(20)) usleep(20 * 1000);
    const pid_t pid = atoi(ReadFile(pid_file).c_str());
    ASSERT_GT(pid, 0);
    const auto asked = std::chrono::steady_clock::now();
    media::StopCopy(copy);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(1)) << "StopCopy waited for the copy";
    EXPECT_EQ(kill(pid, 0), 0) << "the copy ignores SIGTERM, so it is still there";
    while (kill(pid, 0) == 0 && waited() < std::chrono::seconds(30)) {
        media::TidyCopies();
        usleep(50 * 1000);
    }
    EXPECT_NE(kill(pid, 0), 0) << "the stubborn copy was never killed and reaped";
    fixtures::RemoveAll(dir);
}

}  // namespace
