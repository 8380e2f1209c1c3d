// The player's settings file: any bytes parse, without a crash, to settings
// within their ranges (a bad entry is a warning and its default), every
// warning is one short line with no control byte, and what is written back
// parses again to the same settings.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "records/records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> warnings;
    records::SettingsFile file;
    const records::Settings s =
        records::ParseSettings(std::string(reinterpret_cast<const char*>(data), size), &warnings, &file);
    if (s.music_volume < 0 || s.music_volume > 10 || s.effect_volume < 0 || s.effect_volume > 10) abort();
    for (const std::string& w : warnings) {
        if (w.size() > 300) abort();
        for (unsigned char c : w)
            if (c < 0x20 || c == 0x7f) abort();
    }
    warnings.clear();
    if (records::ParseSettings(records::FormatSettings(s), &warnings, &file) != s || !warnings.empty()) abort();
    return 0;
}
