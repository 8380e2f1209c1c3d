// Keys by label in a browser. SDL's browser backend knows each key's place
// (KeyboardEvent.code) but not what the player's layout prints on it, so on
// a French keyboard the key printed Z would answer as W. The page learns the
// labels from the browser (the keyboard layout map where it has one, and
// every key press's KeyboardEvent.key) and hands them here; each frame step
// they are written into SDL's key map, after SDL's own handling of the
// step's events, so the label tests of the input layer see the real layout.
#include <emscripten.h>

#include <cstring>
#include <vector>

#include "media/media_sdl.h"
#include "media/media_web.h"

// SDL's own key map, kept by its keyboard code (not part of its public
// interface; the static library carries it).
extern "C" void SDL_SetKeymap(int start, const SDL_Keycode* keys, int length, SDL_bool send_event);

namespace media {

namespace {

// The keys a layout prints characters on, by the browser's name of the place.
struct PlaceName {
    const char* code;
    SDL_Scancode place;
};
// clang-format off
constexpr PlaceName kPlaces[] = {
    {"Backquote", SDL_SCANCODE_GRAVE}, {"Minus", SDL_SCANCODE_MINUS}, {"Equal", SDL_SCANCODE_EQUALS},
    {"BracketLeft", SDL_SCANCODE_LEFTBRACKET}, {"BracketRight", SDL_SCANCODE_RIGHTBRACKET},
    {"Backslash", SDL_SCANCODE_BACKSLASH}, {"Semicolon", SDL_SCANCODE_SEMICOLON},
    {"Quote", SDL_SCANCODE_APOSTROPHE}, {"Comma", SDL_SCANCODE_COMMA}, {"Period", SDL_SCANCODE_PERIOD},
    {"Slash", SDL_SCANCODE_SLASH}, {"IntlBackslash", SDL_SCANCODE_NONUSBACKSLASH},
};
// clang-format on

SDL_Scancode PlaceOf(const char* code) {
    if (!strncmp(code, "Key", 3) && code[3] >= 'A' && code[3] <= 'Z' && !code[4])
        return SDL_Scancode(SDL_SCANCODE_A + (code[3] - 'A'));
    if (!strncmp(code, "Digit", 5) && code[5] >= '0' && code[5] <= '9' && !code[6])
        return code[5] == '0' ? SDL_SCANCODE_0 : SDL_Scancode(SDL_SCANCODE_1 + (code[5] - '1'));
    for (const PlaceName& p : kPlaces)
        if (!strcmp(code, p.code)) return p.place;
    return SDL_SCANCODE_UNKNOWN;
}

struct Label {
    SDL_Scancode place;
    SDL_Keycode key;
};
std::vector<Label> g_labels;  // every label learned, the latest last

}  // namespace

void LearnPageKeys() {
    for (const Label& l : g_labels) SDL_SetKeymap(l.place, &l.key, 1, SDL_FALSE);
}

}  // namespace media

// Called by the page: the key at `code`'s place prints `label` (a Unicode
// code point, lower case for letters, as SDL's key codes are).
extern "C" EMSCRIPTEN_KEEPALIVE void lt_web_learn_key(const char* code, int label) {
    using media::g_labels;
    const SDL_Scancode place = media::PlaceOf(code);
    if (place == SDL_SCANCODE_UNKNOWN || label <= 32) return;
    for (media::Label& l : g_labels) {
        if (l.place == place) {
            l.key = label;
            return;
        }
    }
    g_labels.push_back({place, SDL_Keycode(label)});
    // A label now on another key leaves the key that carried it by default
    // (the US one), or the label would answer at both places.
    const SDL_Scancode was = SDL_GetScancodeFromKey(SDL_Keycode(label));
    if (was != SDL_SCANCODE_UNKNOWN && was != place) {
        bool learned = false;
        for (const media::Label& l : g_labels) learned = learned || l.place == was;
        if (!learned) g_labels.push_back({was, SDLK_UNKNOWN});
    }
}
