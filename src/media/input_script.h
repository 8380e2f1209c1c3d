// Scripted input for headless runs. Each line is `FRAME KEY...`: from frame
// step FRAME on, exactly these keys are held until the next line. Keys: up down
// left right z x esc, pad0 ... pad15 for joypad 1 state bits, and k:NAME for
// any key by its place's name (k:S, k:Space; held as kRawKey plus the key's
// place); `-` holds nothing; `#` starts a comment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace media {

class InputScript {
public:
    bool Load(const std::string& path, std::string* error);
    bool Parse(const std::string& text, std::string* error);
    bool KeyHeld(uint32_t frame, int scan_code) const;
    uint32_t PadState(uint32_t frame) const;
    // Every key held at `frame` (the game's codes, and raw keys as above).
    std::vector<int> KeysAt(uint32_t frame) const;
    static constexpr int kRawKey = 1000;

private:
    struct Entry {
        uint32_t frame;
        std::vector<int> keys;
        uint32_t pad;
    };
    const Entry* At(uint32_t frame) const;
    std::vector<Entry> entries_;
};

}  // namespace media
