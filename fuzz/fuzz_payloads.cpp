// The score table, the configuration and a replay, each holding arbitrary
// payload bytes behind a valid envelope: the payload parsers are reached, not
// stopped at the check sum.
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_fatal.h"
#include "fuzz_io.h"
#include "media/media.h"
#include "records/records.h"

namespace {

void Seal(const std::string& path, const uint8_t* payload, size_t n) {
    std::vector<uint8_t> sealed = records::SealPayload(payload, n, 1230768000u);
    fuzzio::WriteWhole(path, sealed.data(), sealed.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        fuzzio::MakeDirs(fuzzio::ScratchDir() + "/data/sd");
        fuzzio::ThrowOnFatal();
        media::Config c;
        c.headless = true;
        return chdir(fuzzio::ScratchDir().c_str()) == 0 && media::Start(c) == media::StartResult::kOk;
    }();
    if (!ready) return 0;
    std::vector<uint8_t> payload(data, data + size);
    // The table and the configuration take their fixed sizes, zero padded.
    std::vector<uint8_t> table(payload);
    table.resize(140);
    // A name that is not a replay name, or one replay named twice, makes the
    // table damaged: the game's answer is its fatal exit, and only for such a
    // table. The others are read whole.
    auto name_at = [&](int i) { return reinterpret_cast<const char*>(table.data() + 28 * i + 4); };
    bool damaged = false;
    for (int i = 0; i < records::kTableSize; ++i) {
        const char* name = name_at(i);
        damaged = damaged || (name[0] && !records::IsReplayName(name));
        for (int j = 0; j < i && name[0]; ++j) damaged = damaged || strncmp(name, name_at(j), 20) == 0;
    }
    Seal(records::TablePath(), table.data(), table.size());
    if (fuzzio::EndsFatally(records::LoadScoreTable) != damaged) __builtin_trap();
    if (!damaged)
        for (int i = 0; i < records::kTableSize; ++i) {
            records::TableEntry e = records::TableEntryAt(i);
            if (e.name[19] != '\0' || (e.name[0] && !records::IsReplayName(e.name))) __builtin_trap();
            records::TablePlaceFor(e.score);
        }
    std::vector<uint8_t> config(payload);
    config.resize(8);
    Seal(records::ConfigPath(), config.data(), config.size());
    records::LoadConfig();
    // A replay is 4 + 8 E bytes: the rest of the input is cut off.
    std::vector<uint8_t> replay(payload);
    replay.resize(replay.size() < 4 ? 4 : 4 + (replay.size() - 4) / 8 * 8);
    const std::string path = "data/sd/rfuzz.qv";
    Seal(path, replay.data(), replay.size());
    int32_t events = records::ReplayEventsFromSize(records::FileSize(path));
    if (events != int32_t((replay.size() - 4) / 8)) __builtin_trap();
    records::LoadReplay(path, events);
    for (int step = 0; step < 64 && records::g_input.playing_back; ++step) records::InputStep();
    records::EndPlayback();
    return 0;
}
