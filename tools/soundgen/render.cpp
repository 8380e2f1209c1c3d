// Renders a piece through the General MIDI synthesizer. A looped piece is
// played three times and its second pass kept, so the reverb and the notes
// that ring over the bar line at its end are already sounding at its start;
// its first moments are cross-faded into the third pass's, which is what
// truly follows its last sample, so the loop joins without a step.
#include "render.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>

namespace soundgen {

namespace {

struct Event {
    double at;  // seconds
    int kind;   // 0 note off, 1 note on (offs first at equal times)
    int channel, key, velocity;
};

// The piece's notes and drum hits for each pass, in the order they sound.
std::vector<Event> Events(const Piece& p, int passes) {
    const double eighth = p.SecondsPerEighth(), body = p.bars * 8 * eighth;
    std::vector<Event> events;
    for (int pass = 0; pass < passes; ++pass) {
        double base = pass * body;
        for (const Note& n : p.notes) {
            const Voice* v = p.FindVoice(n.voice);
            if (!v) continue;  // Load refuses a note of no voice
            double on = base + n.start * eighth, off = on + std::max(0.05, n.length * eighth - 0.01);
            events.push_back({on, 1, v->channel, n.pitch, n.velocity});
            events.push_back({off, 0, v->channel, n.pitch, 0});
        }
        for (const DrumHit& h : p.DrumHits()) {
            events.push_back({base + h.at * eighth, 1, 9, h.key, h.velocity});
            events.push_back({base + h.at * eighth + 0.1, 0, 9, h.key, 0});
        }
    }
    std::sort(events.begin(), events.end(),
              [](const Event& a, const Event& b) { return a.at != b.at ? a.at < b.at : a.kind < b.kind; });
    return events;
}

// Plays the events through the sound font into l and r (both `total` long);
// false with a message when the font cannot be loaded.
bool Synthesise(const Piece& p, const std::vector<Event>& events, const std::string& soundfont, std::vector<float>& l,
                std::vector<float>& r, std::string* error) {
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", kRate);
    fluid_settings_setnum(settings, "synth.gain", 0.5);
    fluid_settings_setint(settings, "synth.cpu-cores", 1);
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (fluid_synth_sfload(synth, soundfont.c_str(), 1) == FLUID_FAILED) {
        *error = soundfont + ": cannot load the sound font";
        delete_fluid_synth(synth);
        delete_fluid_settings(settings);
        return false;
    }
    for (const Voice& v : p.voices) {
        fluid_synth_program_change(synth, v.channel, v.program);
        fluid_synth_cc(synth, v.channel, 7, v.volume);
        fluid_synth_cc(synth, v.channel, 10, v.pan);
        fluid_synth_cc(synth, v.channel, 91, 60);  // reverb send
    }
    fluid_synth_cc(synth, 9, 7, 100);
    const size_t total = l.size();
    size_t pos = 0;
    auto render_to = [&](size_t until) {
        while (pos < until) {
            int n = int(std::min<size_t>(until - pos, 1024));
            fluid_synth_write_float(synth, n, l.data() + pos, 0, 1, r.data() + pos, 0, 1);
            pos += size_t(n);
        }
    };
    for (const Event& e : events) {
        // An event from the end on changes nothing heard, and the
        // synthesizer's queue would only fill with what is never played.
        if (size_t(e.at * kRate) >= total) break;
        render_to(size_t(e.at * kRate));
        if (e.kind)
            fluid_synth_noteon(synth, e.channel, e.key, e.velocity);
        else
            fluid_synth_noteoff(synth, e.channel, e.key);
    }
    render_to(total);
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return true;
}

// How much of the third pass a loop of `from` samples blends in.
size_t LoopFade(size_t from) { return std::min(from, size_t(kRate / 4)); }

// A looped piece keeps its second pass, [from, 2 from): sample k of the loop
// is played right after its last, so its start is blended from the third
// pass (the true continuation) into the second.
void JoinLoop(std::vector<float>& l, std::vector<float>& r, size_t from) {
    const size_t to = 2 * from;
    const size_t fade = LoopFade(from);
    for (size_t k = 0; k < fade; ++k) {
        const float w = float(0.5 - 0.5 * std::cos(M_PI * double(k) / double(fade)));
        l[from + k] = w * l[from + k] + (1 - w) * l[to + k];
        r[from + k] = w * r[from + k] + (1 - w) * r[to + k];
    }
}

// A piece played once keeps a second and a half of ring-out, faded, without
// what is silent; where it ends.
size_t RingOut(std::vector<float>& l, std::vector<float>& r, double body) {
    size_t to = std::min(l.size(), size_t((body + 1.5) * kRate));
    while (to > 0 && std::fabs(l[to - 1]) < 1e-4f && std::fabs(r[to - 1]) < 1e-4f) --to;
    const size_t fade = std::min(to, size_t(kRate / 2));
    for (size_t i = 0; i < fade; ++i) {
        float k = float(i) / float(fade);
        l[to - 1 - i] *= k;
        r[to - 1 - i] *= k;
    }
    return to;
}

}  // namespace

bool RenderPiece(const Piece& p, const std::string& soundfont, Audio* out, std::string* error) {
    const double body = p.bars * 8 * p.SecondsPerEighth();
    const int passes = p.loop ? 3 : 1;
    const double tail = 3.0;
    // Of a looped piece's third pass only the start that JoinLoop blends in
    // is heard; the synthesizer stops there, as what it plays up to then
    // does not depend on what comes after.
    const size_t loop_from = size_t(std::llround(body * kRate));
    size_t total = p.loop ? 2 * loop_from + LoopFade(loop_from) : size_t((passes * body + tail) * kRate);
    std::vector<float> l(total), r(total);
    if (!Synthesise(p, Events(p, passes), soundfont, l, r, error)) return false;
    size_t from = 0, to = total;
    if (p.loop) {
        from = loop_from;
        to = 2 * from;
        JoinLoop(l, r, from);
    } else {
        to = RingOut(l, r, body);
    }
    out->lr.resize(2 * (to - from));
    for (size_t i = from; i < to; ++i) {
        out->lr[2 * (i - from)] = l[i];
        out->lr[2 * (i - from) + 1] = r[i];
    }
    return true;
}

}  // namespace soundgen
