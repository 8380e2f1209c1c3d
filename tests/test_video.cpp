// Replays written as videos by the real program (--replay FILE --video OUT),
// read back with ffprobe and ffmpeg: one frame per frame step, the length of
// the game, each frame the screenshot of its step, the mixer's sound; and
// every failure one line with nothing left behind.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>

#include "core/core.h"
#include "engine/engine.h"
#include "fixtures.h"
#include "headless_build.h"
#include "game/game.h"
#include "loudness.h"
#include "media/codec.h"
#include "media/media.h"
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
        if (e->d_name[0] == 'r') path = dir + "/sd/" + e->d_name;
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

// The sound the game's own mixer makes for the replay, caught by the sound
// sink as the headless program would hand it to the encoder.
soundgen::Audio MixerSound(const std::string& replay) {
    soundgen::Audio a;
    EXPECT_TRUE(fixtures::StartHeadlessOnBuild("video-mix", true));
    engine::LoadSystemAssets();  // the story turns its pages with the system sounds
    media::SetMixSink([&a](const float* lr, int frames) { a.lr.insert(a.lr.end(), lr, lr + 2 * frames); });
    records::LoadReplay(replay, records::ReplayEventsFromSize(records::FileSize(replay)));
    game::GameScene({});
    records::EndPlayback();
    media::SetMixSink({});
    media::End();
    return a;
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

TEST(Video, AShortGameReadsBackFrameForFrameAndSoundForSound) {
    if (!HaveEncoder()) GTEST_SKIP() << kNoEncoder;
    const std::string replay = ShortReplay();
    ASSERT_FALSE(replay.empty());
    const std::string dir = TempDir("video-read");
    const int steps[3] = {100, 300, 650};
    std::string summary;
    Args shots = {"--headless", "--replay", replay};
    for (int s : steps)
        shots = Join(shots, {"--shot", std::to_string(s) + ":" + dir + "/" + std::to_string(s) + ".png"});
    ASSERT_EQ(fixtures::Run(Game(shots), &summary), 0);
    const int frames = Frames(summary);
    ASSERT_GT(frames, 650);
    const double mixer = soundgen::Measure(MixerSound(replay)).integrated;
    for (const char* ext : {".webm", ".mp4"}) {
        SCOPED_TRACE(ext);
        const std::string video = dir + "/short" + ext;
        std::string out, err;
        ASSERT_EQ(fixtures::Run(Game({"--replay", replay, "--video", video}), &out, &err), 0) << err;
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
            std::string rgb;
            ASSERT_EQ(
                fixtures::Run({"ffmpeg", "-v", "error", "-i", video, "-vf", "select=eq(n\\," + std::to_string(s) + ")",
                               "-sws_flags", "bicubic+accurate_rnd+full_chroma_int", "-vsync", "0", "-frames:v", "1",
                               "-f", "rawvideo", "-pix_fmt", "rgb24", "-"},
                              &rgb),
                0);
            ASSERT_EQ(rgb.size(), size_t(640) * 480 * 3) << s;
            media::Pixels shot;
            ASSERT_TRUE(media::DecodeImage(ReadFile(dir + "/" + std::to_string(s) + ".png"), &shot));
            EXPECT_GT(Psnr(rgb, shot.rgba), 35.0) << "frame " << s;
        }
        EXPECT_NEAR(soundgen::Measure(DecodedSound(video)).integrated, mixer, 0.5);
    }
    fixtures::RemoveAll(dir);
}

TEST(Video, EnlargedPixelForPixel) {
    if (!HaveEncoder()) GTEST_SKIP() << kNoEncoder;
    const std::string dir = TempDir("video-scale");
    ASSERT_EQ(fixtures::Run(Game({"--headless", "--replay", ShortReplay(), "--shot", "300:" + dir + "/s.png"})), 0);
    const std::string video = dir + "/big.webm";
    ASSERT_EQ(fixtures::Run(Game({"--replay", ShortReplay(), "--video", video, "--video-scale", "2"})), 0);
    std::string probe;
    fixtures::Run({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "stream=width,height", "-of",
                   "csv=p=0", video},
                  &probe);
    EXPECT_EQ(probe, "1280,960\n");
    // Each 2 x 2 block is one game pixel: taking one of each gives the screen.
    std::string rgb;
    ASSERT_EQ(
        fixtures::Run({"ffmpeg", "-v", "error", "-i", video, "-vf", "select=eq(n\\,300),scale=640:480:flags=neighbor",
                       "-vsync", "0", "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"},
                      &rgb),
        0);
    media::Pixels shot;
    ASSERT_TRUE(media::DecodeImage(ReadFile(dir + "/s.png"), &shot));
    ASSERT_EQ(rgb.size(), size_t(640) * 480 * 3);
    EXPECT_GT(Psnr(rgb, shot.rgba), 35.0);
    fixtures::RemoveAll(dir);
}

// Each failure: status 1, one line naming the file and the cause, and the
// folder as it was (no video, no temporary).
TEST(Video, EachFailureIsOneLineAndLeavesNothing) {
    if (!HaveEncoder()) GTEST_SKIP() << kNoEncoder;
    const std::string dir = TempDir("video-fail");
    fixtures::MakeDirs(dir + "/out/taken.webm");
    fixtures::WriteFile(dir + "/damaged.qv", std::string(100, 'x'));
    std::string replay_err;
    fixtures::Run(Game({"--headless", "--replay", dir + "/damaged.qv"}), nullptr, &replay_err);
    struct Case {
        const char* what;
        std::string env, replay, video, says;
    };
    const Case cases[] = {
        {"unknown type", "", ShortReplay(), dir + "/out/game.avi", "unknown video type (the name must end in .webm"},
        {"a folder", "", ShortReplay(), dir + "/out/taken.webm", "taken.webm: is a folder"},
        {"no such folder", "", ShortReplay(), dir + "/out/none/game.webm", "cannot be written (No such file"},
        {"no encoder", "PATH=/nonexistent", ShortReplay(), dir + "/out/game.webm",
         "no video encoder: the ffmpeg program is not installed"},
        {"full disk", "LUN_TAVO_TEST_FULL_DISK=1", ShortReplay(), dir + "/out/game.mp4", "No space left on device"},
        {"full disk at the end", "LUN_TAVO_TEST_FULL_DISK=1", ShortReplay(), dir + "/out/game.webm",
         "No space left on device"},
        {"damaged replay", "", dir + "/damaged.qv", dir + "/out/game.webm", replay_err},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string out, err;
        fixtures::RunPlace place;
        if (!c.env.empty()) place.env = {c.env};
        EXPECT_EQ(fixtures::Run(Game({"--replay", c.replay, "--video", c.video}), &out, &err, place), 1);
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_EQ(Entries(dir + "/out"), std::vector<std::string>{"taken.webm"});
    }
    std::string err;
    EXPECT_EQ(fixtures::Run(Game({"--video", dir + "/out/x.webm"}), nullptr, &err), 2);
    EXPECT_NE(err.find("--video needs --replay FILE"), std::string::npos);
    EXPECT_EQ(fixtures::Run(Game({"--replay", "x", "--video", "y.webm", "--video-scale", "5"}), nullptr, &err), 2);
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

}  // namespace
