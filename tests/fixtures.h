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
// A fresh, empty temporary folder.
std::string TempDir(const std::string& tag);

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

// Runs a command; returns its exit status, with stdout and stderr captured.
int Run(const std::string& command, std::string* out = nullptr, std::string* err = nullptr);

}  // namespace fixtures
