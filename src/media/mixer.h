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

#include "media/level_meter.h"
#include "media/media.h"

namespace media {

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
    // The sound's length in output frames at kMixRate (0 when there is none).
    int64_t Length(int sound);
    void SetVolume(int sound, int volume);
    // Freezes every voice playing now, those of `except` aside, where it
    // stands (it still counts as playing and goes on when released); voices
    // started while held play as usual. Hold(false, ...) releases them all.
    void Hold(bool hold, int except);
    // Stops every voice but those of `except`.
    void StopAllBut(int except);
    // Moves the sound's newest playing voice to output frame `frame` of it
    // (within its length, looping when it loops); a stream decodes from there.
    void SetPosition(int sound, int64_t frame);
    // Groups of sounds with a gain of their own on top (the player's music
    // and effect volumes): group 0 or 1, gain 1 by default.
    void SetGroup(int sound, int group);
    void SetGroupGain(int group, float gain);
    void Delete(int sound);
    int SoundCount();
    // A sound whose plays follow the music's level (see media.h); 0 lets it
    // keep its own volume. Memory sounds only.
    void SetUnderMusic(int sound, float lu);
    // An unheard sound plays on as usual but adds nothing to the output.
    void SetHeard(int sound, bool heard);
    // The gain of one voice standing for `copies` plays of a sound started
    // together: copies in phase would add up to `copies` times one, played
    // apart as unrelated sounds to its square root; they count for half of
    // that (1.5 dB for each doubling).
    static float CopiesGain(int copies);

    // Adds `frames` stereo frames of everything that plays into `out`
    // (interleaved left, right), which it first clears. Plays of one sound
    // made between two calls (Mix or Advance) start together: they share
    // one voice, at CopiesGain of their number, so they never add up in phase.
    void Mix(float* out, int frames);
    // Moves every voice on by `frames` exactly as Mix would (ends, loops and
    // all), without decoding or adding a sample: for runs where nobody
    // listens but sounds must still keep time. Use one or the other for a
    // mixer's whole life.
    void Advance(int frames);

    static float Gain(int volume);

    // The soft limiter every mix passes through at its end. Below kCeiling it
    // leaves the sum as it is; a louder moment is turned down smoothly (half a
    // millisecond down, held 30 ms, back up over a tenth of a second), and what
    // still passes the ceiling in its first milliseconds is bent under 0.871
    // (-1.2 dBFS), so the sum never clips and its true peak (between the
    // samples) stays under -1 dBFS.
    struct Limiter {
        static constexpr float kCeiling = 0.841f;  // -1.5 dBFS, so that no peak between samples passes -1
        float gain = 1;                            // applied now
        int hold = 0;                              // frames before the gain may rise again
        float lowest = 1;                          // the least gain since the last call to Lowest()
        void Run(float* lr, int frames);
    };
    // Before the limiter, the mix's loudness is held under kCeilingLufs, as
    // loudness meters weigh it over the moment (400 ms): the busiest moments
    // (a wall and a banner over the loudest music) go down as a whole, the
    // warnings keeping their place over the music, instead of standing
    // far over everything else. The weighted level is followed over about
    // a tenth of a second; the gain goes down in 10 ms and back over half a
    // second.
    struct Leveller {
        static constexpr double kCeilingLufs = -12;
        Weighting weighting[2];
        double level = 0;  // weighted energy of a frame, both sides, averaged
        double gain = 1;
        void Run(float* lr, int frames);
    };
    // The least gain the limiter applied since the last call (1: untouched).
    float LimiterLowest();

    struct Sound;
    struct Voice;

private:
    Sound* Find(int sound);
    float FollowGain(Sound& s);
    void MixVoices(Sound& s, float* out, float* music, int frames);
    std::mutex lock_;
    std::vector<std::unique_ptr<Sound>> sounds_;
    Leveller leveller_;
    Limiter limiter_;
    float group_gain_[2] = {1.0f, 1.0f};
    int64_t clock_ = 0;         // output frames mixed or advanced so far
    LevelMeter music_meter_;    // the music as the player hears it, after the player's music volume
    std::vector<float> music_;  // scratch: the music of the block being mixed
};

}  // namespace media
