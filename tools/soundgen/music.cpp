// Reads a piece in the compact note language of assets/music and turns it
// into timed MIDI-like events.
#include "music.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace soundgen {

namespace {

// Semitone of a note name: c d e f g a b with # or b.
bool ParsePitch(const std::string& s, int* midi) {
    static const int kSteps[7] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
    if (s.empty() || s[0] < 'a' || s[0] > 'g') return false;
    int n = kSteps[s[0] - 'a'];
    size_t i = 1;
    if (i < s.size() && s[i] == '#') n++, i++;
    else if (i < s.size() && s[i] == 'b' && i + 1 < s.size() && std::isdigit(uint8_t(s[i + 1]))) n--, i++;
    if (i >= s.size() || !std::isdigit(uint8_t(s[i]))) return false;
    int octave = std::stoi(s.substr(i));
    *midi = 12 * (octave + 1) + n;
    return true;
}

// Chord tones (as semitones above C4's octave base) from a symbol like Am, F#7, Bb, Edim, Gsus.
std::vector<int> ChordTones(const std::string& sym, int* root_out) {
    static const int kRoots[7] = {9, 11, 0, 2, 4, 5, 7};
    int root = kRoots[std::tolower(sym[0]) - 'a'];
    size_t i = 1;
    if (i < sym.size() && sym[i] == '#') root++, i++;
    if (i < sym.size() && sym[i] == 'b') root--, i++;
    std::string q = sym.substr(i);
    std::vector<int> iv = {0, 4, 7};
    if (q.rfind("m", 0) == 0 && q.rfind("maj", 0) != 0) iv = {0, 3, 7};
    if (q == "dim") iv = {0, 3, 6};
    if (q == "sus") iv = {0, 5, 7};
    if (q.find('7') != std::string::npos) iv.push_back(q.rfind("maj", 0) == 0 ? 11 : 10);
    *root_out = (root + 12) % 12;
    for (int& t : iv) t += *root_out;
    return iv;
}

}  // namespace

bool Piece::Load(const std::string& path, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = path + ": cannot read";
        return false;
    }
    std::string line;
    int section = 0;
    std::map<std::string, double> cursor;  // eighths from the section start, per voice
    while (std::getline(in, line)) {
        // A comment starts with '#' at the start of a line or after a blank
        // (a '#' inside a word is a sharp).
        if (line.rfind("#", 0) == 0) continue;
        line = line.substr(0, line.find(" #"));
        std::istringstream w(line);
        std::string key;
        if (!(w >> key)) continue;
        if (key == "tempo") w >> tempo;
        else if (key == "bars") w >> bars;
        else if (key == "loop") { std::string v; w >> v; loop = v == "yes"; }
        else if (key == "voice") {
            Voice v;
            w >> v.name >> v.program >> v.volume;
            v.channel = int(voices.size()) >= 9 ? int(voices.size()) + 1 : int(voices.size());
            voices.push_back(v);
        } else if (key == "chords") {
            std::string c;
            while (w >> c) chords.push_back(c);
        } else if (key == "part") {
            std::string voice, style;
            w >> voice >> style;
            parts.push_back({voice, style});
        } else if (key == "drums") w >> drums;
        else if (key == "section") {
            w >> section;
            cursor.clear();
        } else if (key == "melody") {
            std::string voice, tok;
            w >> voice;
            double& at = cursor[voice];
            while (w >> tok) {
                size_t colon = tok.find(':');
                if (colon == std::string::npos) {
                    *error = path + ": note without a length: " + tok;
                    return false;
                }
                double len = std::stod(tok.substr(colon + 1));
                std::string p = tok.substr(0, colon);
                int midi = -1;
                if (p != "r" && !ParsePitch(p, &midi)) {
                    *error = path + ": bad pitch " + p;
                    return false;
                }
                if (midi >= 0) notes.push_back({voice, section * 8.0 + at, len, midi, 100});
                at += len;
            }
        } else {
            *error = path + ": unknown word " + key;
            return false;
        }
    }
    if (tempo <= 0 || bars <= 0 || voices.empty()) {
        *error = path + ": needs a tempo, bars and at least one voice";
        return false;
    }
    Accompany();
    return true;
}

const Voice* Piece::FindVoice(const std::string& name) const {
    for (const Voice& v : voices)
        if (v.name == name) return &v;
    return nullptr;
}

// The chord of every half bar, the list repeating to fill the piece.
void Piece::Accompany() {
    if (chords.empty()) return;
    std::vector<std::pair<double, std::string>> spans;  // start in eighths, symbol
    double at = 0;
    size_t i = 0;
    while (at < bars * 8.0) {
        std::string c = chords[i++ % chords.size()];
        double len = 8;
        if (c.size() > 2 && c.substr(c.size() - 2) == "/2") {
            c = c.substr(0, c.size() - 2);
            len = 4;
        }
        spans.push_back({at, c});
        at += len;
    }
    for (size_t s = 0; s < spans.size(); ++s) {
        double start = spans[s].first;
        double end = s + 1 < spans.size() ? spans[s + 1].first : bars * 8.0;
        int root;
        std::vector<int> tones = ChordTones(spans[s].second, &root);
        for (const auto& [voice, style] : parts) {
            if (style == "pad") {
                for (int t : tones) notes.push_back({voice, start, end - start, 60 + t, 70});
            } else if (style == "arp") {
                int k = 0;
                for (double e = start; e < end; e += 1, ++k) {
                    int t = tones[size_t(k) % tones.size()] + 72 + (k / int(tones.size()) % 2) * 12;
                    notes.push_back({voice, e, 1, t, k % 2 ? 62 : 76});
                }
            } else if (style == "bass") {
                for (double e = start; e < end; e += 4)
                    notes.push_back({voice, e, std::min(4.0, end - e), 36 + ((e - start) == 4 ? tones[2] : root), 100});
            } else if (style == "walk") {
                const int steps[4] = {0, tones[1] - root, tones[2] - root, 12};
                int k = 0;
                for (double e = start; e < end; e += 2, ++k)
                    notes.push_back({voice, e, 2, 36 + root + steps[k % 4], k % 2 ? 88 : 104});
            } else if (style == "pulse") {
                int k = 0;
                for (double e = start; e < end; e += 1, ++k)
                    notes.push_back({voice, e, 1, 36 + root + (k % 8 == 6 ? 12 : 0), k % 2 ? 84 : 104});
            }
        }
    }
}

std::vector<DrumHit> Piece::DrumHits() const {
    std::vector<DrumHit> hits;
    enum { kKick = 36, kStick = 37, kSnare = 38, kHat = 42, kOpenHat = 46, kCrash = 49, kRide = 51 };
    for (int bar = 0; bar < bars; ++bar) {
        double b = bar * 8.0;
        if (drums == "soft") {
            hits.push_back({b, kKick, 90});
            hits.push_back({b + 4, kKick, 80});
            hits.push_back({b + 2, kStick, 70});
            hits.push_back({b + 6, kStick, 70});
            for (int e = 0; e < 8; ++e) hits.push_back({b + e, kHat, e % 2 ? 40 : 55});
        } else if (drums == "drive") {
            for (double k : {0.0, 3.0, 4.0}) hits.push_back({b + k, kKick, 110});
            hits.push_back({b + 2, kSnare, 105});
            hits.push_back({b + 6, kSnare, 105});
            for (int e = 0; e < 8; ++e) hits.push_back({b + e, e == 7 ? kOpenHat : kHat, e % 2 ? 60 : 85});
            if (bar % 8 == 0) hits.push_back({b, kCrash, 100});
            if (bar % 4 == 3) {
                hits.push_back({b + 7, kSnare, 90});
                hits.push_back({b + 7.5, kSnare, 100});
            }
        } else if (drums == "march") {
            hits.push_back({b, kKick, 105});
            hits.push_back({b + 4, kKick, 100});
            for (int e = 0; e < 16; ++e) hits.push_back({b + e * 0.5, kSnare, e % 4 == 0 ? 95 : e % 2 ? 45 : 65});
            if (bar % 8 == 0) hits.push_back({b, kCrash, 95});
        } else if (drums == "brush") {
            for (int q = 0; q < 4; ++q) hits.push_back({b + 2 * q, kRide, q % 2 ? 45 : 60});
            hits.push_back({b + 6, kStick, 55});
            hits.push_back({b, kKick, 70});
        }
    }
    return hits;
}

}  // namespace soundgen
