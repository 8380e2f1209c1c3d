/*
 * Turns a text script into a list of frame-stamped entries and answers what is held at a given
 * frame. Load reads the file and hands its text to Parse, which splits lines into words, lets
 * AddWord fill in keys and pad bits, and sorts the result by frame. KeyHeld, KeysAt and PadState
 * then look up the entry in force through At, which depends on that sorting.
 */
#include "media/input_script.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "media/media.h"

namespace media {

namespace {

// Key names with spaces are written with underscores: k:Left_Shift.
std::string Spaced(std::string name) {
    std::replace(name.begin(), name.end(), '_', ' ');
    return name;
}

// Adds what one word of a line holds: a button's key, a key by its place's
// name, or a joypad bit; false for a word that names none.
bool AddWord(const std::string& word, std::vector<int>* keys, uint32_t* pad) {
    static const std::pair<const char*, int> kButtons[] = {{"up", kKeyUp},       {"down", kKeyDown}, {"left", kKeyLeft},
                                                           {"right", kKeyRight}, {"z", kKeyZ},       {"x", kKeyX},
                                                           {"esc", kKeyEscape}};
    for (const auto& [name, key] : kButtons) {
        if (word != name) continue;
        keys->push_back(key);
        return true;
    }
    // The offset keeps raw keys apart from the game's own scan codes, the largest of which here is
    // 208: raw key 22 is stored as 1022.
    if (word.rfind("k:", 0) == 0 && RawKeyFromName(Spaced(word.substr(2))) > 0) {
        keys->push_back(InputScript::kRawKey + RawKeyFromName(Spaced(word.substr(2))));
        return true;
    }
    // The length and digit tests come first so that std::stoi cannot throw; "pad15" sets bit 15,
    // while "pad16" and "pad" are refused.
    if (word.rfind("pad", 0) == 0 && word.size() > 3 && word.size() <= 5 &&
        word.find_first_not_of("0123456789", 3) == std::string::npos && std::stoi(word.substr(3)) < 16) {
        *pad |= 1u << std::stoi(word.substr(3));
        return true;
    }
    return false;
}

}  // namespace

bool InputScript::Load(const std::string& path, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = "cannot open input script";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return Parse(ss.str(), error);
}

bool InputScript::Parse(const std::string& text, std::string* error) {
    entries_.clear();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // Without a '#', find gives npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string word;
        if (!(words >> word)) continue;
        Entry e{0, {}, 0};
        try {
            e.frame = uint32_t(std::stoul(word));
        } catch (...) {
            *error = "input script line " + std::to_string(number) + ": bad frame number";
            return false;
        }
        while (words >> word) {
            // Adds nothing, yet the entry is still stored, so "120 -" releases everything from
            // frame 120.
            if (word == "-") continue;
            if (!AddWord(word, &e.keys, &e.pad)) {
                // The word as it stands, cut short: the caller escapes the message.
                *error = "input script line " + std::to_string(number) + ": unknown key " +
                         (word.size() > 40 ? word.substr(0, 40) + "..." : word);
                return false;
            }
        }
        entries_.push_back(e);
    }
    // Stable, so of two lines for the same frame the later one in the file wins in At.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.frame < b.frame; });
    return true;
}

// With entries at 10 and 50, frame 30 gives the one at 10 and frame 5 gives null. The pointer goes
// into entries_, so the next Parse invalidates it.
const InputScript::Entry* InputScript::At(uint32_t frame) const {
    const Entry* found = nullptr;
    for (const Entry& e : entries_) {
        if (e.frame > frame) break;
        found = &e;
    }
    return found;
}

bool InputScript::KeyHeld(uint32_t frame, int scan_code) const {
    const Entry* e = At(frame);
    return e && std::find(e->keys.begin(), e->keys.end(), scan_code) != e->keys.end();
}

std::vector<int> InputScript::KeysAt(uint32_t frame) const {
    const Entry* e = At(frame);
    return e ? e->keys : std::vector<int>{};
}

uint32_t InputScript::PadState(uint32_t frame) const {
    const Entry* e = At(frame);
    return e ? e->pad : 0;
}

}  // namespace media
