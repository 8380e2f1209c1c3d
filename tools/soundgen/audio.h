// Stereo 44.1 kHz float audio, its loudness, and the Ogg Vorbis writer.
#pragma once

#include <string>
#include <vector>

namespace soundgen {

constexpr int kRate = 44100;

struct Audio {
    std::vector<float> lr;  // interleaved left, right
    size_t frames() const { return lr.size() / 2; }
};

double Rms(const Audio& a);
double Peak(const Audio& a);
// Scales to an RMS level (dBFS), then lowers the whole if a peak would pass
// `peak_db`.
void Normalise(Audio& a, double rms_db, double peak_db);
bool WriteOgg(const std::string& path, const Audio& a, float quality = 0.45f);
// Encodes interleaved samples of any channel count and rate as Ogg Vorbis.
// Streams that are to be chained one after another need distinct serials.
std::string EncodeOgg(const std::vector<float>& samples, int channels, int rate, float quality, int serial = 0x4C54);

}  // namespace soundgen
