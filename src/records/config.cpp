#include "records/config.h"

#include "records/input.h"
#include "records/save_file.h"

namespace records {

void LoadConfig() {
    if (!FileExists(kConfigPath)) return;  // the defaults, 4 and 5
    uint8_t p[8];
    ReadSaveFile(kConfigPath, p, sizeof p);
    auto get = [&](int at) {
        return int32_t(uint32_t(p[at]) | (uint32_t(p[at + 1]) << 8) | (uint32_t(p[at + 2]) << 16) |
                       (uint32_t(p[at + 3]) << 24));
    };
    // Taken as read: the input step uses them modulo 32.
    g_input.pad_bits[kZ] = get(0);
    g_input.pad_bits[kX] = get(4);
}

void SaveConfig(int32_t z_bit, int32_t x_bit) {
    g_input.pad_bits[kZ] = z_bit;
    g_input.pad_bits[kX] = x_bit;
    uint8_t p[8];
    for (int i = 0; i < 4; ++i) {
        p[i] = uint8_t(uint32_t(z_bit) >> (8 * i));
        p[4 + i] = uint8_t(uint32_t(x_bit) >> (8 * i));
    }
    WriteSaveFile(kConfigPath, p, sizeof p);
}

}  // namespace records
