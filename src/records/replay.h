// Replays: every game played from the title is recorded as the button-mask
// changes of its frames; a replay file is loaded back into the event list and
// the unchanged game scene plays it.
//
// Replay payload (inside the save-file envelope), little-endian:
//   0       4  recording stamp
//   4 + 8k  4  frame of event k (replay frame counter when the mask changed)
//   8 + 8k  4  mask of event k
// The event count is not stored: the score table keeps it beside the name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "media/media.h"
#include "records/player_files.h"
#include "records/save_file.h"

namespace records {

// The most frames a replay runs: an hour of game time.
constexpr int64_t kReplayFrameBound = 3600 * 1000 / media::kFramePeriodMs;
// The largest replay file there can be: an event on every frame of the bound
// (a mask changes at most once a frame). Any replay is read whole within it.
constexpr size_t kReplayFileCap = 4 + 8 * size_t(kReplayFrameBound + 1) + kEnvelope;

// The current game's candidate entry for the score table. The score itself is
// the game's (masked) score; the event count is the input step's.
struct GameRecord {
    char name[20] = {};  // the start time, "%04d_%02d_%02d_%02d_%02d_%02d"
};
extern GameRecord g_record;

// True for a name of the form the game gives its games (and their replay
// files): "YYYY_MM_DD_hh_mm_ss", digits and underscores, 19 characters and a
// terminating zero within the 20-byte field. A name read from a file is used
// for a path only when it passes: no name ever reaches outside the save folder.
bool IsReplayName(const char* name, size_t size = 20);
// A game's replay file, "r<name>.qv", and whether a file name is one (its
// name passing IsReplayName).
std::string ReplayFileName(const char* name);
bool IsReplayFileName(const std::string& file);
// ReplayFileName(name) in the save folder.
std::string ReplayPath(const char* name);
// The name one second after `name` (a start time as above), for a game that
// would otherwise share its replay file with a kept entry.
void NextSecondName(char name[20]);

void OpenGameRecord();
void BeginRecording(const std::string& path);
// Changes where the recording in progress will be written.
void BeginRecordingPath(const std::string& path);
// The recording as a replay file's bytes; ends recording ("" when none).
std::string SealRecording();
// Writes the recording to its file and ends recording; false (with a warning
// on stderr) when the file could not be written.
bool WriteReplay(const WriteOptions& options = {});
void DiscardRecording();
// Fills the event list from the file (E events) and enters playback. A file
// whose size does not fit E is damaged (fatal). The playback banner is the
// engine's (engine::LoadPlaybackBanner).
void LoadReplay(const std::string& path, int32_t events);
// The same for a file named on its own (--replay): E from its size. Returns E.
int32_t LoadReplayFile(const std::string& path);
// The same without ending the program: false with the cause (nothing
// loaded) for a file that is no replay of this game. A link is followed
// only with `follow_link`.
bool TryLoadReplayFile(const std::string& path, bool follow_link, std::string* cause);
// Ends playback: event list and flags.
void EndPlayback();
// E for a replay file, from its size; -1 when the size fits no count.
int32_t ReplayEventsFromSize(int64_t size);

}  // namespace records
