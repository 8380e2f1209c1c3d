// The player's settings file: any bytes parse, without a crash, to settings
// within their ranges (a bad entry is a warning and its default), and what is
// written back parses again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "records/records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> warnings;
    bool newer = false;
    const records::Settings s =
        records::ParseSettings(std::string(reinterpret_cast<const char*>(data), size), &warnings, &newer);
    if (s.music_volume < 0 || s.music_volume > 10 || s.effect_volume < 0 || s.effect_volume > 10) abort();
    records::ParseSettings(records::FormatSettings(s), &warnings, &newer);
    return 0;
}
