/*
 * Gives the tests pictures, sound, files, colour measurements, throwaway folders and a way to run
 * a program and capture what it did. File writers make the missing folders first. TempDir notes
 * each folder in a shared list that is emptied from disk when the process exits, unless
 * KeepTempDir takes one off. Run builds on these: it makes a temporary folder, puts the child's
 * output and a private set of home folders in it, waits for the child, reads the output back and
 * removes the folder.
 */
#include "fixtures.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "audio.h"
#include "media/codec.h"

namespace fixtures {

Picture::Picture(int w_, int h_, uint32_t rgb) : w(w_), h(h_), rgba(size_t(w_) * size_t(h_) * 4) {
    Fill(0, 0, w, h, rgb);
}

// Overwrites pixels, alpha included, with no blending. Only the right and bottom edges are
// clipped, so x0 and y0 must not be negative.
void Picture::Fill(int x0, int y0, int fw, int fh, uint32_t rgb, uint8_t alpha) {
    for (int y = y0; y < y0 + fh && y < h; ++y)
        for (int x = x0; x < x0 + fw && x < w; ++x) {
            uint8_t* p = rgba.data() + (size_t(y) * size_t(w) + size_t(x)) * 4;
            p[0] = uint8_t(rgb >> 16);
            p[1] = uint8_t(rgb >> 8);
            p[2] = uint8_t(rgb);
            p[3] = alpha;
        }
}

void WritePicture(const std::string& path, const Picture& p) {
    media::Pixels px;
    px.w = p.w;
    px.h = p.h;
    px.rgba = p.rgba;
    MakeDirs(path.substr(0, path.rfind('/')));
    if (!media::WritePng(path, px)) abort();
}

// The same sine goes into each channel, interleaved: half a second at 44100 Hz in stereo is 22050
// frames and 44100 floats.
std::string SineOgg(double freq, double seconds, double amplitude, int rate, int channels, int serial) {
    size_t n = size_t(seconds * rate);
    std::vector<float> samples(n * size_t(channels));
    for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c)
            samples[i * size_t(channels) + size_t(c)] = float(amplitude * std::sin(2 * M_PI * freq * double(i) / rate));
    return soundgen::EncodeOgg(samples, channels, rate, 0.5f, serial);
}

// Makes each prefix that ends before a slash, then the whole path: "/a/b" makes "/a" and "/a/b".
// Starting at 1 skips the empty prefix of an absolute path. The result of mkdir is ignored, so
// folders that already exist do no harm.
void MakeDirs(const std::string& path) {
    for (size_t p = 1; p <= path.size(); ++p)
        if (p == path.size() || path[p] == '/') mkdir(path.substr(0, p).c_str(), 0755);
}

void WriteFile(const std::string& path, const std::string& bytes) {
    if (path.rfind('/') != std::string::npos) MakeDirs(path.substr(0, path.rfind('/')));
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string, just as an empty file does.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

double Luminance(const uint8_t* p) {
    static const std::vector<double> lin = [] {
        std::vector<double> t(256);
        for (int v = 0; v < 256; ++v) {
            const double c = v / 255.0;
            // Undoes the sRGB curve. Channel values 0 to 10 take the straight part (10 / 255 is
            // about 0.0392), and 11 upward take the power.
            t[size_t(v)] = c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return t;
    }();
    return 0.2126 * lin[p[0]] + 0.7152 * lin[p[1]] + 0.0722 * lin[p[2]];
}

// The order of the arguments does not matter. White on black gives 1.05 / 0.05 = 21, and equal
// luminances give 1.
double Contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// Sorts the pixels of rows y0 up to but not including y1 into lettering and its close
// surroundings. Both inputs must hold 640 by 480 values, row by row. Results are appended, so the
// caller's vectors are not cleared first.
void LetteringSamples(const std::vector<double>& mask, const std::vector<double>& shown, int y0, int y1,
                      std::vector<double>* letters, std::vector<double>* around) {
    for (int y = std::max(y0, 0); y < std::min(y1, 480); ++y)
        for (int x = 0; x < 640; ++x) {
            const size_t i = size_t(y) * 640 + size_t(x);
            if (mask[i] >= 0.5) {
                letters->push_back(shown[i]);
                continue;
            }
            if (mask[i] >= 0.1) continue;  // the letters' soft edge: neither
            bool near = false;
            for (int dy = -3; dy <= 3 && !near; ++dy)
                for (int dx = -3; dx <= 3 && !near; ++dx) {
                    // Neighbours are checked against the whole screen, not against y0 and y1, so a
                    // letter just outside the rows still marks the background beside it.
                    const int xx = x + dx, yy = y + dy;
                    near = xx >= 0 && xx < 640 && yy >= 0 && yy < 480 && mask[size_t(yy) * 640 + size_t(xx)] >= 0.5;
                }
            if (near) around->push_back(shown[i]);
        }
}

namespace {

// Every temporary folder a test made, removed when the program ends.
std::vector<std::string>& Made() {
    static std::vector<std::string> made;
    // Only by the process that made them: a death test's child that exits
    // must not take its parent's folders.
    static const pid_t owner = getpid();
    // Registered after the vector is constructed, so at exit this handler runs before the vector
    // is destroyed and can still read it.
    static const bool registered = atexit([] {
                                       if (getpid() == owner)
                                           for (const std::string& d : Made()) RemoveAll(d);
                                   }) == 0;
    (void)registered;
    return made;
}

}  // namespace

std::string TempDir(const std::string& tag) {
    std::string base = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/lt-" + tag + "-XXXXXX";
    std::vector<char> buf(base.begin(), base.end());
    // mkdtemp writes the chosen name over the X's, so it needs a writable, null-terminated buffer.
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) abort();
    Made().push_back(buf.data());
    return buf.data();
}

// The string must equal what TempDir returned; one that is not in the list changes nothing.
void KeepTempDir(const std::string& dir) {
    std::vector<std::string>& made = Made();
    made.erase(std::remove(made.begin(), made.end(), dir), made.end());
}

void RemoveAll(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::remove_all(path, ec);
    if (!ec) return;
    // A folder a test made read-only: writable again, then removed.
    for (auto it = fs::recursive_directory_iterator(path, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    // The walk covers only what lies beneath the path, so the top folder needs its own step. Links
    // are passed over there because changing permissions through one would alter its target.
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path, ec);
}

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

OwnFolders::OwnFolders(const std::string& root_)
    : root(root_),
      home(root_ + "/home"),
      config(root_ + "/config"),
      data(root_ + "/data"),
      runtime(root_ + "/runtime"),
      cache(root_ + "/cache") {
    for (const std::string* d : {&home, &config, &data, &runtime, &cache}) MakeDirs(*d);
    chmod(runtime.c_str(), 0700);  // as a session's runtime folder is
}

std::vector<std::string> OwnFolders::Env() const {
    return {"HOME=" + home, "XDG_CONFIG_HOME=" + config, "XDG_DATA_HOME=" + data, "XDG_RUNTIME_DIR=" + runtime,
            "XDG_CACHE_HOME=" + cache};
}

// The same five names that Env sets; keep the two in step.
const std::vector<std::string>& OwnFolders::Names() {
    static const std::vector<std::string> names = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR",
                                                   "XDG_CACHE_HOME"};
    return names;
}

namespace {

// Whether an entry of `given` sets or unsets `name` (given with its '=').
bool Names(const std::vector<std::string>& given, const std::string& name) {
    for (const std::string& g : given)
        if (g.compare(0, name.size(), name) == 0 || g + "=" == name) return true;
    return false;
}

// The environment of the child: ours with `place.env` added (a name given
// there replaces ours), or `place.env` alone; then `own` for each of the
// player's folders that neither gives.
std::vector<std::string> ChildEnvironment(const RunPlace& place, const OwnFolders& own) {
    std::vector<std::string> env;
    // A bare name is not passed on, yet it still blocks the later steps from adding that variable,
    // which leaves it unset in the child.
    for (const std::string& given : place.env)
        if (given.find('=') != std::string::npos) env.push_back(given);
    for (const std::string& folder : own.Env())
        if (!Names(place.env, folder.substr(0, folder.find('=') + 1))) env.push_back(folder);
    if (place.only) return env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('=') + 1);
        // Our own HOME and XDG folders never pass through, so the child cannot touch the real ones
        // unless place.env names them.
        if (!Names(place.env, name) && !Names(own.Env(), name)) env.push_back(entry);
    }
    return env;
}

// The pointers lead into the given strings, so the vector must outlive them and stay unchanged.
// The closing null is the end mark that spawning expects.
std::vector<char*> Pointers(std::vector<std::string>& words) {
    std::vector<char*> p;
    for (std::string& w : words) p.push_back(w.data());
    p.push_back(nullptr);
    return p;
}

}  // namespace

// Returns the exit code, or -1 for an empty command or a child ended by a signal.
int Run(const std::vector<std::string>& argv, std::string* out, std::string* err, const RunPlace& place) {
    if (argv.empty()) return -1;
    const std::string dir = TempDir("run");
    const std::string out_path = dir + "/out", err_path = dir + "/err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Output goes to files rather than pipes, so a child that writes a lot cannot block while we
    // wait for it. These opens come before the change of folder, so a relative temporary path
    // still resolves from ours.
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!place.dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, place.dir.c_str());
    const OwnFolders own(dir + "/folders");
    std::vector<std::string> args = argv, env = ChildEnvironment(place, own);
    std::vector<char*> arg_p = Pointers(args), env_p = Pointers(env);
    pid_t pid = -1;
    int status = -1;
    if (posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, arg_p.data(), env_p.data()) == 0)
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    else
        status = 127 << 8;  // as a shell says "not found"
    posix_spawn_file_actions_destroy(&actions);
    if (out) *out = ReadFile(out_path);
    if (err) *err = ReadFile(err_path);
    RemoveAll(dir);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace fixtures
