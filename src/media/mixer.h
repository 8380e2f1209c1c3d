// The game's own mixer: 44.1 kHz stereo float, pulled by the audio device in
// window mode and by the virtual clock in headless mode. It owns every sound.
//
// A memory sound is decoded whole when it is loaded. A streamed sound keeps its
// compressed bytes and each of its voices decodes a block at a time while it
// mixes. Every public call takes the mixer's lock, so the audio thread and the
// main thread never see a half-changed voice; decoding at load happens outside it.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace media {

constexpr int kMixRate = 44100;

class Mixer {
public:
    Mixer();
    ~Mixer();

    // Both return -1 when the bytes are not an Ogg Vorbis stream.
    int LoadMemory(std::string bytes, int buffers);
    int LoadStream(std::string bytes, int buffers);
    void Play(int sound, bool loop);
    void Stop(int sound);
    bool IsPlaying(int sound);
    void SetVolume(int sound, int volume);
    // Groups of sounds with a gain of their own on top (the player's music
    // and effect volumes): group 0 or 1, gain 1 by default.
    void SetGroup(int sound, int group);
    void SetGroupGain(int group, float gain);
    void Delete(int sound);
    int SoundCount();

    // Adds `frames` stereo frames of everything that plays into `out`
    // (interleaved left, right), which it first clears.
    void Mix(float* out, int frames);
    // Moves every voice on by `frames` exactly as Mix would (ends, loops and
    // all), without decoding or adding a sample: for runs where nobody
    // listens but sounds must still keep time. Use one or the other for a
    // mixer's whole life.
    void Advance(int frames);

    static float Gain(int volume);

    struct Sound;
    struct Voice;

private:
    Sound* Find(int sound);
    std::mutex lock_;
    std::vector<std::unique_ptr<Sound>> sounds_;
    float group_gain_[2] = {1.0f, 1.0f};
};

}  // namespace media
