// Practice runs the player keeps: a whole replay in `practice/` in the save
// folder, and beside it a small record of ours that says how the run began,
// so that it is played back from the same start.
//
// "practice/r<name>.qv": a replay file as any other (replay.h).
// "practice/r<name>.json": {"version": 1, "kind": "practice",
//    "stage": K            (stage practice: stage K, 0-2, played alone)
//  | "taken_over_at": F    (a replay taken over at game frame F: the events
//                           up to F are the original's),
//    "quarters": 2-4       (the speed it was played at, in quarters),
//    "left_at": N          (a run the player left: its length in game
//                           frames, where a playback stops),
//    "summary": "frames=F score=S lives=L stage=K cleared=0|1"}
// A record of a newer version is read for what this one knows.
#pragma once

#include <cstdint>
#include <string>

namespace records {

struct PracticeRecord {
    static constexpr int kVersion = 1;
    int32_t stage = -1;          // stage practice: the stage played alone, else -1
    int64_t taken_over_at = -1;  // a take-over: its game frame, else -1
    int quarters = 4;
    int64_t left_at = -1;  // a run left through the pause menu: its length
    std::string summary;
};

// The JSON text of a record, and back (false for text that is no record).
std::string FormatPracticeRecord(const PracticeRecord& r);
bool ParsePracticeRecord(const std::string& text, PracticeRecord* r);
// The record beside a replay file: its path with ".json" for ".qv".
std::string PracticeRecordPath(const std::string& replay_path);
// Reads the record beside `replay_path`; false when there is none or it is
// not one.
bool ReadPracticeRecord(const std::string& replay_path, PracticeRecord* r);

// Writes the recording in progress as a kept practice run, with its record,
// under a name of its own in practice/ (never over another run); false (with
// a warning) when it could not be written. The recording ends either way.
bool KeepPracticeRun(const PracticeRecord& r, std::string* kept_path);

}  // namespace records
