// The configuration: which joypad buttons act as Z and X.
//
// "cfg.qv" in the save folder: an 8-byte payload in the save-file envelope, little-endian:
//   0  4  joypad 1 bit number for Z     4  4  joypad 1 bit number for X
#pragma once

#include <cstdint>
#include <string>

namespace records {

// "cfg.qv" in the save folder.
std::string ConfigPath();

void LoadConfig();
void SaveConfig(int32_t z_bit, int32_t x_bit);

}  // namespace records
