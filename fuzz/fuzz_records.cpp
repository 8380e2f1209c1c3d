// The small files of ours beside the replays: a replay's record and the
// list's index of figures. Any bytes parse without a crash; a record read
// is written back and reads the same.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "records/records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    records::ReplayRecord r;
    if (records::ParseReplayRecord(text, &r)) {
        records::ReplayRecord again;
        if (!records::ParseReplayRecord(records::FormatReplayRecord(r), &again)) abort();
        if (again.game != r.game || again.data != r.data || again.kind != r.kind || again.summary != r.summary) abort();
    }
    records::ReplayFigures f;
    records::ParseSummary(text, &f);
    records::TakeReplayIndex(text);
    records::IndexedFigures(int64_t(size), 0, &f);
    return 0;
}
