// The layer the game reads its files through: plain files first, then the
// archives found beside their folders, with handles to read, seek and close.
#include "archive/archive.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace archive {

// One open handle: either a plain stream or an entry inside an archive. The destructor closes only
// the stream; the reference held on the archive is given back by Layer::Close.
struct Layer::Slot {
    bool archived = false;
    FILE* plain = nullptr;
    // A plain file's size, taken at open: the end test is asked before every
    // byte the text readers take, and must not move the stream to answer.
    uint64_t plain_size = 0;
    int archive = -1;
    EntryInfo entry;
    // For a plain file this mirrors the stream position, so Tell and Eof need not ask the stream.
    // Any code that moves the stream must update it too.
    uint64_t pos = 0;
    bool compressed = false;
    std::vector<uint8_t> buffer;
    ~Slot() {
        if (plain) fclose(plain);
    }
};

// Both tables are created at full size with null slots, so an index stays valid while its slot is
// in use.
Layer::Layer() : archives_(kMaxArchives), files_(kMaxFiles) {}
Layer::~Layer() { CloseAll(); }

// The memo must go together with the archives, because SearchArchive dereferences the archive at
// memo_index_ without a null test.
void Layer::CloseAll() {
    for (auto& f : files_) f.reset();
    for (auto& a : archives_) a.reset();
    memo_dir_.clear();
    memo_index_ = -1;
}

int Layer::SetExtension(const char* ext) {
    size_t n = ext ? strlen(ext) : 0;
    extension_ = (n == 0 || n >= 64) ? std::string("DXA") : std::string(ext);
    return 0;
}

int Layer::SetKeyString(const char* key) {
    has_key_ = key != nullptr;
    key_string_ = key ? std::string(key).substr(0, kKeySize) : std::string();
    return 0;
}

int Layer::SetEnabled(bool on) {
    enabled_ = on;
    return 0;
}

// With cwd "/home/Game", the path "data/../Sound/a.wav" becomes "\HOME\GAME\SOUND\A.WAV". A path
// that starts with a separator ignores cwd, and ".." at the root is dropped.
std::string Layer::Normalise(const std::string& cwd, const std::string& path) {
    std::vector<std::string> comps;
    auto add = [&](const std::string& s, bool upper) {
        size_t p = 0;
        while (p <= s.size()) {
            size_t sep = s.find_first_of("/\\", p);
            if (sep == std::string::npos) sep = s.size();
            std::string c = s.substr(p, sep - p);
            p = sep + 1;
            if (c.empty() || c == ".") continue;
            if (c == "..") {
                if (!comps.empty()) comps.pop_back();
                continue;
            }
            if (upper) {
                for (size_t i = 0; i < c.size(); ++i) {
                    uint8_t ch = uint8_t(c[i]);
                    if (IsLeadByte(ch) && i + 1 < c.size()) {
                        ++i;
                        continue;
                    }
                    if (ch >= 'a' && ch <= 'z') c[i] = char(ch - 'a' + 'A');
                }
            }
            comps.push_back(c);
        }
    };
    if (path.empty() || (path[0] != '/' && path[0] != '\\')) add(cwd, true);
    add(path, true);
    std::string out;
    for (auto& c : comps) out += "\\" + c;
    return out;
}

int Layer::OpenArchive(const std::string& candidate, size_t root) {
    for (int i = 0; i < kMaxArchives; ++i)
        if (archives_[i] && archives_[i]->name == candidate) {
            archives_[i]->refs++;
            return i;
        }
    auto free_slot = [&] {
        for (int i = 0; i < kMaxArchives; ++i)
            if (!archives_[i]) return i;
        return -1;
    };
    int slot = free_slot();
    if (slot < 0) {
        for (int i = 0; i < kMaxArchives; ++i)
            if (archives_[i]->refs <= 0) {
                archives_[i].reset();
                if (memo_index_ == i) {
                    memo_index_ = -1;
                    memo_dir_.clear();
                }
            }
        slot = free_slot();
        if (slot < 0) return -1;
    }
    // Letter case is matched below the game folder only: the game folder is
    // the current one as it is, never a look-alike beside it ("Game" for
    // "game") that an archive could be planted in.
    std::string inside = candidate.substr(root + 1);
    std::replace(inside.begin(), inside.end(), '\\', '/');
    std::string real = ResolveCaseless(inside);
    char cwd[4096];
    if (real.empty() || !getcwd(cwd, sizeof cwd)) return -1;
    if (real.compare(0, 2, "./") == 0) real.erase(0, 2);
    real = (std::string(cwd) == "/" ? std::string() : std::string(cwd)) + "/" + real;
    std::string why;
    auto a = OpenArchiveFile(real, candidate, has_key_ ? key_string_.c_str() : nullptr, &why);
    if (!a) {
        // Counted as no archive; remembered, so a file then missing can be
        // blamed on the archive that should have held it.
        rejected_ = real;
        rejected_cause_ = why;
        return -1;
    }
    a->refs = 1;
    archives_[slot] = std::move(a);
    return slot;
}

namespace {

// True when `path` (normalised) lies below the folder `root` (normalised;
// empty for the file system's root).
bool Inside(const std::string& path, const std::string& root) {
    return path.size() > root.size() + 1 && path.compare(0, root.size(), root) == 0 && path[root.size()] == '\\';
}

}  // namespace

int Layer::SearchArchive(const std::string& n, const std::string& root, std::string* inner) {
    // The game's data is the game folder's own: a path outside it, and every
    // folder from the game folder up, is never an archive's stand-in.
    if (!Inside(n, root)) return -1;
    if (memo_index_ >= 0 && Inside(memo_dir_, root) && n.size() > memo_dir_.size() &&
        n.compare(0, memo_dir_.size(), memo_dir_) == 0 && n[memo_dir_.size()] == '\\') {
        *inner = n.substr(memo_dir_.size() + 1);
        return OpenArchive(archives_[memo_index_]->name, root.size());
    }
    // Directories inside the game folder from the shortest to the longest;
    // never the file name itself.
    size_t last = n.rfind('\\');
    size_t p = n.find('\\', root.size() + 1);
    while (p != std::string::npos && p <= last) {
        std::string dir = n.substr(0, p);
        int index = OpenArchive(dir + "." + extension_, root.size());
        if (index >= 0) {
            *inner = n.substr(p + 1);
            memo_dir_ = dir;
            memo_index_ = index;
            return index;
        }
        if (p == last) break;
        p = n.find('\\', p + 1);
    }
    return -1;
}

int Layer::Open(const char* path) {
    auto open_plain = [&](int slot) {
        FILE* f = OpenRegular(path);
        if (!f) return 0;
        struct stat st;
        if (fstat(fileno(f), &st) != 0) {
            fclose(f);
            return 0;
        }
        files_[slot] = std::make_unique<Slot>();
        files_[slot]->plain = f;
        files_[slot]->plain_size = uint64_t(st.st_size);
        return slot + 1;
    };
    int slot = -1;
    for (int i = 0; i < kMaxFiles && slot < 0; ++i)
        if (!files_[i]) slot = i;
    if (slot < 0) return 0;
    if (!enabled_) return open_plain(slot);

    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return 0;
    std::string inner;
    int index = SearchArchive(Normalise(cwd, path), Normalise(cwd, ""), &inner);
    if (index < 0) return open_plain(slot);
    Archive& a = *archives_[index];
    auto s = std::make_unique<Slot>();
    s->archived = true;
    s->archive = index;
    if (!FindEntry(a, inner, &s->entry)) {
        a.refs--;
        return 0;
    }
    if (s->entry.stored_size != kStoredPlain) {
        if (!ReadEntry(a, s->entry, &s->buffer)) {
            a.refs--;
            return 0;
        }
        s->compressed = true;
    }
    files_[slot] = std::move(s);
    return slot + 1;
}

// At position 8 of a 10-byte file, a request for 4 bytes gives 0 for a plain file and leaves the
// position alone, but gives 2 for an archived one.
int64_t Layer::Read(int handle, void* dst, int64_t count) {
    if (handle < 1 || handle > kMaxFiles || !files_[handle - 1] || count <= 0) return 0;
    Slot& s = *files_[handle - 1];
    if (!s.archived) {
        // Plain reads are all-or-nothing.
        if (s.pos > s.plain_size || s.plain_size - s.pos < uint64_t(count)) return 0;
        // Only the main thread reads: the stream needs no lock. The text
        // readers take one byte at a time.
        size_t got;
        if (count == 1) {
            int c = getc_unlocked(s.plain);
            got = c == EOF ? 0 : 1;
            if (got) *static_cast<uint8_t*>(dst) = uint8_t(c);
        } else {
            got = fread_unlocked(dst, 1, size_t(count), s.plain);
        }
        s.pos += got;
        return got == size_t(count) ? count : 0;
    }
    uint64_t size = s.entry.size;
    if (s.pos >= size) return 0;
    uint64_t m = std::min<uint64_t>(uint64_t(count), size - s.pos);
    if (s.compressed) {
        // m is bounded by entry.size, so this relies on ReadEntry having filled that many bytes.
        memcpy(dst, s.buffer.data() + s.pos, m);
    } else {
        if (!ReadPlainPart(*archives_[s.archive], s.entry, s.pos, static_cast<uint8_t*>(dst), m)) return 0;
    }
    s.pos += m;
    return int64_t(m);
}

// Origin 0 counts from the start, 1 from the current position, anything else from the end. A plain
// file refuses a negative target but may go past its end; an archived entry clamps, so offset 150
// in a 100-byte entry lands on 100.
int Layer::Seek(int handle, int64_t offset, int origin) {
    if (handle < 1 || handle > kMaxFiles || !files_[handle - 1]) return -1;
    Slot& s = *files_[handle - 1];
    const uint64_t size = s.archived ? s.entry.size : s.plain_size;
    int64_t base = origin == 0 ? 0 : origin == 1 ? int64_t(s.pos) : int64_t(size);
    int64_t p;
    if (!s.archived) {
        if (__builtin_add_overflow(base, offset, &p) || p < 0 || fseeko(s.plain, off_t(p), SEEK_SET) != 0) return -1;
        s.pos = uint64_t(p);
        return 0;
    }
    // An archived entry is under 4 GiB: any offset past that clamps the same.
    offset = std::clamp<int64_t>(offset, -(int64_t(1) << 40), int64_t(1) << 40);
    p = std::clamp<int64_t>(base + offset, 0, int64_t(s.entry.size));
    s.pos = uint64_t(p);
    return 0;
}

int64_t Layer::Tell(int handle) {
    if (handle < 1 || handle > kMaxFiles || !files_[handle - 1]) return -1;
    Slot& s = *files_[handle - 1];
    return int64_t(s.pos);
}

// Unlike feof, this turns 1 as soon as the last byte is read, and at once for an empty file. A
// handle that is not open also gives 1, so read loops stop.
int Layer::Eof(int handle) {
    if (handle < 1 || handle > kMaxFiles || !files_[handle - 1]) return 1;
    const Slot& s = *files_[handle - 1];
    return s.pos == (s.archived ? s.entry.size : s.plain_size) ? 1 : 0;
}

int Layer::Close(int handle) {
    if (handle < 1 || handle > kMaxFiles || !files_[handle - 1]) return -1;
    Slot& s = *files_[handle - 1];
    // Only the count drops; the archive stays in the table for reuse until OpenArchive needs room
    // or CloseAll runs.
    if (s.archived && archives_[s.archive]) archives_[s.archive]->refs--;
    files_[handle - 1].reset();
    return 0;
}

int Layer::ArchiveCount() const {
    int n = 0;
    for (auto& a : archives_) n += a ? 1 : 0;
    return n;
}

// Gives the first match in table order. 0 means cached but unused, -1 means not in the table.
int Layer::ArchiveRefs(const std::string& suffix) const {
    for (auto& a : archives_)
        if (a && a->name.size() >= suffix.size() &&
            a->name.compare(a->name.size() - suffix.size(), suffix.size(), suffix) == 0)
            return a->refs;
    return -1;
}

}  // namespace archive
