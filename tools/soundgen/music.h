// A piece of music in the compact note language of assets/music: tempo, bars,
// voices (General MIDI programs), a chord list with accompaniment parts, a
// drum style and melody lines. Times are in eighth notes.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace soundgen {

struct Voice {
    std::string name;
    int program = 0, volume = 100, channel = 0;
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

struct Piece {
    double tempo = 120;
    int bars = 0;
    bool loop = false;
    std::vector<Voice> voices;
    std::vector<std::string> chords;
    std::vector<std::pair<std::string, std::string>> parts;
    std::string drums = "none";
    std::vector<Note> notes;

    bool Load(const std::string& path, std::string* error);
    const Voice* FindVoice(const std::string& name) const;
    std::vector<DrumHit> DrumHits() const;
    double SecondsPerEighth() const { return 30.0 / tempo; }

private:
    void Accompany();
};

}  // namespace soundgen
