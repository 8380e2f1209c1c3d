/*
 * Turns a game's input events into replay files and back, and makes the dated names those files go
 * by. A recording starts in BeginRecording and ends in SealRecording, which packs the events from
 * g_input for WriteReplay to put on disk. Playback runs the other way: the file is read under a
 * size cap, its length gives the event count, its envelope is checked and the events go into
 * g_input. Both directions share that one event list, so starting either empties it first.
 */
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "core/core.h"
#include "media/media.h"
#include "records/records.h"

namespace records {

GameRecord g_record;

namespace {

struct Recording {
    std::string path;  // r<name>.qv in the save folder, or the autoplayer's output
    // Drawn in BeginRecording and written as the first four bytes of the payload; playback skips
    // it.
    int32_t stamp = 0;
};
Recording g_recording;

}  // namespace

// Checks the form only, not the calendar: "9999_99_99_99_99_99" passes. `size` is the room at
// `name` and must be at least 20, the 19 characters and the final zero, before any byte is read.
bool IsReplayName(const char* name, size_t size) {
    static const char kForm[] = "0000_00_00_00_00_00";
    if (size < sizeof kForm) return false;
    for (size_t i = 0; i + 1 < sizeof kForm; ++i) {
        const bool digit = name[i] >= '0' && name[i] <= '9';
        if (kForm[i] == '_' ? name[i] != '_' : !digit) return false;
    }
    return name[sizeof kForm - 1] == '\0';
}

namespace {

constexpr char kReplayPrefix[] = "r", kReplaySuffix[] = ".qv";
constexpr size_t kReplayNameLength = 19;

}  // namespace

// strnlen stops at 19 characters, so a name without a final zero is not read past its field.
std::string ReplayFileName(const char* name) {
    return kReplayPrefix + std::string(name, strnlen(name, kReplayNameLength)) + kReplaySuffix;
}

bool IsReplayFileName(const std::string& file) {
    const size_t prefix = sizeof kReplayPrefix - 1, suffix = sizeof kReplaySuffix - 1;
    // The length, 1 + 19 + 3 = 23, is tested first, which keeps the offsets used after it inside
    // the string.
    return file.size() == prefix + kReplayNameLength + suffix && file.rfind(kReplayPrefix, 0) == 0 &&
           file.compare(prefix + kReplayNameLength, suffix, kReplaySuffix) == 0 &&
           IsReplayName(file.substr(prefix, kReplayNameLength).c_str());
}

std::string ReplayPath(const char* name) { return SavePath(ReplayFileName(name)); }

// Rewrites the name in place, carrying into the larger fields: "2023_12_31_23_59_59" becomes
// "2024_01_01_00_00_00". A name that does not parse becomes "1970_01_01_00_00_01".
void NextSecondName(char name[20]) {
    // Calendar arithmetic on the fields alone: the name is local time, but
    // adding one second to it does not depend on the time zone.
    struct tm t {};
    if (sscanf(name, "%4d_%2d_%2d_%2d_%2d_%2d", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour, &t.tm_min, &t.tm_sec) !=
        6) {
        // A failed sscanf may have filled some of the fields, so all are reset.
        t = tm{};
        t.tm_year = 1970;
        t.tm_mon = t.tm_mday = 1;
    }
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    // timegm and gmtime_r both work in UTC, so no daylight saving change can shift the result.
    time_t s = timegm(&t) + 1;
    gmtime_r(&s, &t);
    snprintf(name, 20, "%04u_%02u_%02u_%02u_%02u_%02u", unsigned(t.tm_year + 1900) % 10000u, unsigned(t.tm_mon + 1),
             unsigned(t.tm_mday), unsigned(t.tm_hour), unsigned(t.tm_min), unsigned(t.tm_sec));
}

void OpenGameRecord() {
    media::DateTime t = media::LocalTime();
    // The remainders hold each field to its width, so the name fits its 19 characters.
    snprintf(g_record.name, sizeof g_record.name, "%04u_%02u_%02u_%02u_%02u_%02u", unsigned(t.year) % 10000u,
             unsigned(t.month) % 100u, unsigned(t.day) % 100u, unsigned(t.hour) % 100u, unsigned(t.minute) % 100u,
             unsigned(t.second) % 100u);
    g_input.event_count = 0;
    if (!g_input.playing_back) BeginRecording(ReplayPath(g_record.name));
}

void BeginRecording(const std::string& path) {
    Input& in = g_input;
    in.replay_frame = 0;
    g_recording.path = path;
    in.events.clear();
    in.next_event = 0;
    in.last_mask = 0;
    in.recording = true;
    in.frozen = false;
    media::SeedRandom(uint32_t(media::CalendarTime()));
    g_recording.stamp = int32_t(media::Random(999999999));
}

// Redirects the recording in progress; its events and stamp are kept, unlike in BeginRecording.
void BeginRecordingPath(const std::string& path) { g_recording.path = path; }

// Payload layout: the stamp, then frame and mask for each event, four bytes apiece, so 3 events
// take 4 + 24 = 28 bytes. The recording is over once this returns; with none in progress the
// result is empty.
std::string SealRecording() {
    Input& in = g_input;
    if (!in.recording) return std::string();
    std::vector<uint8_t> payload(4 + 8 * in.events.size());
    core::Put32(payload.data(), uint32_t(g_recording.stamp));
    size_t at = 4;
    for (const ReplayEvent& e : in.events) {
        core::Put32(payload.data() + at, uint32_t(e.frame));
        core::Put32(payload.data() + at + 4, uint32_t(e.mask));
        at += 8;
    }
    DiscardRecording();
    const std::vector<uint8_t> bytes = SealPayload(payload.data(), payload.size(), uint32_t(media::CalendarTime()));
    return std::string(bytes.begin(), bytes.end());
}

bool WriteReplay(const WriteOptions& options) {
    // Without this test the empty string from SealRecording would be saved as a replay.
    if (!g_input.recording) return false;
    const std::string path = g_recording.path;
    // Not yet durable is still written: the file is in place.
    return WritePlayerFile(path, SealRecording(), options) != WriteResult::kFailed;
}

void DiscardRecording() {
    g_input.events.clear();
    g_input.next_event = 0;
    g_input.recording = false;
    g_input.frozen = false;
}

// Inverts the file layout of envelope, stamp and 8 bytes an event: 24 bytes beyond the first two
// give 3 events, 25 give -1. A count too large for int32_t also gives -1.
int32_t ReplayEventsFromSize(int64_t size) {
    if (size < int64_t(4 + kEnvelope) || (size - int64_t(4 + kEnvelope)) % 8 != 0) return -1;
    int64_t e = (size - int64_t(4 + kEnvelope)) / 8;
    return e > INT32_MAX ? -1 : int32_t(e);
}

namespace {

// Reads a replay whole, within the cap for its kind.
void ReadReplayFile(const std::string& path, std::string* file) {
    const ReadResult r = ReadPlayerFile(path, kReplayFileCap, file);
    if (r == ReadResult::kMissing) core::Fatal(path, "replay file missing");
    if (r == ReadResult::kTooLarge)
        core::Fatal(path, "not a replay file (larger than any replay: " + std::to_string(kReplayFileCap) + " bytes)");
    if (r != ReadResult::kRead) core::Fatal(path, ReadFailure(r, kReplayFileCap));
}

// Checks the file's bytes in place and fills the event list from them.
void StartPlayback(const std::string& path, std::string* file, int32_t events) {
    // The bytes are unsealed where they lie, so `file` must still be sealed on entry and holds the
    // plain payload afterwards. Event k then has its frame at 4 + 8k and its mask at 8 + 8k; for k
    // = 2 that is 20 and 24.
    uint8_t* f = reinterpret_cast<uint8_t*>(file->data());
    std::string cause;
    if (!UnsealInPlace(f, file->size(), 4 + 8 * size_t(events), &cause)) core::Fatal(path, cause);
    Input& in = g_input;
    in.events.clear();
    in.events.reserve(size_t(events));
    for (int32_t k = 0; k < events; ++k)
        in.events.push_back({core::Get32(f + 4 + 8 * size_t(k)), core::Get32(f + 8 + 8 * size_t(k))});
    in.next_event = 0;
    in.replay_frame = 0;
    in.last_mask = 0;
    in.playing_back = true;
}

}  // namespace

void LoadReplay(const std::string& path, int32_t events) {
    // The count comes from the table: it must fit the file before anything is
    // allocated from it.
    std::string file;
    ReadReplayFile(path, &file);
    if (events < 0 || ReplayEventsFromSize(int64_t(file.size())) != events)
        core::Fatal(path, "replay does not match its table entry");
    StartPlayback(path, &file, events);
}

int32_t LoadReplayFile(const std::string& path) {
    std::string file;
    ReadReplayFile(path, &file);
    const int32_t events = ReplayEventsFromSize(int64_t(file.size()));
    if (events < 0) core::Fatal(path, "not a replay file (its size fits no event count)");
    StartPlayback(path, &file, events);
    return events;
}

// Reports a bad file through `cause` and leaves g_input as it was, where the other two loaders end
// in core::Fatal.
bool TryLoadReplayFile(const std::string& path, bool follow_link, std::string* cause) {
    std::string file;
    const ReadResult r = ReadPlayerFile(path, kReplayFileCap, &file, follow_link);
    if (r != ReadResult::kRead) {
        *cause = r == ReadResult::kMissing ? "missing" : ReadFailure(r, kReplayFileCap);
        return false;
    }
    const int32_t events = ReplayEventsFromSize(int64_t(file.size()));
    if (events < 0) {
        *cause = "not a replay file (its size fits no event count)";
        return false;
    }
    // The trial runs on a copy because unsealing changes the bytes, and StartPlayback has to
    // unseal the original itself. Having passed here, the same bytes do not reach its fatal
    // branch.
    std::string copy = file;
    if (!UnsealInPlace(reinterpret_cast<uint8_t*>(copy.data()), copy.size(), 4 + 8 * size_t(events), cause))
        return false;
    StartPlayback(path, &file, events);
    return true;
}

// replay_frame and last_mask keep their values; the next recording or playback resets both.
void EndPlayback() {
    Input& in = g_input;
    in.events.clear();
    in.next_event = 0;
    in.playing_back = false;
    in.leave_playback = false;
}

}  // namespace records
