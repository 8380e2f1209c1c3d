// The resource-archive layer: every asset open goes through here. When some
// directory on an asset's path has an archive beside it (the directory's name
// plus the archive extension) the asset is read from inside that archive,
// otherwise from the plain file. Only directories inside the current folder
// (the game folder) count: an archive beside the game folder or any folder
// above it never stands in for the game's data.
//
// Owns: the open-archive table (512), the open-file table (512) and the
// last-archive memo. Single-threaded: only the main thread calls it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "archive/format.h"

namespace archive {

// One archive file, checked and with its header block in memory.
struct Archive {
    std::string name;  // the candidate name it was opened under
    FILE* file = nullptr;
    uint64_t file_size = 0;
    uint64_t file_pos = 0;  // where the plain file stands
    Key key{};
    uint16_t version = 0;
    uint32_t data_offset = 0;
    std::vector<uint8_t> block;  // deciphered header block
    uint32_t file_table = 0, dir_table = 0;
    int refs = 0;

    ~Archive();
    size_t entry_size() const { return EntrySize(version); }
};

// One entry as read from the file table.
struct EntryInfo {
    std::string name;  // as written
    bool directory = false;
    uint32_t data_offset = 0, size = 0, stored_size = kStoredPlain;
};

// Opens and checks an archive file. Null when it is no archive: wrong magic with
// both keys, a version above 3, or any offset or size outside the file or the
// header block (a damaged archive counts as none).
// `why`, when given, gets the reason for a null.
std::unique_ptr<Archive> OpenArchiveFile(const std::string& real_path, const std::string& name, const char* key_string,
                                         std::string* why = nullptr);
// Opens a file for reading only when it is a regular file: a FIFO, a device
// or a folder gives null (errno EINVAL) without waiting on it.
FILE* OpenRegular(const std::string& path);
// Every file of an archive with its inner path ('/' separated), in table order.
std::vector<std::pair<std::string, EntryInfo>> ListFiles(const Archive& a);
// Reads a whole archived file (decompressing it); false when damaged.
bool ReadEntry(Archive& a, const EntryInfo& e, std::vector<uint8_t>* out);
// The stored bytes [pos, pos + n) of an entry kept plain (not compressed);
// false for a compressed entry, a range past its end or a damaged file.
bool ReadPlainPart(Archive& a, const EntryInfo& e, uint64_t pos, uint8_t* dst, size_t n);
// Looks an inner path ('\' separated, already normalised) up from the root.
bool FindEntry(const Archive& a, const std::string& inner, EntryInfo* out);

class Layer {
public:
    static constexpr int kMaxArchives = 512;
    static constexpr int kMaxFiles = 512;

    Layer();
    ~Layer();

    int SetExtension(const char* ext);
    int SetKeyString(const char* key);
    int SetEnabled(bool on);

    int Open(const char* path);  // 0 on failure
    int64_t Read(int handle, void* dst, int64_t count);
    int Seek(int handle, int64_t offset, int origin);
    int64_t Tell(int handle);
    int Eof(int handle);
    int Close(int handle);  // -1 for a handle that is not open

    // The last archive that was found but refused (its real path, and why:
    // "damaged (...)" or "not a regular file"), or empty.
    const std::string& RejectedArchive() const { return rejected_; }
    const std::string& RejectedCause() const { return rejected_cause_; }

    // For tests: archives in the table and their reference counts.
    int ArchiveCount() const;
    int ArchiveRefs(const std::string& candidate_suffix) const;
    void CloseAll();

    // Path normalisation against a current directory (both as given); public
    // for tests.
    static std::string Normalise(const std::string& cwd, const std::string& path);

private:
    struct Slot;
    // `root` is the current folder normalised: only folders inside it are
    // candidates.
    int SearchArchive(const std::string& normalised, const std::string& root, std::string* inner);
    // `root`: the length of the candidate's leading game folder.
    int OpenArchive(const std::string& candidate, size_t root);

    std::string extension_ = "DXA";
    std::string key_string_;
    bool has_key_ = false;
    bool enabled_ = false;
    std::vector<std::unique_ptr<Archive>> archives_;  // kMaxArchives slots
    std::vector<std::unique_ptr<Slot>> files_;        // kMaxFiles slots
    std::string memo_dir_;
    int memo_index_ = -1;
    std::string rejected_, rejected_cause_;
};

// Finds the real file for a path built upper-case, matching each component
// without regard to letter case. Empty when none exists.
std::string ResolveCaseless(const std::string& path);

}  // namespace archive
