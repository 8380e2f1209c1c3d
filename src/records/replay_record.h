// The record beside every replay the game writes: a small JSON file of ours
// that says what made the replay, so that a replay played with other game
// data (an edited stage script) is told apart from one that shows its game.
// The replay file itself keeps its format; a replay without a record plays
// as it always did.
//
// "r<name>.json" beside "r<name>.qv" (a path not ending in ".qv" takes
// ".json" after it), at most kRecordCap bytes:
//   {"version": 1,            this record's format
//    "game": "1.2.0",         the version of the game that wrote it
//    "data": "9f...",         CourseDigest() of the game that wrote it
//    "kind": "game",          "game" (played from the title), "practice" ...
//    "summary": "frames=F score=S lives=L stage=K cleared=0|1", ...}
// Fields a kind adds (a practice run's start) sit beside these. A record of a newer version is read for the
// fields it shares with this one.
#pragma once

#include <cstddef>
#include <string>

namespace records {

constexpr size_t kRecordCap = 4096;

struct ReplayRecord {
    static constexpr int kVersion = 1;
    int version = kVersion;
    std::string game;  // the game's version
    std::string data;  // the course digest, 16 lower-case hex digits
    std::string kind = "game";
    std::string summary;
};

// Set once at start by the program: its version, and what gives the digest
// of the game data that decides a game's course (read on first use).
struct ReplayRecords {
    std::string version;
    std::string (*course_digest)() = nullptr;
};
extern ReplayRecords g_replay_records;
// The running game's digest ("" when the program set none).
const std::string& CourseDigest();

// The record's path beside a replay's.
std::string RecordPath(const std::string& replay_path);
// The record for a replay this game writes now: its version and digest.
ReplayRecord RecordOfThisGame(const std::string& kind, const std::string& summary);

std::string FormatReplayRecord(const ReplayRecord& r);
// False for text that is no record of ours (not JSON, no version, no kind).
bool ParseReplayRecord(const std::string& text, ReplayRecord* r);

enum class RecordState {
    kNone,       // no record beside the replay
    kSameData,   // made with the data of the running game
    kOtherData,  // made with other game data
    kUnreadable  // something is there that is no record (told as such)
};
RecordState ReadReplayRecord(const std::string& replay_path, ReplayRecord* r = nullptr);
// Writes the record beside `replay_path`; false (with a warning) when it
// could not be written. The replay stands without it.
bool WriteReplayRecord(const std::string& replay_path, const ReplayRecord& r);

// A record's name (a record of a replay's name, "r<name>.json").
bool IsRecordName(const std::string& name);

}  // namespace records
