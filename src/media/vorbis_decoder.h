#pragma once

#include <vorbis/vorbisfile.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace media {

// Reads an Ogg Vorbis stream out of a byte string held in memory.
struct MemReader {
    const std::string* bytes = nullptr;
    size_t pos = 0;
};

// One open decoder over a byte string, which must outlive it.
struct Decoder {
    MemReader reader;
    OggVorbis_File vf;
    bool open = false;
    int channels = 0;
    long rate = 0;

    bool Open(const std::string* bytes);
    // Source frames in every link together, as the stream's pages say.
    int64_t TotalFrames();
    // Up to `frames` stereo frames into out; returns frames written, 0 at the end.
    int Read(float* out, int frames);
    // Goes to source frame `frame`; false when the stream cannot.
    bool Seek(int64_t frame);
    ~Decoder();
};

}  // namespace media
