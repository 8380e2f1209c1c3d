// The player's files: every file the game reads or writes in the save, config
// and runtime folders (score table, configuration, replays, settings) goes
// through here, so a new file gets the same care as the old ones.
//
// - Reads open without waiting (a FIFO never holds the game), take regular
//   files only and stop at a size cap for their kind.
// - Writes go through one atomic writer: a temporary "<name>.tmp" beside the
//   target, created exclusively and never through a link, written, flushed,
//   renamed over the target, then the folder flushed.
// - Nothing is deleted here but our own temporaries; callers delete a file
//   only when they know it is theirs and no longer needed.
// - Messages name values escaped and cut short (Quoted).
#pragma once

#include <cstdint>
#include <string>

namespace records {

enum class ReadResult { kRead, kMissing, kNotRegular, kTooLarge, kFailed };
// Reads all of `path` into `out` when it is a regular file of at most `cap`
// bytes. kMissing only when nothing at all is at the path (a link to a
// missing file is kFailed: something is there that cannot be read).
ReadResult ReadPlayerFile(const std::string& path, size_t cap, std::string* out);
// The words for a read that failed: "not a regular file", "larger than ...".
std::string ReadFailure(ReadResult r, size_t cap);

// kSaved: on disk for good. kNotDurable: renamed into place but the folder
// flush failed, so a crash might still lose it (what is on disk now is the
// new file). kFailed: the old file is untouched.
enum class WriteResult { kSaved, kNotDurable, kFailed };
// Writes `bytes` to `path` atomically, making the folder on the way. A
// failure is said on stderr ("lun-tavo: PATH: cannot save (...)").
WriteResult WritePlayerFile(const std::string& path, const std::string& bytes);
// True when `path` names anything at all (a dangling link included).
bool PlayerFileExists(const std::string& path);
// The size of a regular file (links followed), or -1.
int64_t FileSize(const std::string& path);
bool FileExists(const std::string& path);  // the same as PlayerFileExists
// Deletes a file the caller has proven ours and unneeded, then flushes its folder.
void RemovePlayerFile(const std::string& path);
// Removes "<name>.tmp" of each of our file names a killed save left in `dir`
// (`ours` says which names are ours); called once at start.
void RemoveStaleTemporaries(const std::string& dir, bool (*ours)(const std::string& name));
// A video export's temporary (".<video>.<process>-<n>", before ".tmp") whose
// process has ended: a killed export's leftover. An export still under way,
// in another copy of the game or a --video run, keeps its file.
bool IsStaleVideoTemporary(const std::string& name);
// The name of a video export's temporary beside `name` in `dir`, attempt `n`
// of this process: the one IsStaleVideoTemporary knows again.
std::string VideoTemporaryName(const std::string& dir, const std::string& name, int n);
// Creates every missing folder on the way to `dir`; false with errno set.
bool MakeFolders(const std::string& dir);
// A rename or a delete is only durable once the folder itself is flushed.
bool SyncFolder(const std::string& dir);
// The folder part of a path ("." for a bare name).
std::string FolderOf(const std::string& path);

// Keeps a screenshot's PNG bytes as "lun-tavo-YYYYMMDD-hhmmss.png" (then
// "-2", "-3" ...) in `folder`, never over another file.
void KeepScreenshot(const std::string& folder, const std::string& png);
// True for the names KeepScreenshot gives (their temporaries are ours).
bool IsScreenshotName(const std::string& name);

// How the writer flushes a folder after its rename: SyncFolder, or a stand-in
// a test gives to show what a failed flush does.
struct PlayerFiles {
    bool (*flush_folder)(const std::string& dir) = SyncFolder;
};
extern PlayerFiles g_player_files;

// The player's folders. Each takes its XDG variable when it is an absolute
// path, else a folder in the player's home: $HOME when absolute, else the
// home the password database gives (never the current folder).
std::string PlayerHome();
std::string DataFolder();     // $XDG_DATA_HOME/lun-tavo, ~/.local/share/lun-tavo
std::string ConfigFolder();   // $XDG_CONFIG_HOME/lun-tavo, ~/.config/lun-tavo
std::string RuntimeFolder();  // $XDG_RUNTIME_DIR, or "" when unset or relative

// A value for a message: quoted, control bytes escaped, cut to `max` bytes
// with "..." so that a hostile file cannot forge lines or flood the terminal.
std::string Quoted(const std::string& value, size_t max = 40);

}  // namespace records
