// Fixtures made on the spot: pictures, Ogg Vorbis sounds and game folders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

// A w x h picture filled with one colour (alpha 255).
struct Picture {
    int w, h;
    std::vector<uint8_t> rgba;
    Picture(int w_, int h_, uint32_t rgb);
    void Fill(int x, int y, int w, int h, uint32_t rgb, uint8_t alpha = 255);
};
void WritePicture(const std::string& path, const Picture& p);  // PNG bytes
// Ogg Vorbis of a sine tone, `seconds` long, at the given amplitude.
std::string SineOgg(double freq, double seconds, double amplitude, int rate = 44100, int channels = 2,
                    int serial = 0x4C54);
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
// A fresh, empty temporary folder under $TMPDIR (or /tmp), removed with all
// it holds when the test program ends.
std::string TempDir(const std::string& tag);
// Leaves a folder TempDir made in place when the program ends: what a failed
// test shows (its screenshots) is kept for the developer to look at.
void KeepTempDir(const std::string& dir);
// Removes a file or a folder with all it holds (read-only folders included).
// Never through a shell: the path is taken as it is.
void RemoveAll(const std::string& path);

// Legibility as WCAG measures it: the relative luminance of an sRGB pixel
// (its first three bytes) and the contrast ratio of two luminances.
double Luminance(const uint8_t* p);
double Contrast(double a, double b);
// The pixels of a piece of lettering and around it, in rows [y0, y1) of a
// 640 x 480 screen: `mask` is the lettering drawn alone over black (its
// letters are where it is bright, 0.5 or more; its soft edge, 0.1 to 0.5, is
// neither), `shown` the screen as the game shows it. `letters` gets the shown
// luminance of the letters, `around` that of the pixels within 3 of a letter.
void LetteringSamples(const std::vector<double>& mask, const std::vector<double>& shown, int y0, int y1,
                      std::vector<double>* letters, std::vector<double>* around);
void MakeDirs(const std::string& path);

// The player's folders of a program a test starts: HOME, XDG_CONFIG_HOME,
// XDG_DATA_HOME and XDG_RUNTIME_DIR, each a fresh folder under `root`, so
// that the game never reads the developer's settings, writes their records or
// takes their game's lock; and XDG_CACHE_HOME, where the tools a test starts
// beside the game (a window manager) keep their logs.
struct OwnFolders {
    explicit OwnFolders(const std::string& root);
    std::string root, home, config, data, runtime, cache;
    // NAME=VALUE for each of them.
    std::vector<std::string> Env() const;
    // The names themselves.
    static const std::vector<std::string>& Names();
};

// Runs a program with its arguments, no shell between (nothing in them is
// parsed, so a path may hold any byte); returns its exit status (-1 when it
// did not exit), with stdout and stderr captured. The program gets folders of
// its own (OwnFolders, removed when it ends) for each of their names that
// `env` does not give or unset itself.
struct RunPlace {
    std::string dir;               // where it starts; empty: here
    std::vector<std::string> env;  // NAME=VALUE added to (or, with `only`, instead of) ours; NAME unsets
    bool only = false;
};
int Run(const std::vector<std::string>& argv, std::string* out = nullptr, std::string* err = nullptr,
        const RunPlace& place = {});
// Words of a string of options split at spaces, for options without paths.
std::vector<std::string> Words(const std::string& text);
// `a` followed by `b`.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b);

}  // namespace fixtures
