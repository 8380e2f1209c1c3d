#include "stage/stage_script.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "media/media.h"

namespace stage {

bool IsSeparator(uint8_t c) { return c == 0 || c == 13 || c == 10 || c == 32 || c == 44; }

void ReadToken(int file, char* buf, size_t cap) {
    size_t n = 0;
    buf[0] = '\0';
    while (!media::FileEof(file)) {
        uint8_t c;
        if (media::FileRead(file, &c, 1) != 1) break;
        if (IsSeparator(c)) {
            if (n == 0) continue;
            break;
        }
        if (n + 1 < cap) buf[n++] = char(c);
    }
    buf[n] = '\0';
}

uint8_t ReadSymbol(int file) {
    uint8_t last = 0;
    while (!media::FileEof(file)) {
        if (media::FileRead(file, &last, 1) != 1) break;
        if (!IsSeparator(last)) return last;
    }
    return last;
}

int32_t ParseInt(const char* s) {
    long long v = strtoll(s, nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return int32_t(v);
}

float ParseFloat(const char* s) { return float(strtod(s, nullptr)); }

namespace {

// Truncation toward zero that stays defined for any float.
int32_t TruncToInt(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return int32_t(v);
}

}  // namespace

std::shared_ptr<const StageScript> ParseStageScript(int file) {
    auto script = std::make_shared<StageScript>();
    char tok[kMaxToken + 1];
    ReadToken(file, tok, sizeof tok);
    int32_t n = ParseInt(tok);
    ReadToken(file, tok, sizeof tok);
    float m = float(ParseInt(tok));
    uint32_t frame = 0;  // running sum; wraps like the 32-bit counter it is
    for (int32_t c = 0; c < n; ++c) {
        ReadToken(file, tok, sizeof tok);
        if (!tok[0]) break;  // the file ended
        float t = ParseFloat(tok);
        if (media::FileEof(file)) break;
        char letter = char(ReadSymbol(file));
        std::vector<int32_t> args;
        bool complete = false;
        for (;;) {
            ReadToken(file, tok, sizeof tok);
            if (!tok[0]) break;
            if (tok[0] == 'e') {
                complete = true;
                break;
            }
            // Arguments past the 32nd are read and dropped.
            if (int(args.size()) < kMaxArgs) args.push_back(ParseInt(tok));
        }
        if (!complete) break;
        // Each delay is truncated on its own, after rounding the product to
        // single precision.
        float product = t * m;
        frame += uint32_t(TruncToInt(product));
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
