// Sound: the audio device, the mixer pulled by the clock where there is none,
// and the sound calls.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "media/media_sdl.h"

namespace media {

namespace {

void AudioCallback(void*, Uint8* stream, int len) {
    P()->mixer.Mix(reinterpret_cast<float*>(stream), len / int(2 * sizeof(float)));
}

}  // namespace

// Pulls the mixer for `ms` milliseconds when no device does it.
void PullMixer(uint32_t ms) {
    Platform* p = P();
    p->mix_carry += ms * (kMixRate / 1000.0);
    int frames = int(p->mix_carry);
    p->mix_carry -= frames;
    static std::vector<float> scratch;
    while (frames > 0) {
        int n = std::min(frames, 4096);
        if (p->mixing_disabled) {
            p->mixer.Advance(n);  // nobody listens: keep time without decoding
        } else {
            scratch.resize(size_t(2 * n));
            p->mixer.Mix(scratch.data(), n);
            if (p->mix_sink) p->mix_sink(scratch.data(), n);
        }
        frames -= n;
    }
}

// Opens the sound device. The sound library may print lines of its own on
// stderr while it looks for one; they are kept back, and the game says in
// one line of its own when there is none.
void OpenAudio() {
    Platform* p = P();
    SDL_AudioSpec want{}, have{};
    want.freq = kMixRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = AudioCallback;
    fflush(stderr);
    const int saved = dup(2);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null >= 0) dup2(null, 2);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) p->audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    const std::string why = SDL_GetError();
    if (saved >= 0) {
        dup2(saved, 2);
        close(saved);
    }
    if (null >= 0) close(null);
    if (p->audio) {
        SDL_PauseAudioDevice(p->audio, 0);
    } else {
        fprintf(stderr, "lun-tavo: no sound device (%s); playing silent\n", why.empty() ? "none found" : why.c_str());
        p->last_silent_mix = SDL_GetTicks();
    }
}

// ---- sound --------------------------------------------------------------------------

void SetSoundMode(SoundMode mode) { P()->sound_mode = mode; }

int LoadSound(const char* path, int buffers) {
    std::string bytes;
    if (!path || !ReadWholeFile(path, &bytes)) return kNone;
    Platform* p = P();
    int id = p->sound_mode == SoundMode::kStream ? p->mixer.LoadStream(std::move(bytes), buffers)
                                                 : p->mixer.LoadMemory(std::move(bytes), buffers);
    if (id >= 0 && !p->heard_paths.empty())
        p->mixer.SetHeard(id, std::find(p->heard_paths.begin(), p->heard_paths.end(), path) != p->heard_paths.end());
    return id < 0 ? kNone : id;
}

void PlaySound(int sound, bool loop) {
    if (!P()->plays_silenced) P()->mixer.Play(sound, loop);
}
void StopSound(int sound) { P()->mixer.Stop(sound); }
bool IsSoundPlaying(int sound) { return P()->mixer.IsPlaying(sound); }
int64_t SoundLengthMs(int sound) { return P()->mixer.Length(sound) * 1000 / kMixRate; }
void SetSoundVolume(int sound, int volume) { P()->mixer.SetVolume(sound, volume); }
void DeleteSound(int sound) { P()->mixer.Delete(sound); }
void HoldSounds(int except) { P()->mixer.Hold(true, except); }
void ReleaseSounds() { P()->mixer.Hold(false, kNone); }

int LiveSoundCount() { return P()->mixer.SoundCount(); }

float GroupGain(int level) {
    level = std::clamp(level, 0, 10);
    return level == 0 ? 0.0f : float(std::pow(10.0, -4.0 * (10 - level) / 20.0));
}

void SetSoundGroup(int sound, SoundGroup group) { P()->mixer.SetGroup(sound, int(group)); }

void SetGroupVolume(SoundGroup group, int level) { P()->mixer.SetGroupGain(int(group), GroupGain(level)); }

void SetMixingDisabled(bool disabled) { P()->mixing_disabled = disabled; }

void SetMixSink(MixSink sink) { P()->mix_sink = std::move(sink); }

void SetHeardPaths(std::vector<std::string> paths) { P()->heard_paths = std::move(paths); }

void SetSoundUnderMusic(int sound, float lu) { P()->mixer.SetUnderMusic(sound, lu); }

}  // namespace media
