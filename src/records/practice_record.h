// Practice runs the player keeps: a whole replay in `practice/` in the save
// folder, and beside it the replay's record (replay_record.h) of kind
// "practice", with the fields that say how the run began, so that it is
// played back from the same start:
//    "stage": K            stage practice: stage K (0-2) played alone
//    "taken_over_at": F    a replay taken over at replay frame F: the events
//                          before F are the original's, the player's follow
//    "quarters": 2-4       the speed it was played at, in quarters
//    "left_at": N          a run the player left: its length in game
//                          frames, where a playback stops
#pragma once

#include <cstdint>
#include <string>

namespace records {

struct PracticeRecord {
    int32_t stage = -1;          // stage practice: the stage played alone, else -1
    int64_t taken_over_at = -1;  // a take-over: its replay frame, else -1
    int quarters = 4;
    int64_t left_at = -1;  // a run left through the pause menu: its length
    std::string summary;
};

// The record's JSON text (this game's version and data digest, kind
// "practice", the summary and the start), and back: false for text that is
// no record of a practice run.
std::string FormatPracticeRecord(const PracticeRecord& r);
bool ParsePracticeRecord(const std::string& text, PracticeRecord* r);
// Reads the record beside `replay_path`; false when there is none or it is
// not a practice run's.
bool ReadPracticeRecord(const std::string& replay_path, PracticeRecord* r);

// Writes the recording in progress as a kept practice run, with its record,
// under a name of its own in practice/ (never over another run); false (with
// a warning) when it could not be written.
bool KeepPracticeRun(const PracticeRecord& r, std::string* kept_path);

}  // namespace records
