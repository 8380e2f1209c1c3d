#include "media/mixer.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace media {

namespace {

// Reads an Ogg Vorbis stream out of a byte string held in memory.
struct MemReader {
    const std::string* bytes;
    size_t pos = 0;
};

size_t MemRead(void* dst, size_t size, size_t count, void* src) {
    auto* r = static_cast<MemReader*>(src);
    size_t want = size * count, left = r->bytes->size() - r->pos;
    size_t n = std::min(want, left);
    memcpy(dst, r->bytes->data() + r->pos, n);
    r->pos += n;
    return size ? n / size : 0;
}

int MemSeek(void* src, ogg_int64_t offset, int whence) {
    auto* r = static_cast<MemReader*>(src);
    int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(r->pos) : int64_t(r->bytes->size());
    int64_t p = base + offset;
    if (p < 0 || p > int64_t(r->bytes->size())) return -1;
    r->pos = size_t(p);
    return 0;
}

long MemTell(void* src) { return long(static_cast<MemReader*>(src)->pos); }

const ov_callbacks kMemCallbacks = {MemRead, MemSeek, nullptr, MemTell};

// One open decoder over a byte string.
struct Decoder {
    MemReader reader;
    OggVorbis_File vf;
    bool open = false;
    int channels = 0;
    long rate = 0;

    bool Open(const std::string* bytes) {
        reader.bytes = bytes;
        reader.pos = 0;
        if (ov_open_callbacks(&reader, &vf, nullptr, 0, kMemCallbacks) != 0) return false;
        open = true;
        // Opening a chained stream leaves the decoder at the start of its
        // second link: go back to the first.
        if (ov_streams(&vf) > 1 && ov_raw_seek(&vf, 0) != 0) return false;
        vorbis_info* info = ov_info(&vf, 0);
        channels = info->channels;
        rate = info->rate;
        return channels > 0 && rate > 0;
    }
    // Source frames in every link together, as the stream's pages say.
    int64_t TotalFrames() {
        ogg_int64_t n = ov_pcm_total(&vf, -1);
        return n > 0 ? int64_t(n) : 0;
    }
    // Up to `frames` stereo frames into out; returns frames written, 0 at the end.
    int Read(float* out, int frames) {
        float** pcm;
        int section;
        long n = ov_read_float(&vf, &pcm, frames, &section);
        if (n <= 0) return 0;
        // A chained stream may change its channel count from one link to the
        // next: the block just read has its own link's count.
        const vorbis_info* link = ov_info(&vf, section);
        if (!link || link->channels < 1) return 0;
        const int right = link->channels > 1 ? 1 : 0;
        for (long i = 0; i < n; ++i) {
            out[2 * i] = pcm[0][i];
            out[2 * i + 1] = pcm[right][i];
        }
        return int(n);
    }
    ~Decoder() {
        if (open) ov_clear(&vf);
    }
};

}  // namespace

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
        if (!sounds_[i]) { id = i; break; }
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
        if (!sounds_[i]) { id = i; break; }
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
    if (units != std::floor(units) || at != std::floor(at) || units < 1 || at > 0x1p52 ||
        length > (int64_t(1) << 35))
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
                RunVoice(v, step, frames, [&](int64_t i, int) { return i < s.frames; }, [] {});
        }
    }
    clock_ += frames;
}

// Adds the voices of one sound into `out` when it is heard, and a music
// sound's also into `music`, before the player's music volume.
void Mixer::MixVoices(Sound& s, float* out, float* music, int frames) {
    const float group = s.heard ? group_gain_[s.group] : 0.0f;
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
                music[2 * f] += l * gain;
                music[2 * f + 1] += r * gain;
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

float Mixer::CopiesGain(int copies) { return float(std::pow(double(std::max(copies, 1)), 0.25)); }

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

float Mixer::LimiterLowest() {
    std::lock_guard<std::mutex> g(lock_);
    const float lowest = limiter_.lowest;
    limiter_.lowest = limiter_.gain;
    return lowest;
}

void Mixer::Leveller::Run(float* lr, int frames) {
    constexpr double kFollow = 1.0 / (kMixRate / 25), kDown = 1.0 / (kMixRate / 100), kUp = 1.0 / (kMixRate / 2);
    const double ceiling = std::pow(10.0, (kCeilingLufs + 0.691) / 10);
    for (int f = 0; f < frames; ++f) {
        float* x = lr + 2 * f;
        const double l = weighting[0].Run(x[0]), r = weighting[1].Run(x[1]);
        level += (l * l + r * r - level) * kFollow;
        const double want = level > ceiling ? std::sqrt(ceiling / level) : 1.0;
        gain += (want - gain) * (want < gain ? kDown : kUp);
        x[0] = float(x[0] * gain);
        x[1] = float(x[1] * gain);
    }
}

void Mixer::Limiter::Run(float* lr, int frames) {
    // Time constants per frame at the mixing rate: 0.5 ms down, 80 ms up.
    constexpr float kAttack = 1.0f / 22.0f, kRelease = 1.0f / 3528.0f;
    constexpr int kHold = kMixRate * 30 / 1000;
    constexpr float kKnee = kCeiling, kRoom = 0.871f - kKnee;  // the knee bends towards -1.2 dBFS
    for (int f = 0; f < frames; ++f) {
        float* x = lr + 2 * f;
        const float peak = std::max(std::fabs(x[0]), std::fabs(x[1]));
        // The gain that would bring this frame to the ceiling.
        const float want = peak > kCeiling ? kCeiling / peak : 1.0f;
        if (want < gain) {
            gain += (want - gain) * kAttack;
            hold = kHold;
        } else if (hold > 0) {
            --hold;
        } else {
            gain = std::min(want, gain + (1.0f - gain) * kRelease);
            if (gain > 0.9999f && want == 1.0f) gain = 1;
        }
        lowest = std::min(lowest, gain);
        // Both sides by the same gain, so nothing moves in the stereo
        // picture; then the soft knee for what the gain has not caught yet.
        for (int c = 0; c < 2; ++c) {
            const float v = x[c] * gain, m = std::fabs(v);
            x[c] = m <= kKnee ? v : std::copysign(kKnee + kRoom * std::tanh((m - kKnee) / kRoom), v);
        }
    }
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
