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
void MakeDirs(const std::string& path);

// Runs a command; returns its exit status, with stdout and stderr captured.
int Run(const std::string& command, std::string* out = nullptr, std::string* err = nullptr);

}  // namespace fixtures
