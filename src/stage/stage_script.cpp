#include "core/core.h"
#include "stage/stage.h"
#include "media/media.h"

namespace stage {

std::shared_ptr<const StageScript> ParseStageScript(int file) {
    auto script = std::make_shared<StageScript>();
    char tok[core::kMaxToken + 1];
    core::ReadToken(file, tok, sizeof tok);
    int32_t n = core::ParseInt(tok);
    core::ReadToken(file, tok, sizeof tok);
    float m = float(core::ParseInt(tok));
    uint32_t frame = 0;  // running sum; wraps like the 32-bit counter it is
    for (int32_t c = 0; c < n; ++c) {
        core::ReadToken(file, tok, sizeof tok);
        if (!tok[0]) break;  // the file ended
        float t = core::ParseFloat(tok);
        if (media::FileEof(file)) break;
        char letter = char(core::ReadSymbol(file));
        std::vector<int32_t> args;
        bool complete = false;
        for (;;) {
            core::ReadToken(file, tok, sizeof tok);
            if (!tok[0]) break;
            if (tok[0] == 'e') {
                complete = true;
                break;
            }
            // Arguments past the 32nd are read and dropped.
            if (int(args.size()) < kMaxArgs) args.push_back(core::ParseInt(tok));
        }
        if (!complete) break;
        // Each delay is truncated on its own, after rounding the product to
        // single precision.
        float product = t * m;
        frame += uint32_t(core::Trunc(product));
        script->events.push_back({int32_t(frame), letter, int32_t(args.size()), uint32_t(script->args.size())});
        script->args.insert(script->args.end(), args.begin(), args.end());
    }
    return script;
}

void LoadStageScript(EventQueue& queue, const char* path) {
    queue.next = 0;
    queue.frame = 0;
    int file = media::FileOpen(path);
    if (!file) {
        queue.script = std::make_shared<StageScript>();
        return;
    }
    queue.script = ParseStageScript(file);
    media::FileClose(file);
}

}  // namespace stage
