// A piece of music in the compact note language of assets/music: tempo, bars,
// voices (General MIDI programs), sections with their own chords,
// accompaniment, drums and dynamics, and melody lines. Times are in eighth
// notes; bars are counted from 0, as the sections name them.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace soundgen {

struct Voice {
    std::string name;
    int program = 0, volume = 100, channel = 0, pan = 64;
};

struct Note {
    std::string voice;
    double start, length;  // eighths
    int pitch, velocity;
};

struct DrumHit {
    double at;  // eighths
    int key, velocity;
};

// From its bar to the next section's: what accompanies the melody. A section
// that leaves a line out keeps the previous section's.
struct Section {
    int bar = 0;
    std::vector<std::string> chords;                         // one a bar; "X/2" takes half a bar
    std::vector<std::pair<std::string, std::string>> parts;  // voice, style
    std::string drums = "none";
    double dynamics_from = 1, dynamics_to = 1;  // velocity scale at its start and its end
};

struct ChordSpan {
    double start, end;  // eighths
    std::string symbol;
    std::vector<int> tones;  // pitch classes
};

struct Piece {
    std::string name;  // the file's, for messages
    double tempo = 120;
    int bars = 0;
    bool loop = false;
    std::vector<Voice> voices;
    std::vector<Section> sections;
    std::vector<Note> notes;
    std::vector<ChordSpan> harmony;

    // False with a message naming the piece (and the bar and note where there
    // is one) for a score that cannot be played as written: an unknown word,
    // a note that starts at or after the end, or a melody note held for half
    // a bar or more a semitone from a tone of its chord.
    bool Load(const std::string& path, std::string* error);
    const Voice* FindVoice(const std::string& name) const;
    std::vector<DrumHit> DrumHits() const;
    double SecondsPerEighth() const { return 30.0 / tempo; }
    // A velocity shaped by where it falls: the section's dynamics, the beat
    // and the four-bar phrase.
    int Shape(double at, int velocity) const;

private:
    const Section& SectionAt(double at) const;
    void Accompany();
    bool CheckClashes(std::string* error) const;
};

}  // namespace soundgen
