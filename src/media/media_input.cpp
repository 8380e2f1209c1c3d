// Input: the keyboard under the game's key numbering, the joypad, and the
// headless input script.
#include <algorithm>

#include "media/media_sdl.h"

namespace media {

namespace {

// The game's scan codes (the keyboard numbering the game was designed with)
// and the physical keys they stand for.
struct KeyMap {
    int code;
    SDL_Scancode sdl;
};
// clang-format off
constexpr KeyMap kKeys[] = {
    {1, SDL_SCANCODE_ESCAPE}, {2, SDL_SCANCODE_1}, {3, SDL_SCANCODE_2}, {4, SDL_SCANCODE_3},
    {5, SDL_SCANCODE_4}, {6, SDL_SCANCODE_5}, {7, SDL_SCANCODE_6}, {8, SDL_SCANCODE_7},
    {9, SDL_SCANCODE_8}, {10, SDL_SCANCODE_9}, {11, SDL_SCANCODE_0}, {14, SDL_SCANCODE_BACKSPACE},
    {15, SDL_SCANCODE_TAB}, {16, SDL_SCANCODE_Q}, {17, SDL_SCANCODE_W}, {18, SDL_SCANCODE_E},
    {19, SDL_SCANCODE_R}, {20, SDL_SCANCODE_T}, {21, SDL_SCANCODE_Y}, {22, SDL_SCANCODE_U},
    {23, SDL_SCANCODE_I}, {24, SDL_SCANCODE_O}, {25, SDL_SCANCODE_P}, {28, SDL_SCANCODE_RETURN},
    {29, SDL_SCANCODE_LCTRL}, {30, SDL_SCANCODE_A}, {31, SDL_SCANCODE_S}, {32, SDL_SCANCODE_D},
    {33, SDL_SCANCODE_F}, {34, SDL_SCANCODE_G}, {35, SDL_SCANCODE_H}, {36, SDL_SCANCODE_J},
    {37, SDL_SCANCODE_K}, {38, SDL_SCANCODE_L}, {42, SDL_SCANCODE_LSHIFT}, {44, SDL_SCANCODE_Z},
    {45, SDL_SCANCODE_X}, {46, SDL_SCANCODE_C}, {47, SDL_SCANCODE_V}, {48, SDL_SCANCODE_B},
    {49, SDL_SCANCODE_N}, {50, SDL_SCANCODE_M}, {54, SDL_SCANCODE_RSHIFT}, {56, SDL_SCANCODE_LALT},
    {57, SDL_SCANCODE_SPACE}, {157, SDL_SCANCODE_RCTRL}, {184, SDL_SCANCODE_RALT},
    {200, SDL_SCANCODE_UP}, {203, SDL_SCANCODE_LEFT}, {205, SDL_SCANCODE_RIGHT}, {208, SDL_SCANCODE_DOWN},
};
// clang-format on

}  // namespace

void OpenPads() {
    Platform* p = P();
    if (p->pad || p->stick) return;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_IsGameController(i)) {
            if ((p->pad = SDL_GameControllerOpen(i))) return;
        } else if ((p->stick = SDL_JoystickOpen(i))) {
            return;
        }
    }
}

void ClosePads() {
    Platform* p = P();
    if (p->pad) SDL_GameControllerClose(p->pad);
    if (p->stick) SDL_JoystickClose(p->stick);
    p->pad = nullptr;
    p->stick = nullptr;
}

// ---- input --------------------------------------------------------------------------

namespace {

// The six buttons' keys: the game's code, the key at its place, and the key
// code of its label.
struct ButtonKey {
    int code;
    SDL_Scancode place;
    SDL_Keycode label;
};
constexpr ButtonKey kButtons[6] = {
    {kKeyDown, SDL_SCANCODE_DOWN, SDLK_DOWN},
    {kKeyLeft, SDL_SCANCODE_LEFT, SDLK_LEFT},
    {kKeyRight, SDL_SCANCODE_RIGHT, SDLK_RIGHT},
    {kKeyUp, SDL_SCANCODE_UP, SDLK_UP},
    {kKeyZ, SDL_SCANCODE_Z, SDLK_z},
    {kKeyX, SDL_SCANCODE_X, SDLK_x},
};

int ButtonIndex(int scan_code) {
    for (int b = 0; b < 6; ++b)
        if (kButtons[b].code == scan_code) return b;
    return -1;
}

// Whether a raw key is taken by a button other than `b`: a key the player
// chose, or the place of a button that keeps its place.
bool TakenByAnother(int b, int key) {
    const Platform* p = P();
    for (int c = 0; c < 6; ++c) {
        if (c == b) continue;
        if (p->button_key[c] == key || (p->button_key[c] == 0 && int(kButtons[c].place) == key)) return true;
    }
    return false;
}

std::vector<int> KeysOf(int b) {
    const Platform* p = P();
    if (p->button_key[b]) return {p->button_key[b]};
    std::vector<int> keys;
    const int place = int(kButtons[b].place);
    // A key the player gave another button is that button's alone.
    bool chosen_elsewhere = false;
    for (int c = 0; c < 6; ++c) chosen_elsewhere = chosen_elsewhere || p->button_key[c] == place;
    if (!chosen_elsewhere) keys.push_back(place);
    // The label's key, unless the layout puts it on another button's key:
    // there the place wins.
    const int label = p->headless ? 0 : int(SDL_GetScancodeFromKey(kButtons[b].label));
    if (label > 0 && label != place && !TakenByAnother(b, label)) keys.push_back(label);
    return keys;
}

}  // namespace

namespace {

// Headless, a raw key is held when the script holds it by name (k:NAME) or,
// for a button's own place, by the button's word (up, z ...): the script
// names keys, and the settings' keys decide which button each one drives,
// as in a window.
bool ScriptRawKeyHeld(const Platform* p, int raw_key) {
    if (p->script.KeyHeld(p->input_frame, InputScript::kRawKey + raw_key)) return true;
    for (const ButtonKey& b : kButtons)
        if (int(b.place) == raw_key && p->script.KeyHeld(p->input_frame, b.code)) return true;
    return false;
}

}  // namespace

bool KeyHeld(int scan_code) {
    Platform* p = P();
    if (p->headless) {
        if (int b = ButtonIndex(scan_code); b >= 0) {
            for (int key : KeysOf(b))
                if (ScriptRawKeyHeld(p, key)) return true;
            return false;
        }
        return p->script.KeyHeld(p->input_frame, scan_code);
    }
    if (!p->window) return false;
    const Uint8* state = SDL_GetKeyboardState(nullptr);
    if (int b = ButtonIndex(scan_code); b >= 0) {
        for (int key : KeysOf(b))
            if (state[key]) return true;
        return false;
    }
    for (const KeyMap& k : kKeys)
        if (k.code == scan_code) return state[k.sdl] != 0;
    return false;
}

bool SetButtonKey(int scan_code, int raw_key) {
    const int b = ButtonIndex(scan_code);
    if (b < 0 || raw_key < 0 || raw_key >= SDL_NUM_SCANCODES) return false;
    P()->button_key[b] = raw_key;
    return true;
}

std::vector<int> ButtonKeys(int scan_code) {
    const int b = ButtonIndex(scan_code);
    return b < 0 ? std::vector<int>{} : KeysOf(b);
}

int TakeRawKeyPress() {
    Platform* p = P();
    if (p->headless) {
        // A raw key that starts to be held at this step (looked at once a step).
        const uint32_t f = p->input_frame;
        if (f == p->raw_frame) return 0;
        p->raw_frame = f;
        const std::vector<int> now = p->script.KeysAt(f);
        const std::vector<int> before = f > 0 ? p->script.KeysAt(f - 1) : std::vector<int>{};
        for (int k : now)
            if (k > InputScript::kRawKey && std::find(before.begin(), before.end(), k) == before.end())
                return k - InputScript::kRawKey;
        return 0;
    }
    const int key = p->raw_press;
    p->raw_press = 0;
    return key;
}

std::string RawKeyName(int raw_key) {
    if (raw_key <= 0 || raw_key >= SDL_NUM_SCANCODES) return "";
    return SDL_GetScancodeName(SDL_Scancode(raw_key));
}

int RawKeyFromName(const std::string& name) {
    if (name.empty()) return 0;
    return std::max(0, int(SDL_GetScancodeFromName(name.c_str())));
}

std::string RawKeyLabel(int raw_key) {
    if (raw_key <= 0 || raw_key >= SDL_NUM_SCANCODES) return "";
    if (P()->headless) return RawKeyName(raw_key);  // no layout: the place's own name
    const char* label = SDL_GetKeyName(SDL_GetKeyFromScancode(SDL_Scancode(raw_key)));
    return label && *label ? label : RawKeyName(raw_key);
}

int RawKeyOfLetter(char letter) {
    if (letter < 'A' || letter > 'Z') return 0;
    if (!P()->headless) {
        const int key = int(SDL_GetScancodeFromKey(SDL_Keycode(letter - 'A' + 'a')));
        if (key > 0) return key;
    }
    return RawKeyFromName(std::string(1, letter));
}

bool PadConnected() {
    const Platform* p = P();
    return p->headless ? p->script_pad : p->pad || p->stick;
}

uint32_t JoypadState() {
    Platform* p = P();
    if (p->headless) {
        const uint32_t bits = p->script.PadState(p->input_frame);
        p->script_pad = p->script_pad || bits != 0;
        return bits;
    }
    constexpr int kDeadZone = 32767 / 4;
    uint32_t bits = 0;
    auto axes = [&](int x, int y) {
        if (y > kDeadZone) bits |= 1;
        if (x < -kDeadZone) bits |= 2;
        if (x > kDeadZone) bits |= 4;
        if (y < -kDeadZone) bits |= 8;
    };
    if (p->pad) {
        SDL_GameController* c = p->pad;
        axes(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX),
             SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
        if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN)) bits |= 1;
        if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) bits |= 2;
        if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) bits |= 4;
        if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP)) bits |= 8;
        // Buttons 1 to 12, in this fixed order: south, east, west, north, left
        // shoulder, right shoulder, back, start, left stick, right stick, left
        // trigger, right trigger (a trigger counts past half way).
        static const SDL_GameControllerButton kOrder[] = {SDL_CONTROLLER_BUTTON_A,
                                                          SDL_CONTROLLER_BUTTON_B,
                                                          SDL_CONTROLLER_BUTTON_X,
                                                          SDL_CONTROLLER_BUTTON_Y,
                                                          SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
                                                          SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
                                                          SDL_CONTROLLER_BUTTON_BACK,
                                                          SDL_CONTROLLER_BUTTON_START,
                                                          SDL_CONTROLLER_BUTTON_LEFTSTICK,
                                                          SDL_CONTROLLER_BUTTON_RIGHTSTICK};
        int k = 0;
        for (SDL_GameControllerButton b : kOrder) {
            if (SDL_GameControllerGetButton(c, b)) bits |= 1u << (4 + k);
            ++k;
        }
        if (SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > 16384) bits |= 1u << 14;
        if (SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > 16384) bits |= 1u << 15;
    } else if (p->stick) {
        SDL_Joystick* j = p->stick;
        axes(SDL_JoystickGetAxis(j, 0), SDL_JoystickGetAxis(j, 1));
        if (SDL_JoystickNumHats(j) > 0) {
            Uint8 hat = SDL_JoystickGetHat(j, 0);
            if (hat & SDL_HAT_DOWN) bits |= 1;
            if (hat & SDL_HAT_LEFT) bits |= 2;
            if (hat & SDL_HAT_RIGHT) bits |= 4;
            if (hat & SDL_HAT_UP) bits |= 8;
        }
        int n = std::min(SDL_JoystickNumButtons(j), 28);
        for (int k = 0; k < n; ++k)
            if (SDL_JoystickGetButton(j, k)) bits |= 1u << (4 + k);
    }
    return bits;
}

bool LoadInputScript(const std::string& path, std::string* error) { return P()->script.Load(path, error); }
void SetInputFrame(uint32_t frame_step) { P()->input_frame = frame_step; }

}  // namespace media
