// The four text-script readers (stage, story, staff-roll timing, track list)
// on arbitrary bytes, read as plain files the way the game reads them.
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_io.h"
#include "media/media.h"
#include "game/game.h"
#include "menus/menus.h"
#include "stage/stage.h"

// The same input bytes go into four script files under the scratch folder, and each reader then
// parses its own copy. The paths are relative, so everything after the static block depends on its
// one-time change of directory. Results are checked as well as produced: argument ranges must lie
// inside the script's shared array and path buffers must end in a NUL, and a broken rule traps so
// that the fuzzer sees a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        fuzzio::MakeDirs(fuzzio::ScratchDir() + "/data/res/game");
        fuzzio::MakeDirs(fuzzio::ScratchDir() + "/data/res/roll");
        fuzzio::MakeDirs(fuzzio::ScratchDir() + "/data/res/listen");
        return chdir(fuzzio::ScratchDir().c_str()) == 0;
    }();
    if (!ready) return 0;
    for (const char* path :
         {"data/res/game/stg0.txt", "data/res/game/nv0.txt", "data/res/roll/roll.txt", "data/res/listen/listen.txt"})
        if (!fuzzio::WriteWhole(path, data, size)) return 0;
    stage::EventQueue queue;
    stage::LoadStageScript(queue, "data/res/game/stg0.txt");
    // An event with first 3 and count 2 needs at least 5 args. The sign is tested before the cast
    // makes it unsigned.
    for (const auto& e : queue.script->events)
        if (e.count < 0 || e.first + uint32_t(e.count) > queue.script->args.size()) __builtin_trap();
    std::vector<game::StoryCommand> story;
    game::ReadStoryScript(&story);
    for (const game::StoryCommand& c : story)
        if (c.path[sizeof c.path - 1] != '\0') __builtin_trap();
    game::RollTiming roll = game::ReadRollTiming();
    for (int32_t j : {0, 1, roll.duration}) game::RollOffset(roll, j);
    for (const auto& t : menus::ReadTrackList())
        if (t.path[sizeof t.path - 1] != '\0') __builtin_trap();
    return 0;
}
