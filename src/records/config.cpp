#include "core/core.h"
#include "records/records.h"

namespace records {

std::string ConfigPath() { return SavePath("cfg.qv"); }

void LoadConfig() {
    if (!FileExists(ConfigPath())) return;  // the defaults, 4 and 5
    uint8_t p[8];
    ReadSaveFile(ConfigPath(), p, sizeof p);
    // Taken as read: the input step uses them modulo 32.
    g_input.pad_bits[kZ] = core::Get32(p);
    g_input.pad_bits[kX] = core::Get32(p + 4);
}

void SaveConfig(int32_t z_bit, int32_t x_bit) {
    g_input.pad_bits[kZ] = z_bit;
    g_input.pad_bits[kX] = x_bit;
    uint8_t p[8];
    core::Put32(p, uint32_t(z_bit));
    core::Put32(p + 4, uint32_t(x_bit));
    WriteSaveFile(ConfigPath(), p, sizeof p);
}

}  // namespace records
