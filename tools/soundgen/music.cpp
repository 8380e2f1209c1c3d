// Reads a piece in the compact note language of assets/music and turns it
// into timed MIDI-like events.
#include "music.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace soundgen {

namespace {

// Semitone of a note name: c d e f g a b with # or b.
bool ParsePitch(const std::string& s, int* midi) {
    // Indexed by letter, counted from c, where the octave number changes: a4 is 12 * 5 + 9 = 69
    // and c4 is 60.
    static const int kSteps[7] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
    if (s.empty() || s[0] < 'a' || s[0] > 'g') return false;
    int n = kSteps[s[0] - 'a'];
    size_t i = 1;
    // A 'b' after the letter is a flat only when the octave digit follows it: "bb4" is 11 - 1 in
    // octave 4, or 70, while "b4" has no flat and is 71.
    if (i < s.size() && s[i] == '#')
        n++, i++;
    else if (i < s.size() && s[i] == 'b' && i + 1 < s.size() && std::isdigit(uint8_t(s[i + 1])))
        n--, i++;
    // One octave digit, 0 to 9, and nothing after it.
    if (i + 1 != s.size() || !std::isdigit(uint8_t(s[i]))) return false;
    *midi = 12 * (s[i] - '0' + 1) + n;
    return true;
}

// Chord tones (as semitones above C4's octave base) from a symbol like Am, F#7, Bb, Edim, Gsus.
std::vector<int> ChordTones(const std::string& sym, int* root_out) {
    // The symbol must start with a letter from a to g in either case, or the index leaves the
    // table; Reader::Chords refuses others before they get here.
    static const int kRoots[7] = {9, 11, 0, 2, 4, 5, 7};
    int root = kRoots[std::tolower(sym[0]) - 'a'];
    size_t i = 1;
    if (i < sym.size() && sym[i] == '#') root++, i++;
    if (i < sym.size() && sym[i] == 'b') root--, i++;
    std::string q = sym.substr(i);
    std::vector<int> iv = {0, 4, 7};
    // "maj" also starts with an m, so it is ruled out before the third is lowered. A suffix that
    // matches nothing here leaves the major triad.
    if (q.rfind("m", 0) == 0 && q.rfind("maj", 0) != 0) iv = {0, 3, 7};
    if (q == "dim") iv = {0, 3, 6};
    if (q == "sus") iv = {0, 5, 7};
    if (q.find('7') != std::string::npos) iv.push_back(q.rfind("maj", 0) == 0 ? 11 : 10);
    *root_out = (root + 12) % 12;
    // The tones are not folded into one octave: G gives 7, 11, 14, so they keep rising from the
    // root. Callers that compare pitch classes reduce them themselves.
    for (int& t : iv) t += *root_out;
    return iv;
}

}  // namespace

namespace {

// The inverse of ParsePitch, for messages: 70 becomes "bb4", since 70 % 12 is 10 and 70 / 12 - 1
// is 4.
std::string NoteName(int midi) {
    static const char* kNames[12] = {"c", "c#", "d", "eb", "e", "f", "f#", "g", "g#", "a", "bb", "b"};
    return kNames[midi % 12] + std::to_string(midi / 12 - 1);
}

std::string Stem(const std::string& path) {
    size_t slash = path.rfind('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    return base.substr(0, base.rfind('.'));
}

}  // namespace

namespace {

// What the file sets, section by section; unset lines are inherited below.
struct Given {
    Section s;
    // Each flag records that the section set the value itself, which Settle needs to tell a
    // deliberately empty list from one to inherit.
    bool chords = false, parts = false, drums = false, dynamics = false;
};

// Goes through a score line by line. Each step returns what is wrong with
// the line, or the empty string.
struct Reader {
    explicit Reader(Piece& p) : piece(p) {}

    Piece& piece;
    // Starts with one entry that takes the lines above the first section, so given.back() is valid
    // from the first line on.
    std::vector<Given> given = std::vector<Given>(1);
    std::map<std::string, double> cursor;  // eighths from the section start, per voice

    std::string Line(const std::string& key, std::istringstream& w);
    std::string Chords(std::istringstream& w);
    std::string Part(std::istringstream& w);
    std::string NewSection(std::istringstream& w);
    std::string Melody(std::istringstream& w);
};

std::string Reader::Line(const std::string& key, std::istringstream& w) {
    Given& now = given.back();
    if (key == "tempo") {
        // A word that is no number reads as zero, which Incomplete then refuses.
        w >> piece.tempo;
    } else if (key == "bars") {
        w >> piece.bars;
    } else if (key == "loop") {
        std::string v;
        w >> v;
        piece.loop = v == "yes";
    } else if (key == "voice") {
        Voice v;
        w >> v.name >> v.program >> v.volume;
        // A failed read stores zero, so a missing pan has to be put back to 64, the centre.
        if (!(w >> v.pan)) v.pan = 64;
        // Skips channel 9 counted from zero, which General MIDI keeps for drums: the ninth voice
        // gets channel 8 and the tenth gets 10.
        v.channel = int(piece.voices.size()) >= 9 ? int(piece.voices.size()) + 1 : int(piece.voices.size());
        piece.voices.push_back(v);
    } else if (key == "chords") {
        return Chords(w);
    } else if (key == "part") {
        return Part(w);
    } else if (key == "drums") {
        now.drums = true;
        w >> now.s.drums;
    } else if (key == "dynamics") {
        now.dynamics = true;
        w >> now.s.dynamics_from >> now.s.dynamics_to;
    } else if (key == "section") {
        return NewSection(w);
    } else if (key == "melody") {
        return Melody(w);
    } else {
        return "unknown word " + key;
    }
    return "";
}

std::string Reader::Chords(std::istringstream& w) {
    Given& now = given.back();
    now.chords = true;
    // A second chords line in a section replaces the first, whereas part lines add up.
    now.s.chords.clear();
    std::string c;
    while (w >> c) {
        const char root = char(std::tolower(uint8_t(c[0])));
        if (root < 'a' || root > 'g') return "section " + std::to_string(now.s.bar) + ": unknown chord " + c;
        now.s.chords.push_back(c);
    }
    return "";
}

std::string Reader::Part(std::istringstream& w) {
    Given& now = given.back();
    if (!now.parts) now.s.parts.clear();
    now.parts = true;
    std::string voice, style;
    w >> voice;
    // The flag is already set, so Settle sees an empty list of parts as chosen and does not
    // inherit the earlier ones.
    if (voice == "none") return "";  // a section with no accompaniment
    w >> style;
    now.s.parts.push_back({voice, style});
    return "";
}

std::string Reader::NewSection(std::istringstream& w) {
    Given next;
    w >> next.s.bar;
    // SectionAt and the section lengths depend on rising bars. An equal bar is let through, and
    // Settle merges the two.
    if (next.s.bar < given.back().s.bar)
        return "section " + std::to_string(next.s.bar) + " comes before the one above it";
    given.push_back(next);
    // Melodies in the new section count from its own start again, wherever the voice had got to
    // before.
    cursor.clear();
    return "";
}

std::string Reader::Melody(std::istringstream& w) {
    const Section& now = given.back().s;
    std::string voice, tok;
    w >> voice;
    // A reference into the map, so a second melody line for the same voice goes on where the first
    // stopped. In a section at bar 4, "c4:2 r:2 e4:4" puts notes at 32 and 36 and leaves the
    // cursor at 8.
    double& at = cursor[voice];
    while (w >> tok) {
        size_t colon = tok.find(':');
        const std::string p = tok.substr(0, colon);
        const std::string bar = "bar " + std::to_string(int((now.bar * 8.0 + at) / 8)) + ": ";
        if (colon == std::string::npos) return bar + "note without a length: " + tok;
        // A length in eighths: a number above 0, written whole.
        const std::string written = tok.substr(colon + 1);
        char* end = nullptr;
        const double len = std::strtod(written.c_str(), &end);
        // The end pointer catches trailing text such as "2x"; writing the test as !(len > 0) also
        // refuses a NaN, and the upper bound refuses infinity.
        if (written.empty() || *end != '\0' || !(len > 0) || len > 1024)
            return bar + "note " + p + " has a bad length: " + written;
        // Stays -1 for a rest, which adds no note but still moves the cursor.
        int midi = -1;
        if (p != "r" && !ParsePitch(p, &midi)) return bar + "bad pitch " + p;
        const double start = now.bar * 8.0 + at;
        // Only the start is checked, and only when the bars line has already been read; a rest may
        // run past the end.
        if (midi >= 0 && piece.bars > 0 && start >= piece.bars * 8.0)
            return "bar " + std::to_string(int(start / 8)) + ": note " + p + " starts at or after the end (" +
                   std::to_string(piece.bars) + " bars)";
        // 100 is the velocity before shaping; Load applies Shape once the sections are known.
        if (midi >= 0) piece.notes.push_back({voice, start, len, midi, 100});
        at += len;
    }
    return "";
}

// What a whole score lacks or names wrongly, or the empty string.
std::string Incomplete(const Piece& piece, const std::vector<Given>& given) {
    // Runs after the last line, so a voice may be declared below the melodies and parts that name
    // it.
    if (piece.tempo <= 0 || piece.bars <= 0 || piece.voices.empty())
        return "needs a tempo, bars and at least one voice";
    for (const Note& n : piece.notes)
        if (!piece.FindVoice(n.voice))
            return "bar " + std::to_string(int(n.start / 8)) + ": a melody for no voice: " + n.voice;
    for (const Given& g : given)
        for (const auto& part : g.s.parts)
            if (!piece.FindVoice(part.first)) return "a part for no voice: " + part.first;
    return "";
}

// The header's lines and each section's: what a section leaves out it keeps
// from the one before.
std::vector<Section> Settle(std::vector<Given>& given) {
    std::vector<Section> sections;
    // Goes forwards, so the entry before is already settled and a value passes down through any
    // number of sections that omit it. The last entry is always kept, so the result is never
    // empty.
    for (size_t i = 0; i < given.size(); ++i) {
        Given& g = given[i];
        if (i > 0) {
            const Section& prev = given[i - 1].s;
            if (!g.chords) g.s.chords = prev.chords;
            if (!g.parts) g.s.parts = prev.parts;
            if (!g.drums) g.s.drums = prev.drums;
            // Only the end of the earlier ramp carries over: after 0.6 to 1.0, a section without
            // dynamics holds 1.0 throughout.
            if (!g.dynamics) g.s.dynamics_from = g.s.dynamics_to = prev.dynamics_to;
        }
        // A section at the bar of the next replaces it.
        if (i + 1 < given.size() && given[i + 1].s.bar == g.s.bar) {
            Given& next = given[i + 1];
            if (!next.chords) next.s.chords = g.s.chords, next.chords = !g.s.chords.empty();
            if (!next.parts) next.s.parts = g.s.parts, next.parts = true;
            if (!next.drums) next.s.drums = g.s.drums, next.drums = true;
            // The flag matters here: without it the next pass would flatten the ramp just copied
            // to its end value.
            if (!next.dynamics)
                next.s.dynamics_from = g.s.dynamics_from, next.s.dynamics_to = g.s.dynamics_to, next.dynamics = true;
            continue;
        }
        sections.push_back(g.s);
    }
    return sections;
}

}  // namespace

// Reads the score, fills the piece and returns false with a message at the first fault. Voices,
// notes and sections are appended, so it expects a Piece that holds no score yet.
bool Piece::Load(const std::string& path, std::string* error) {
    name = Stem(path);
    std::ifstream in(path);
    if (!in) {
        *error = path + ": cannot read";
        return false;
    }
    Reader r(*this);
    std::string line, fault;
    while (fault.empty() && std::getline(in, line)) {
        // A comment starts with '#' at the start of a line or after a blank
        // (a '#' inside a word is a sharp).
        if (line.rfind("#", 0) == 0) continue;
        // Cuts at a blank followed by '#', so "f#4:2 # tune" keeps its sharp and loses the remark.
        // Without a match the whole line stays.
        line = line.substr(0, line.find(" #"));
        std::istringstream w(line);
        std::string key;
        if (w >> key) fault = r.Line(key, w);
    }
    if (fault.empty()) fault = Incomplete(*this, r.given);
    if (!fault.empty()) {
        *error = name + ": " + fault;
        return false;
    }
    const std::vector<Section> settled = Settle(r.given);
    sections.insert(sections.end(), settled.begin(), settled.end());
    // Needs the sections, so it follows Settle, and must come before Accompany, whose notes are
    // shaped as they are added and would otherwise be scaled twice. CheckClashes comes last
    // because it reads the harmony Accompany builds.
    for (Note& n : notes) n.velocity = Shape(n.start, n.velocity);
    Accompany();
    return CheckClashes(error);
}

// Null for an unknown name. The pointer is into the vector, so adding a voice can invalidate it.
const Voice* Piece::FindVoice(const std::string& name_) const {
    for (const Voice& v : voices)
        if (v.name == name_) return &v;
    return nullptr;
}

// The last section that starts at or before `at`, in eighths; a time ahead of the first section
// gets the first. There must be at least one section.
const Section& Piece::SectionAt(double at) const {
    size_t k = 0;
    while (k + 1 < sections.size() && sections[k + 1].bar * 8.0 <= at) ++k;
    return sections[k];
}

int Piece::Shape(double at, int velocity) const {
    const Section& s = SectionAt(at);
    // SectionAt returns an element of this same vector, so the pointer difference is its index.
    size_t k = size_t(&s - sections.data());
    const double from = s.bar * 8.0, to = k + 1 < sections.size() ? sections[k + 1].bar * 8.0 : bars * 8.0;
    // With dynamics 0.6 to 1.0 over bars 4 to 8, time 48 is halfway through and scales by 0.8. Bar
    // 6 is third in its phrase (1.03) and this is its first beat (1.0), so a velocity of 100
    // becomes 82.
    const double through = to > from ? std::clamp((at - from) / (to - from), 0.0, 1.0) : 0.0;
    double scale = s.dynamics_from + (s.dynamics_to - s.dynamics_from) * through;
    // The beat: strong first, then third, then the other quarters, then the off-beats.
    const double in_bar = std::fmod(at, 8.0);
    scale *= in_bar < 0.01 ? 1.0 : std::fabs(in_bar - 4) < 0.01 ? 0.95 : std::fmod(in_bar, 2.0) < 0.01 ? 0.9 : 0.84;
    // The four-bar phrase leans towards its third bar.
    static const double kPhrase[4] = {0.95, 0.98, 1.03, 0.96};
    // Phrases are counted from the start of the piece, not of the section.
    scale *= kPhrase[int(at / 8) % 4];
    // Never below 1, because a MIDI note-on with velocity 0 means note-off.
    return std::clamp(int(std::lround(velocity * scale)), 1, 127);
}

// The chords of every section, each list repeating to fill its section.
void Piece::Accompany() {
    for (size_t k = 0; k < sections.size(); ++k) {
        const Section& s = sections[k];
        const double from = s.bar * 8.0, to = k + 1 < sections.size() ? sections[k + 1].bar * 8.0 : bars * 8.0;
        // Without chords a section gets no harmony, and so no accompaniment whatever its parts
        // say.
        if (s.chords.empty()) continue;
        size_t i = 0;
        for (double at = from; at < to;) {
            std::string c = s.chords[i++ % s.chords.size()];
            double len = 8;
            // "Am/2" is Am for half a bar, 4 eighths instead of 8; the suffix must go before
            // ChordTones sees the symbol.
            if (c.size() > 2 && c.substr(c.size() - 2) == "/2") {
                c = c.substr(0, c.size() - 2);
                len = 4;
            }
            int root;
            std::vector<int> tones = ChordTones(c, &root);
            for (int& t : tones) t %= 12;
            // The span is cut at the section's end, so none crosses into the next. The tones
            // stored here are pitch classes, as CheckClashes compares them.
            harmony.push_back({at, std::min(at + len, to), c, tones});
            at += len;
        }
    }
    for (const ChordSpan& span : harmony) {
        const double start = span.start, end = span.end;
        int root;
        // Worked out afresh because the stored tones are folded: a G pad needs 67, 71, 74, and the
        // folded 2 would put its top note at 62.
        std::vector<int> tones = ChordTones(span.symbol, &root);
        for (const auto& [voice, style] : SectionAt(start).parts) {
            auto add = [&](double at, double len, int pitch, int velocity) {
                notes.push_back({voice, at, len, pitch, Shape(at, velocity)});
            };
            if (style == "pad") {
                for (int t : tones) add(start, end - start, 60 + t, 70);
            } else if (style == "arp") {
                int k = 0;
                for (double e = start; e < end; e += 1, ++k) {
                    // Runs up the chord, then again an octave higher, and starts over: C gives 72,
                    // 76, 79, 84, 88, 91, 72, 76 over a bar.
                    int t = tones[size_t(k) % tones.size()] + 72 + (k / int(tones.size()) % 2) * 12;
                    add(e, 1, t, k % 2 ? 62 : 76);
                }
            } else if (style == "bass") {
                // The root, then the chord's third tone for the second half: 36 and 43 for C. A
                // half-bar chord gets only the root.
                for (double e = start; e < end; e += 4)
                    add(e, std::min(4.0, end - e), 36 + ((e - start) == 4 ? tones[2] : root), 100);
            } else if (style == "walk") {
                // Root, third, fifth and octave in quarters, as offsets from the root; a half-bar
                // chord plays the first two.
                const int steps[4] = {0, tones[1] - root, tones[2] - root, 12};
                int k = 0;
                for (double e = start; e < end; e += 2, ++k) add(e, 2, 36 + root + steps[k % 4], k % 2 ? 88 : 104);
            } else if (style == "pulse") {
                int k = 0;
                for (double e = start; e < end; e += 1, ++k)
                    add(e, 1, 36 + root + (k % 8 == 6 ? 12 : 0), k % 2 ? 84 : 104);
            } else if (style == "low") {
                // A held root an octave down: the floor of a quiet section.
                add(start, end - start, 36 + root, 80);
            }
        }
    }
}

// Refuses a long melody note that grates against the harmony, reporting the first it finds. Notes
// under half a bar pass as ornaments, and so do overlaps that short.
bool Piece::CheckClashes(std::string* error) const {
    for (const Note& n : notes) {
        if (n.length < 4) continue;
        const Voice* v = FindVoice(n.voice);
        // A voice with a part in any section counts as accompaniment throughout and is not
        // checked.
        bool melody = true;
        for (const Section& s : sections)
            for (const auto& part : s.parts)
                if (part.first == n.voice) melody = false;
        if (!v || !melody) continue;
        const int pc = n.pitch % 12;
        for (const ChordSpan& c : harmony) {
            const double overlap = std::min(n.start + n.length, c.end) - std::max(n.start, c.start);
            if (overlap < 4) continue;
            bool tone = false, rub = false;
            for (int t : c.tones) {
                tone |= t == pc;
                // A semitone either way, round the octave: f over C is 5 against 4, so it rubs. A
                // note that is itself a chord tone passes, as b does over Cmaj7 beside its c.
                rub |= (pc - t + 12) % 12 == 1 || (t - pc + 12) % 12 == 1;
            }
            if (!tone && rub) {
                *error = name + ": bar " + std::to_string(int(n.start / 8)) + ": note " + NoteName(n.pitch) +
                         " is held a semitone from the chord " + c.symbol;
                return false;
            }
        }
    }
    return true;
}

// Needs a loaded piece. Hits are grouped by bar but not in time order within it, and a style that
// matches no name plays nothing.
std::vector<DrumHit> Piece::DrumHits() const {
    std::vector<DrumHit> hits;
    enum { kKick = 36, kStick = 37, kSnare = 38, kHat = 42, kOpenHat = 46, kCrash = 49, kRide = 51, kTom = 45 };
    for (int bar = 0; bar < bars; ++bar) {
        const double b = bar * 8.0;
        const Section& s = SectionAt(b);
        const bool first = bar == s.bar;  // a section's first bar
        // The next bar lies in another section exactly when its section starts at a different bar,
        // since Settle leaves no two at the same one.
        const bool last = bar + 1 == bars || SectionAt(b + 8).bar != s.bar;
        // Drums go through Shape like the notes, so they follow the section's dynamics and the
        // beat.
        auto hit = [&](double at, int key, int velocity) { hits.push_back({at, key, Shape(at, velocity)}); };
        if (s.drums == "soft") {
            hit(b, kKick, 90);
            hit(b + 4, kKick, 80);
            hit(b + 2, kStick, 70);
            hit(b + 6, kStick, 70);
            for (int e = 0; e < 8; ++e) hit(b + e, kHat, e % 2 ? 40 : 55);
        } else if (s.drums == "drive") {
            for (double k : {0.0, 3.0, 4.0}) hit(b + k, kKick, 110);
            hit(b + 2, kSnare, 105);
            hit(b + 6, kSnare, 105);
            for (int e = 0; e < 8; ++e) hit(b + e, e == 7 ? kOpenHat : kHat, e % 2 ? 60 : 85);
            if (first) hit(b, kCrash, 100);
            if (last) {
                // Two toms and two snares lead out of the section; this fill takes the place of
                // the smaller one that otherwise ends every fourth bar.
                for (double k : {6.0, 6.5, 7.0, 7.5}) hit(b + k, k < 7 ? kTom : kSnare, 95);
            } else if (bar % 4 == 3) {
                hit(b + 7, kSnare, 90);
                hit(b + 7.5, kSnare, 100);
            }
        } else if (s.drums == "march") {
            hit(b, kKick, 105);
            hit(b + 4, kKick, 100);
            // Sixteenths, half an eighth apart: accented on each quarter, lighter on the eighths
            // between and faintest on the rest.
            for (int e = 0; e < 16; ++e) hit(b + e * 0.5, kSnare, e % 4 == 0 ? 95 : e % 2 ? 45 : 65);
            if (first) hit(b, kCrash, 95);
        } else if (s.drums == "brush") {
            for (int q = 0; q < 4; ++q) hit(b + 2 * q, kRide, q % 2 ? 45 : 60);
            hit(b + 6, kStick, 55);
            hit(b, kKick, 70);
        } else if (s.drums == "pulse") {
            // Kick on every beat, nothing else: the ground of a rising section.
            for (int q = 0; q < 4; ++q) hit(b + 2 * q, kKick, 95);
            if (first) hit(b, kCrash, 80);
        }
    }
    return hits;
}

}  // namespace soundgen
