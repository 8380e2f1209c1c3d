// Input: the keyboard under the game's key numbering, the joypad, and the
// headless input script.
#include <algorithm>

#include "media/media_sdl.h"

namespace media {

namespace {

// The game's scan codes (the keyboard numbering the game was designed with)
// and the physical keys they stand for.
struct KeyMap { int code; SDL_Scancode sdl; };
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

bool KeyHeld(int scan_code) {
    Platform* p = P();
    if (p->headless) return p->script.KeyHeld(p->input_frame, scan_code);
    if (!p->window) return false;
    const Uint8* state = SDL_GetKeyboardState(nullptr);
    for (const KeyMap& k : kKeys)
        if (k.code == scan_code) return state[k.sdl] != 0;
    return false;
}

uint32_t JoypadState() {
    Platform* p = P();
    if (p->headless) return p->script.PadState(p->input_frame);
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
        axes(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX), SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
        if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN)) bits |= 1;
        if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) bits |= 2;
        if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) bits |= 4;
        if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP)) bits |= 8;
        // Buttons 1 to 12, in this fixed order: south, east, west, north, left
        // shoulder, right shoulder, back, start, left stick, right stick, left
        // trigger, right trigger (a trigger counts past half way).
        static const SDL_GameControllerButton kOrder[] = {
            SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X,
            SDL_CONTROLLER_BUTTON_Y, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
            SDL_CONTROLLER_BUTTON_BACK, SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_LEFTSTICK,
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
