// The player's files: every file the game reads or writes in the save, config
// and runtime folders (score table, configuration, replays, settings,
// screenshots) goes through here, so a new file gets the same care as the old
// ones.
//
// - Reads open without waiting (a FIFO never holds the game), take regular
//   files only and stop at a size cap for their kind, checked before anything
//   is allocated.
// - Writes go through one atomic writer (PendingFile, or WritePlayerFile for
//   bytes at hand): a temporary of ours beside the target, created
//   exclusively and never through a link, written, flushed, renamed to the
//   target's name, then the folder flushed. The writer deletes nothing but
//   the temporary it made itself.
// - A temporary's name says whose it is: ".<target>.<process>-<n>.tmp"
//   (TemporaryPath and TemporaryTarget, the one place that form is written).
//   The start-up cleaner removes only such names, in the game's own folders,
//   for targets of ours, whose process has ended.
// - Nothing else is deleted here; callers delete a file only when they know
//   it is theirs and no longer needed (RemovePlayerFile).
// - Messages name values escaped and cut short (Quoted).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace records {

enum class ReadResult { kRead, kMissing, kNotRegular, kTooLarge, kFailed };
// Reads all of `path` into `out` when it is a regular file of at most `cap`
// bytes. kMissing only when nothing at all is at the path (a link to a
// missing file is kFailed: something is there that cannot be read).
// With `follow_link` false a link at the path is not followed (kNotRegular).
ReadResult ReadPlayerFile(const std::string& path, size_t cap, std::string* out, bool follow_link = true);
// The words for a read that failed: "not a regular file", "larger than ...".
std::string ReadFailure(ReadResult r, size_t cap);

// kSaved: on disk for good. kNotDurable: renamed into place but the folder
// flush failed, so a crash might still lose it (what is on disk now is the
// new file). kFailed: the old file is untouched.
enum class WriteResult { kSaved, kNotDurable, kFailed };

// How a file is written. The save and config folders are the game's own and
// made on the way; a file named on the command line gets no folders made for
// it. `replace` false keeps whatever is at the target (the commit fails with
// EEXIST instead).
struct WriteOptions {
    bool make_folders = true;
    bool replace = true;
};

// The temporary a file is written under until it is whole: n = 0, 1 ... for
// the first, second ... try of this process. Beside the target, hidden.
std::string TemporaryPath(const std::string& target, int n);
// For a name in a folder: the name of the file it is a temporary of, and the
// process that made it; false for any name TemporaryPath does not give.
bool TemporaryTarget(const std::string& name, std::string* target, long* process);

// A player's file being written under a temporary name of ours; it takes the
// target's name only at Commit. A large file is written a piece at a time
// (or handed to another process by its descriptor), a small one in one go
// (WritePlayerFile). Destroyed or abandoned before its commit, it leaves
// nothing behind but what was at the target before.
class PendingFile {
public:
    PendingFile() = default;
    ~PendingFile() { Abandon(); }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Creates the temporary; false with errno set and step() naming what failed.
    bool Open(const std::string& target, const WriteOptions& options = {});
    bool Write(const void* bytes, size_t n);
    // Flushes and closes the file, still under its temporary name (the
    // folder flushed as well as it can): the whole file is on disk, ready to
    // take its name.
    bool Flush();
    // Flushes the file (when not yet done), renames it to the target's name
    // and flushes the folder.
    WriteResult Commit();
    // Removes the temporary (nothing once committed).
    void Abandon();
    // Leaves the flushed temporary where it is, for the next start to finish
    // (a replay the table on disk names already).
    void Detach();

    int fd() const { return fd_; }
    const std::string& target() const { return target_; }
    const std::string& temporary() const { return temporary_; }
    const char* step() const { return step_; }

private:
    bool CloseFile();  // flushed and closed

    std::string target_, temporary_;
    WriteOptions options_;
    int fd_ = -1;
    const char* step_ = "";
};

// Writes `bytes` to `path` atomically. A failure is said on stderr
// ("lun-tavo: PATH: cannot save (STEP: CAUSE); the game goes on").
WriteResult WritePlayerFile(const std::string& path, const std::string& bytes, const WriteOptions& options = {});
// Renames a file of ours (never replacing anything at `to`), then flushes the
// folder as well as it can; false with errno set when it was not renamed.
bool MovePlayerFile(const std::string& from, const std::string& to);
// True when `path` names anything at all (a dangling link included).
bool PlayerFileExists(const std::string& path);
// The size of a regular file (links followed), or -1.
int64_t FileSize(const std::string& path);
bool FileExists(const std::string& path);  // the same as PlayerFileExists
// Deletes a file the caller has proven ours and unneeded, then flushes its folder.
void RemovePlayerFile(const std::string& path);
// Removes the temporaries a killed save left in `dir`, one of the game's own
// folders: names TemporaryPath gives for a target `ours` accepts, whose
// process has ended (a save under way in another copy of the game keeps its
// file), and "<target>.tmp", what older versions of the game left. Called
// once at start; anything else in the folder is left as it is.
void RemoveStaleTemporaries(const std::string& dir, bool (*ours)(const std::string& target));
// Removes every temporary this process has open and not committed; run at
// the process's end (exit, a fatal condition), so only a kill leaves one.
void RemoveHeldTemporaries();
// True for a temporary's name (TemporaryTarget) whose process has ended, or
// that has this process's number but is not one this process holds (an
// earlier process of that number left it).
bool TemporaryIsStale(const std::string& name);
// True for the name of a video the export writes (a known video extension).
bool IsVideoName(const std::string& name);
// What a folder of the player's holds, links not followed: each entry but
// "." and "..", at most `most` of them, in no particular order.
enum class EntryType { kRegular, kFolder, kLink, kOther };
struct FolderEntry {
    std::string name;
    EntryType type = EntryType::kOther;
    int64_t size = 0;
    int64_t modified = 0;  // seconds since 1970
};
std::vector<FolderEntry> ListPlayerFolder(const std::string& dir, size_t most);

// Creates every missing folder on the way to `dir`; false with errno set.
bool MakeFolders(const std::string& dir);
// A rename or a delete is only durable once the folder itself is flushed.
bool SyncFolder(const std::string& dir);
// The folder part of a path ("." for a bare name), and the name part.
std::string FolderOf(const std::string& path);
std::string NameOf(const std::string& path);

// Keeps a screenshot's PNG bytes as "lun-tavo-YYYYMMDD-hhmmss.png" (then
// "-2", "-3" ...) in `folder`, never over another file.
void KeepScreenshot(const std::string& folder, const std::string& png);
// True for the names KeepScreenshot gives (their temporaries are ours).
bool IsScreenshotName(const std::string& name);

// The steps the writer and the removal take, in the order a save takes them.
enum class FileStep { kMakeFolders, kCreate, kWrite, kFlush, kRename, kFlushFolder, kRemove };
// A test's stand-in for the file system's failures: `fault`, when set, is
// asked before each step with the path the step acts on, and true makes the
// step fail as the file system would (with the errno the hook set). A test
// may also end the process there, as a kill would.
struct PlayerFiles {
    bool (*fault)(FileStep step, const std::string& path) = nullptr;
};
extern PlayerFiles g_player_files;

// The player's folders. Each takes its XDG variable when it is an absolute
// path, else a folder in the player's home: $HOME when absolute, else the
// home the password database gives (never the current folder).
std::string PlayerHome();
std::string DataFolder();     // $XDG_DATA_HOME/lun-tavo, ~/.local/share/lun-tavo
std::string ConfigFolder();   // $XDG_CONFIG_HOME/lun-tavo, ~/.config/lun-tavo
std::string RuntimeFolder();  // $XDG_RUNTIME_DIR, or "" when unset or relative

// A value for a message: quoted, control bytes escaped (core::Printable's
// rules: C0 and C1 controls, backslashes and bytes that are no character),
// cut to `max` bytes with "..." so that a hostile file cannot forge lines or
// flood the terminal. Every message that names a value from a file, the
// command line or the environment names it through here.
std::string Quoted(const std::string& value, size_t max = 40);
// The cut for a path given on the command line or found in the environment:
// long enough for any real one to be read whole.
constexpr size_t kQuotedPath = 240;

}  // namespace records
