#include "media/mixer.h"

#include "media/vorbis_decoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace media {

struct Mixer::Voice {
    bool playing = false;
    bool loop = false;
    double pos = 0;  // in source frames
    // Streamed voices decode into a small window of source frames.
    std::unique_ptr<Decoder> decoder;
    std::vector<float> window;  // stereo source frames
    int64_t window_start = 0;   // source frame of window[0]
    bool ended = false;
    bool held = false;   // frozen where it stands (see Hold)
    bool fresh = false;  // started since the last Mix or Advance
    int copies = 1;      // plays started together that it stands for
    float gain = 1;      // for its copies and the music it follows
};

struct Mixer::Sound {
    int id = -1;
    bool stream = false;
    std::string bytes;
    std::vector<float> pcm;  // memory sounds: stereo source frames
    int64_t frames = 0;      // source frames in all (streams: as the file says)
    long rate = kMixRate;
    float gain = 1.0f;
    int group = 0;
    std::vector<Voice> voices;
    int next_voice = 0;
    int last_voice = -1;  // the voice the last play started
    bool heard = true;
    float under_music = 0;       // LU under the music's level; 0: not following it
    double energy = 0;           // one play's weighted energy at gain 1 (LevelMeter)
    std::vector<int64_t> plays;  // when it was played in the last 3 s (following sounds)
};

Mixer::Mixer() = default;
Mixer::~Mixer() = default;

float Mixer::Gain(int volume) {
    volume = std::clamp(volume, 0, 10000);
    return float(std::pow(10.0, (volume - 10000) / 2000.0));
}

int Mixer::LoadMemory(std::string bytes, int buffers) {
    auto s = std::make_unique<Sound>();
    {
        Decoder d;
        if (!d.Open(&bytes)) return -1;
        s->rate = d.rate;
        float block[2 * 4096];
        for (int n; (n = d.Read(block, 4096)) > 0;) s->pcm.insert(s->pcm.end(), block, block + 2 * n);
    }
    s->frames = int64_t(s->pcm.size() / 2);
    s->voices.resize(size_t(std::max(buffers, 1)));
    std::lock_guard<std::mutex> g(lock_);
    int id = int(sounds_.size());
    for (int i = 0; i < int(sounds_.size()); ++i)
        if (!sounds_[i]) {
            id = i;
            break;
        }
    s->id = id;
    if (id == int(sounds_.size())) sounds_.push_back(nullptr);
    sounds_[id] = std::move(s);
    return id;
}

int Mixer::LoadStream(std::string bytes, int buffers) {
    auto s = std::make_unique<Sound>();
    s->stream = true;
    s->bytes = std::move(bytes);
    {
        Decoder probe;
        if (!probe.Open(&s->bytes)) return -1;
        s->rate = probe.rate;
        s->frames = probe.TotalFrames();
    }
    s->voices.resize(size_t(std::max(buffers, 1)));
    std::lock_guard<std::mutex> g(lock_);
    int id = int(sounds_.size());
    for (int i = 0; i < int(sounds_.size()); ++i)
        if (!sounds_[i]) {
            id = i;
            break;
        }
    s->id = id;
    if (id == int(sounds_.size())) sounds_.push_back(nullptr);
    sounds_[id] = std::move(s);
    return id;
}

Mixer::Sound* Mixer::Find(int sound) {
    if (sound < 0 || sound >= int(sounds_.size())) return nullptr;
    return sounds_[sound].get();
}

void Mixer::Play(int sound, bool loop) {
    std::unique_ptr<Decoder> fresh;
    {
        std::lock_guard<std::mutex> g(lock_);
        Sound* s = Find(sound);
        if (!s) return;
        if (s->last_voice >= 0) {
            Voice& last = s->voices[size_t(s->last_voice)];
            if (last.fresh && last.playing && last.loop == loop) {
                last.gain *= CopiesGain(last.copies + 1) / CopiesGain(last.copies);
                ++last.copies;
                return;
            }
        }
        if (s->stream) {
            fresh = std::make_unique<Decoder>();
            if (!fresh->Open(&s->bytes)) return;
        }
        // Buffers are used in turn: a play beyond their number cuts the oldest.
        s->last_voice = s->next_voice;
        Voice& v = s->voices[size_t(s->next_voice)];
        s->next_voice = (s->next_voice + 1) % int(s->voices.size());
        v.fresh = true;
        v.copies = 1;
        v.gain = s->under_music > 0 ? FollowGain(*s) : 1.0f;
        v.playing = true;
        v.loop = loop;
        v.pos = 0;
        v.window.clear();
        v.window_start = 0;
        v.ended = false;
        v.held = false;
        std::swap(v.decoder, fresh);
    }
    // The old decoder, if any, is freed outside the lock.
}

void Mixer::Stop(int sound) {
    std::lock_guard<std::mutex> g(lock_);
    if (Sound* s = Find(sound))
        for (Voice& v : s->voices) v.playing = false;
}

bool Mixer::IsPlaying(int sound) {
    std::lock_guard<std::mutex> g(lock_);
    Sound* s = Find(sound);
    if (!s) return false;
    for (Voice& v : s->voices)
        if (v.playing) return true;
    return false;
}

int64_t Mixer::Length(int sound) {
    std::lock_guard<std::mutex> g(lock_);
    Sound* s = Find(sound);
    if (!s || s->rate <= 0) return 0;
    return s->frames * kMixRate / s->rate;
}

void Mixer::Hold(bool hold, int except) {
    std::lock_guard<std::mutex> g(lock_);
    for (auto& sp : sounds_)
        if (sp && (!hold || sp->id != except))
            for (Voice& v : sp->voices) v.held = hold && v.playing;
}

void Mixer::StopAllBut(int except) {
    std::lock_guard<std::mutex> g(lock_);
    for (auto& sp : sounds_)
        if (sp && sp->id != except)
            for (Voice& v : sp->voices) v.playing = false;
}

void Mixer::SetPosition(int sound, int64_t frame) {
    std::unique_ptr<Decoder> fresh;
    std::lock_guard<std::mutex> g(lock_);
    Sound* s = Find(sound);
    if (!s || s->last_voice < 0 || s->frames <= 0) return;
    Voice& v = s->voices[size_t(s->last_voice)];
    if (!v.playing) return;
    int64_t at = std::max<int64_t>(frame, 0) * s->rate / kMixRate;
    at = v.loop ? at % s->frames : std::min(at, s->frames - 1);
    if (s->stream) {
        // A stream only decodes forward: a fresh decoder starts at the place.
        fresh = std::make_unique<Decoder>();
        if (!fresh->Open(&s->bytes) || !fresh->Seek(at)) return;
        std::swap(v.decoder, fresh);
        v.window.clear();
        v.window_start = at;
        v.ended = false;
    }
    v.pos = double(at);
}

void Mixer::SetVolume(int sound, int volume) {
    std::lock_guard<std::mutex> g(lock_);
    if (Sound* s = Find(sound)) s->gain = Gain(volume);
}

void Mixer::SetGroup(int sound, int group) {
    std::lock_guard<std::mutex> g(lock_);
    if (Sound* s = Find(sound)) s->group = group & 1;
}

void Mixer::SetGroupGain(int group, float gain) {
    std::lock_guard<std::mutex> g(lock_);
    group_gain_[group & 1] = gain;
}

void Mixer::Delete(int sound) {
    std::unique_ptr<Sound> dead;
    std::lock_guard<std::mutex> g(lock_);
    if (sound >= 0 && sound < int(sounds_.size())) dead = std::move(sounds_[sound]);
}

int Mixer::SoundCount() {
    std::lock_guard<std::mutex> g(lock_);
    int n = 0;
    for (auto& s : sounds_) n += s ? 1 : 0;
    return n;
}

namespace {

// Runs one voice over `frames` output frames. `take(i, f)` is asked for source
// frame i on output frame f and says whether there is one (mixing adds it to
// the output there). Past the end a looping voice starts again on that very
// frame, after `restart()`, so a loop has no gap; any other voice stops.
template <typename Take, typename Restart>
void RunVoice(Mixer::Voice& v, double step, int frames, Take take, Restart restart) {
    for (int f = 0; f < frames && v.playing; ++f) {
        const int64_t i = int64_t(v.pos);
        if (!take(i, f)) {
            if (v.loop && i > 0) {
                v.pos = 0;
                restart();
                --f;
                continue;
            }
            v.playing = false;
            break;
        }
        v.pos += step;
    }
}

// Source frame `i` of a streamed voice, decoding ahead as needed; false past the end.
bool StreamFrame(Mixer::Voice& v, const std::string* bytes, int64_t i, float* l, float* r);

}  // namespace

namespace {

// RunVoice without mixing, in whole runs: when the step and the position are
// multiples of 2^-16 (every rate that divides the mixing rate by a power of
// two, 44100 and 22050 among them), every sum RunVoice forms one step at a
// time is exact, so counting in those units lands each end and loop on the
// very frame the stepped loop would. Returns false when it cannot tell.
bool SkipVoice(Mixer::Voice& v, double step, int frames, int64_t length) {
    constexpr int kFraction = 16;
    const double units = std::ldexp(step, kFraction), at = std::ldexp(v.pos, kFraction);
    if (units != std::floor(units) || at != std::floor(at) || units < 1 || at > 0x1p52 || length > (int64_t(1) << 35))
        return false;
    const int64_t s = int64_t(units), end = length << kFraction;
    int64_t p = int64_t(at);
    while (frames > 0 && v.playing) {
        if (p >= end) {  // no source frame here: loop on this frame or stop
            if (v.loop && p >= (int64_t(1) << kFraction)) {
                p = 0;
                continue;
            }
            v.playing = false;
            break;
        }
        const int64_t run = std::min<int64_t>(frames, (end - p + s - 1) / s);
        p += run * s;
        frames -= int(run);
    }
    v.pos = std::ldexp(double(p), -kFraction);
    return true;
}

}  // namespace

void Mixer::Advance(int frames) {
    std::lock_guard<std::mutex> g(lock_);
    for (auto& sp : sounds_) {
        if (!sp) continue;
        const Sound& s = *sp;
        const double step = double(s.rate) / kMixRate;
        // The same steps as Mix, so that every end and loop falls on the same frame.
        for (Voice& v : sp->voices) {
            v.fresh = false;
            if (v.playing && !v.held && !SkipVoice(v, step, frames, s.frames))
                RunVoice(
                    v, step, frames, [&](int64_t i, int) { return i < s.frames; }, [] {});
        }
    }
    clock_ += frames;
}

// Adds the voices of one sound into `out` when it is heard, and a music
// sound's also into `music` as the player hears it: after the player's music
// volume, so that what follows the music follows a piece turned down or off.
// An unheard sound (SetHeard) still counts there, as the player would hear it.
void Mixer::MixVoices(Sound& s, float* out, float* music, int frames) {
    const float player = group_gain_[s.group], group = s.heard ? player : 0.0f;
    for (Voice& v : s.voices) {
        v.fresh = false;
        if (v.held) continue;
        const float gain = s.gain * v.gain;
        auto take = [&](int64_t i, int f) {
            float l, r;
            if (s.stream) {
                if (!StreamFrame(v, &s.bytes, i, &l, &r)) return false;
            } else {
                if (size_t(i) >= s.pcm.size() / 2) return false;
                l = s.pcm[2 * size_t(i)];
                r = s.pcm[2 * size_t(i) + 1];
            }
            out[2 * f] += l * gain * group;
            out[2 * f + 1] += r * gain * group;
            if (music) {
                music[2 * f] += l * gain * player;
                music[2 * f + 1] += r * gain * player;
            }
            return true;
        };
        auto restart = [&] {
            if (!s.stream) return;
            v.decoder = std::make_unique<Decoder>();
            v.decoder->Open(&s.bytes);
            v.window.clear();
            v.window_start = 0;
            v.ended = false;
        };
        RunVoice(v, double(s.rate) / kMixRate, frames, take, restart);
    }
}

void Mixer::Mix(float* out, int frames) {
    std::fill(out, out + 2 * size_t(frames), 0.0f);
    std::lock_guard<std::mutex> g(lock_);
    music_.assign(2 * size_t(frames), 0.0f);
    for (auto& sp : sounds_)
        if (sp) MixVoices(*sp, out, sp->group == 1 ? music_.data() : nullptr, frames);
    music_meter_.Add(music_.data(), frames);
    leveller_.Run(out, frames);
    limiter_.Run(out, frames);
    clock_ += frames;
}

void Mixer::SetUnderMusic(int sound, float lu) {
    std::lock_guard<std::mutex> g(lock_);
    Sound* s = Find(sound);
    if (!s || s->stream) return;
    s->under_music = std::max(lu, 0.0f);
    s->energy = LevelMeter::SoundEnergy(s->pcm.data(), int64_t(s->pcm.size() / 2));
}

void Mixer::SetHeard(int sound, bool heard) {
    std::lock_guard<std::mutex> g(lock_);
    if (Sound* s = Find(sound)) s->heard = heard;
}

// The gain of a play of a sound that follows the music. Its plays of the last
// 3 seconds, the last second and the last 0.4 s (this one included), each
// taken as the pace they would keep for 3 seconds, and the busiest of the
// three: that stream's energy may be the music's, `under_music` LU down. A
// burst of plays is turned down from its first ones, not once the window
// has filled, and a lone play is never louder over its own 0.4 s. With no
// music to follow, it plays at its own volume.
float Mixer::FollowGain(Sound& s) {
    const int64_t window = int64_t(LevelMeter::kBlocks) * LevelMeter::kBlockFrames;
    std::erase_if(s.plays, [&](int64_t t) { return t <= clock_ - window; });
    s.plays.push_back(clock_);
    auto since = [&](int64_t frames) {
        return double(std::count_if(s.plays.begin(), s.plays.end(), [&](int64_t t) { return t > clock_ - frames; }));
    };
    const double pace = std::max({since(window), 3 * since(kMixRate), 7.5 * since(kMixRate * 2 / 5)});
    const double music = music_meter_.Energy();
    const double stream = pace * s.energy * double(s.gain) * double(s.gain);
    if (music < LevelMeter::FromLufs(-60) || stream <= 0) return 1.0f;
    const double allowed = music * std::pow(10.0, -double(s.under_music) / 10);
    return float(std::min(1.0, std::sqrt(allowed / stream)));
}

namespace {

bool StreamFrame(Mixer::Voice& v, const std::string*, int64_t i, float* l, float* r) {
    if (!v.decoder) return false;
    int64_t have = int64_t(v.window.size() / 2);
    if (i < v.window_start) return false;
    while (i >= v.window_start + have) {
        if (v.ended) return false;
        // Drop what lies behind, then decode the next block.
        v.window_start += have;
        v.window.clear();
        float block[2 * 2048];
        int n = v.decoder->Read(block, 2048);
        if (n <= 0) {
            v.ended = true;
            return false;
        }
        v.window.assign(block, block + 2 * n);
        have = n;
    }
    size_t k = size_t(i - v.window_start);
    *l = v.window[2 * k];
    *r = v.window[2 * k + 1];
    return true;
}

}  // namespace

}  // namespace media
