/*
 * Opens packed archives, finds entries by name and reads their contents. OpenArchiveFile decrypts
 * the header block into memory and checks the whole tree once; FindEntry, ListFiles and the entry
 * readers then follow its offsets without checking them again, so they need an Archive that came
 * from there. File bytes are fetched through ReadAt, which shares one file position and key per
 * Archive, so two reads of the same Archive must not overlap in time.
 */
#include "archive/archive.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <set>
#include <strings.h>

namespace archive {

// file is still null when opening failed, so the test is needed.
Archive::~Archive() {
    if (file) fclose(file);
}

namespace {

// Reads and decrypts n bytes in place. Cipher is given the file offset, so a range can be decoded
// without reading what precedes it. The bounds are compared by subtraction because offset + n
// could wrap.
bool ReadAt(Archive& a, uint64_t offset, uint8_t* dst, size_t n) {
    if (offset > a.file_size || n > a.file_size - offset) return false;
    // Consecutive reads skip the seek as long as the remembered position matches.
    if (a.file_pos != offset) {
        if (fseeko(a.file, off_t(offset), SEEK_SET) != 0) return false;
        a.file_pos = offset;
    }
    if (n && fread(dst, 1, n, a.file) != n) {
        // After a failed read the real position is unknown. This value matches no offset that
        // passes the bounds test, so the next read has to seek.
        a.file_pos = UINT64_MAX;
        return false;
    }
    a.file_pos += n;
    Cipher(dst, n, offset, a.key);
    return true;
}

// The first test keeps the subtraction from wrapping. With a block of 100 bytes, offset 90 and n
// 20 fail because only 10 bytes remain.
bool InBlock(const Archive& a, uint64_t offset, uint64_t n) {
    return offset <= a.block.size() && n <= a.block.size() - offset;
}

// Entry `index` of a directory whose entries start at `first` (its record's
// first entry offset, into the file table); all bounds were checked when the
// archive was opened.
const uint8_t* EntryAt(const Archive& a, uint32_t first, uint32_t index) {
    return a.block.data() + a.file_table + first + uint64_t(index) * a.entry_size();
}

EntryInfo Describe(const Archive& a, const uint8_t* e) {
    EntryInfo info;
    const uint8_t* rec = a.block.data() + GetU32(e);
    uint16_t l = GetU16(rec);
    // A name record holds a length l in units of four bytes, a checksum, the name in capitals and
    // the name as written, each 4 * l bytes long. With l = 3 the capitals fill bytes 4 to 15 and
    // the written name starts at 16; strnlen drops its zero padding.
    const char* written = reinterpret_cast<const char*>(rec + 4 + 4 * l);
    info.name.assign(written, strnlen(written, 4 * size_t(l)));
    info.directory = (GetU32(e + 4) & kDirAttribute) != 0;
    info.data_offset = GetU32(e + 32);
    info.size = GetU32(e + 36);
    // Archives below version 2 have no stored size read from them, so their entries all count as
    // plain.
    info.stored_size = a.version >= 2 ? GetU32(e + 40) : kStoredPlain;
    return info;
}

// Walks the whole tree once and checks that every record lies where it may.
bool CheckTree(const Archive& a) {
    std::set<uint32_t> seen;
    std::function<bool(uint32_t, int)> walk = [&](uint32_t dir, int depth) {
        // A folder reached twice is refused, which rules out cycles; FindEntry and ListFiles have
        // no such guard and depend on this. The depth limit bounds the recursion.
        if (depth > 64 || !seen.insert(dir).second) return false;
        if (!InBlock(a, uint64_t(a.dir_table) + dir, kDirRecordSize)) return false;
        const uint8_t* d = a.block.data() + a.dir_table + dir;
        uint32_t count = GetU32(d + 8), first = GetU32(d + 12);
        if (!InBlock(a, uint64_t(a.file_table) + first, uint64_t(count) * a.entry_size())) return false;
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* e = EntryAt(a, first, i);
            uint32_t name = GetU32(e);
            if (!InBlock(a, name, 4)) return false;
            uint16_t l = GetU16(a.block.data() + name);
            // 8 * l covers both copies of the name, 24 bytes for l = 3, so Describe and the memcmp
            // in FindEntry stay inside the block.
            if (l == 0 || !InBlock(a, uint64_t(name) + 4, 8ull * l)) return false;
            EntryInfo info = Describe(a, e);
            if (info.directory) {
                // For a folder, data_offset is a position in the folder table; for a file, it
                // counts from the start of the file data.
                if (!walk(info.data_offset, depth + 1)) return false;
                continue;
            }
            uint64_t stored = info.stored_size == kStoredPlain ? info.size : info.stored_size;
            uint64_t start = uint64_t(a.data_offset) + info.data_offset;
            if (start > a.file_size || stored > a.file_size - start) return false;
        }
        return true;
    };
    return walk(0, 0);
}

bool ReadHeader(Archive& a, const Key& key, uint8_t* h) {
    // Stored even if the magic then fails to match. The key of the last attempt stays, so after a
    // successful open it is the one that decoded the header.
    a.key = key;
    return ReadAt(a, 0, h, kHeaderSize) && h[0] == kMagic0 && h[1] == kMagic1;
}

}  // namespace

FILE* OpenRegular(const std::string& path) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        // Set after close, which may change errno. OpenArchiveFile recognises a non-regular file
        // by this value.
        errno = EINVAL;
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* f = fdopen(fd, "rb");
    // On success the stream owns fd and fclose will close it; on failure it is still ours to
    // close.
    if (!f) close(fd);
    return f;
}

std::unique_ptr<Archive> OpenArchiveFile(const std::string& real_path, const std::string& name, const char* key_string,
                                         std::string* why) {
    std::string ignored;
    std::string& cause = why ? *why : ignored;
    auto refuse = [&](const char* c) {
        cause = std::string("damaged (") + c + ")";
        return nullptr;
    };
    auto a = std::make_unique<Archive>();
    a->name = name;
    a->file = OpenRegular(real_path);
    if (!a->file) {
        cause = errno == EINVAL ? "not a regular file" : std::string("cannot be opened (") + strerror(errno) + ")";
        return nullptr;
    }
    struct stat st;
    if (fstat(fileno(a->file), &st) != 0) return refuse("unreadable");
    a->file_size = uint64_t(st.st_size);
    uint8_t h[kHeaderSize];
    // The fallback key is tried only when the derived one does not produce the magic bytes; h is
    // read afresh each time.
    if (!ReadHeader(*a, DeriveKey(key_string), h) && !ReadHeader(*a, FallbackKey(), h))
        return refuse("not an archive of this game, or shorter than its header");
    a->version = GetU16(h + 2);
    if (a->version > kMaxVersion) return refuse("an archive version this game does not know");
    uint32_t block_size = GetU32(h + 4), block_offset = GetU32(h + 12);
    a->data_offset = GetU32(h + 8);
    a->file_table = GetU32(h + 16);
    a->dir_table = GetU32(h + 20);
    // Added in 64 bits: in 32 bits 0xFFFFFFF0 + 0x20 would wrap to 0x10 and pass. The check also
    // limits the resize below to the size of the file.
    if (uint64_t(block_offset) + block_size > a->file_size || a->data_offset > a->file_size)
        return refuse("shorter than its header says");
    a->block.resize(block_size);
    if (!ReadAt(*a, block_offset, a->block.data(), block_size)) return refuse("its header block cannot be read");
    if (a->file_table > block_size || a->dir_table > block_size) return refuse("tables outside the header block");
    if (!CheckTree(*a)) return refuse("a file or folder entry outside its bounds");
    return a;
}

// Walks one path part per round, starting from the folder at offset 0. For "a\b.png" the first
// round must find a folder and the second a file. *out is left alone when nothing matches.
bool FindEntry(const Archive& a, const std::string& inner, EntryInfo* out) {
    uint32_t dir = 0;
    size_t p = 0;
    for (;;) {
        size_t sep = inner.find('\\', p);
        bool last = sep == std::string::npos;
        size_t n = (last ? inner.size() : sep) - p;
        std::vector<uint8_t> want = UpperName(inner.data() + p, n);
        uint16_t sum = NameSum(want);
        uint16_t l = uint16_t(want.size() / 4);
        const uint8_t* d = a.block.data() + a.dir_table + dir;
        uint32_t count = GetU32(d + 8), first = GetU32(d + 12);
        bool found = false;
        for (uint32_t i = 0; i < count && !found; ++i) {
            const uint8_t* e = EntryAt(a, first, i);
            const uint8_t* rec = a.block.data() + GetU32(e);
            // Length and checksum weed out most names cheaply. Equal lengths also keep the memcmp
            // within the record.
            if (GetU16(rec) != l || GetU16(rec + 2) != sum) continue;
            if (memcmp(rec + 4, want.data(), want.size()) != 0) continue;
            bool is_dir = (GetU32(e + 4) & kDirAttribute) != 0;
            // Skips a file in the middle of a path and a folder at its end, so a later entry of
            // the same name can still match.
            if (is_dir == last) continue;
            if (last) {
                *out = Describe(a, e);
                return true;
            }
            dir = GetU32(e + 32);
            found = true;
        }
        if (!found) return false;
        p = sep + 1;
    }
}

bool ReadEntry(Archive& a, const EntryInfo& e, std::vector<uint8_t>* out) {
    uint64_t start = uint64_t(a.data_offset) + e.data_offset;
    if (e.stored_size == kStoredPlain) {
        out->resize(e.size);
        return ReadAt(a, start, out->data(), e.size);
    }
    // The stored size was checked against the file when the archive was
    // opened; the claimed size is checked against the block before anything
    // is allocated from it, and the block must decode to exactly that size.
    std::vector<uint8_t> stored(e.stored_size);
    if (!ReadAt(a, start, stored.data(), stored.size())) return false;
    // The packed block opens with its decoded size and then its own length, and both must agree
    // with the entry before Decompress runs.
    if (stored.size() < kBlockHead || GetU32(stored.data()) != e.size) return false;
    const uint32_t block_size = GetU32(stored.data() + 4);
    if (block_size < kBlockHead || block_size > stored.size() || e.size > MaxExpansion(block_size)) return false;
    return Decompress(stored.data(), stored.size(), e.size, out) && out->size() == e.size;
}

// Gives false for compressed entries, which cannot be read from the middle. Testing pos first
// keeps e.size - pos from wrapping.
bool ReadPlainPart(Archive& a, const EntryInfo& e, uint64_t pos, uint8_t* dst, size_t n) {
    return e.stored_size == kStoredPlain && pos <= e.size && n <= e.size - pos &&
           ReadAt(a, uint64_t(a.data_offset) + e.data_offset + pos, dst, n);
}

// Returns paths joined with '/', whereas FindEntry splits on '\', so a listed path has to be
// converted before it is looked up.
std::vector<std::pair<std::string, EntryInfo>> ListFiles(const Archive& a) {
    std::vector<std::pair<std::string, EntryInfo>> files;
    std::function<void(uint32_t, const std::string&)> walk = [&](uint32_t dir, const std::string& prefix) {
        const uint8_t* d = a.block.data() + a.dir_table + dir;
        uint32_t count = GetU32(d + 8), first = GetU32(d + 12);
        for (uint32_t i = 0; i < count; ++i) {
            EntryInfo info = Describe(a, EntryAt(a, first, i));
            if (info.directory)
                walk(info.data_offset, prefix + info.name + "/");
            else
                files.emplace_back(prefix + info.name, info);
        }
    };
    walk(0, "");
    return files;
}

std::string ResolveCaseless(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0) return path;
    // An absolute path starts from an empty string and a relative one from ".", so "Data/a.ogg"
    // may come back as "./data/a.ogg".
    std::string real = path[0] == '/' ? "" : ".";
    size_t p = path[0] == '/' ? 1 : 0;
    while (p <= path.size()) {
        size_t sep = path.find('/', p);
        if (sep == std::string::npos) sep = path.size();
        std::string comp = path.substr(p, sep - p);
        p = sep + 1;
        if (comp.empty()) continue;
        std::string exact = real + "/" + comp;
        if (stat(exact.c_str(), &st) == 0) {
            real = exact;
            continue;
        }
        DIR* dir = opendir(real.empty() ? "/" : real.c_str());
        if (!dir) return "";
        std::vector<std::string> matches;
        while (dirent* de = readdir(dir))
            if (strcasecmp(de->d_name, comp.c_str()) == 0) matches.push_back(de->d_name);
        closedir(dir);
        if (matches.empty()) return "";
        // readdir gives no fixed order, so sorting makes the choice repeatable: of "Data" and
        // "DATA", the latter comes first. The choice is not revisited if a later part is missing
        // there.
        std::sort(matches.begin(), matches.end());
        real += "/" + matches.front();
    }
    return real;
}

}  // namespace archive
