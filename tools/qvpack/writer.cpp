/*
 * Turns a folder on disk into the bytes of one enciphered archive. ReadTree loads the tree into
 * nested Nodes, and BuildArchive passes it through Gather, LayOut and the cipher, in that order.
 * Gather fills separate buffers whose records refer to each other by offsets within a buffer, not
 * by pointers or file positions, so the buffers can grow freely and LayOut can place them
 * afterwards. All offsets and sizes are written as 32-bit values.
 */
#include "writer.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>

#include "archive/format.h"

namespace qvpack {

using archive::Put16;
using archive::Put32;

// Calls itself for each subfolder, filling a child Node that joins its parent only once it is
// complete. The caller sets the node's name; this sets the rest. After a failure `root` may hold
// part of the tree and `error` names the path at fault.
bool ReadTree(const std::string& dir, Node* root, std::string* error) {
    root->directory = true;
    DIR* d = opendir(dir.c_str());
    if (!d) {
        *error = dir + ": cannot open directory";
        return false;
    }
    std::vector<std::string> names;
    while (dirent* de = readdir(d))
        if (strcmp(de->d_name, ".") != 0 && strcmp(de->d_name, "..") != 0) names.push_back(de->d_name);
    closedir(d);
    // readdir promises no order; sorting makes the order of entries depend on the names alone.
    std::sort(names.begin(), names.end());
    for (auto& name : names) {
        std::string path = dir + "/" + name;
        struct stat st;
        // stat follows symbolic links, so a link is packed as what it points to. A name that
        // cannot be examined, such as a dangling link, is left out, as are devices, sockets and
        // pipes further down.
        if (stat(path.c_str(), &st) != 0) continue;
        Node child;
        child.name = name;
        if (S_ISDIR(st.st_mode)) {
            if (!ReadTree(path, &child, error)) return false;
        } else if (S_ISREG(st.st_mode)) {
            FILE* f = fopen(path.c_str(), "rb");
            if (!f) {
                *error = path + ": cannot read";
                return false;
            }
            // The size comes from stat, so a file that shrinks before it is read is caught below
            // as a short read.
            child.data.resize(size_t(st.st_size));
            size_t got = child.data.empty() ? 0 : fread(child.data.data(), 1, child.data.size(), f);
            fclose(f);
            if (got != child.data.size()) {
                *error = path + ": short read";
                return false;
            }
        } else {
            continue;
        }
        root->children.push_back(std::move(child));
    }
    return true;
}

namespace {

// Appends one name record and returns its offset in `names`. The record holds the length in 4-byte
// units, a checksum, the upper-case name, then the name as given, zero-filled to the same length.
// An upper-case form of 8 bytes gives l = 2 and a record of 4 + 16 = 20 bytes.
uint32_t AddName(std::vector<uint8_t>* names, const std::string& name) {
    uint32_t at = uint32_t(names->size());
    std::vector<uint8_t> upper = archive::UpperName(name.data(), name.size());
    uint16_t l = uint16_t(upper.size() / 4);
    names->resize(at + 4 + 8 * size_t(l), 0);
    // Taken after the resize, which may move the buffer.
    uint8_t* rec = names->data() + at;
    Put16(rec, l);
    Put16(rec + 2, archive::NameSum(upper));
    std::copy(upper.begin(), upper.end(), rec + 4);
    std::copy(name.begin(), name.end(), rec + 4 + 4 * size_t(l));
    return at;
}

// The parts of an archive before they are laid out in the file.
struct Parts {
    std::vector<uint8_t> data, names, entries, dirs;
};

// A file's entry: its bytes go to the data area, compressed when that is smaller.
void AddFile(const Node& c, uint8_t* e, std::vector<uint8_t>* data) {
    Put32(e + 4, 0x20);
    // The offset is read before the bytes are appended, so it marks where they will begin, counted
    // from the start of the data area.
    Put32(e + 32, uint32_t(data->size()));
    Put32(e + 36, uint32_t(c.data.size()));
    std::vector<uint8_t> packed = archive::Compress(c.data.data(), c.data.size());
    // Strictly smaller: at equal size the plain bytes are kept, and an empty file is therefore
    // always stored plain. The field at 40 holds either the packed size or the plain mark.
    if (packed.size() < c.data.size()) {
        Put32(e + 40, uint32_t(packed.size()));
        data->insert(data->end(), packed.begin(), packed.end());
    } else {
        Put32(e + 40, archive::kStoredPlain);
        data->insert(data->end(), c.data.begin(), c.data.end());
    }
}

// Every directory's record and every entry, directories in breadth-first
// order; the root's record comes first.
Parts Gather(const Node& root, size_t entry_size) {
    Parts t;
    struct Pending {
        const Node* node;
        uint32_t record;
        uint32_t parent;
    };
    // The root's record is reserved at offset 0 before the loop; every other record is reserved
    // when its parent is handled and filled in when its turn comes.
    std::deque<Pending> queue{{&root, 0, archive::kNoParent}};
    t.dirs.resize(archive::kDirRecordSize);
    while (!queue.empty()) {
        Pending p = queue.front();
        queue.pop_front();
        // Good only until t.dirs grows in the loop below, so all four fields are written first.
        uint8_t* rec = t.dirs.data() + p.record;
        Put32(rec, 0);
        Put32(rec + 4, p.parent);
        Put32(rec + 8, uint32_t(p.node->children.size()));
        // The children's entries start here and follow without a gap, because subfolders wait in
        // the queue instead of adding their own entries in between. A start and a count are enough
        // to find them.
        Put32(rec + 12, uint32_t(t.entries.size()));
        for (const Node& c : p.node->children) {
            std::vector<uint8_t> e(entry_size, 0);
            Put32(e.data(), AddName(&t.names, c.name));
            if (c.directory) {
                Put32(e.data() + 4, archive::kDirAttribute);
                uint32_t record = uint32_t(t.dirs.size());
                t.dirs.resize(t.dirs.size() + archive::kDirRecordSize);
                Put32(e.data() + 32, record);
                Put32(e.data() + 40, archive::kStoredPlain);
                queue.push_back({&c, record, p.record});
            } else {
                AddFile(c, e.data(), &t.data);
            }
            t.entries.insert(t.entries.end(), e.begin(), e.end());
        }
    }
    return t;
}

// The whole file is laid out first and allocated once: header, data area,
// padding to 4 bytes, then the header block (names, file table, directory
// table). Growing the vector part by part instead made GCC's optimiser,
// inlining the growth after a 24-byte first allocation, warn of a copy
// out of bounds (-Warray-bounds) that cannot happen.
std::vector<uint8_t> LayOut(const Parts& t, uint16_t version) {
    const uint32_t data_offset = uint32_t(archive::kHeaderSize);
    // Rounds up to a multiple of 4: an end at 29 moves to 32, while 32 stays. The zero-filled
    // buffer supplies the padding.
    const uint32_t block_offset = uint32_t((data_offset + t.data.size() + 3) / 4 * 4);
    // Both table offsets count from the start of the header block, where the names lie at 0, and
    // not from the start of the file.
    const uint32_t file_table = uint32_t(t.names.size());
    const uint32_t dir_table = uint32_t(t.names.size() + t.entries.size());
    std::vector<uint8_t> out(block_offset + t.names.size() + t.entries.size() + t.dirs.size(), 0);
    std::copy(t.data.begin(), t.data.end(), out.begin() + data_offset);
    std::copy(t.names.begin(), t.names.end(), out.begin() + block_offset);
    std::copy(t.entries.begin(), t.entries.end(), out.begin() + block_offset + file_table);
    std::copy(t.dirs.begin(), t.dirs.end(), out.begin() + block_offset + dir_table);
    uint8_t* h = out.data();
    h[0] = archive::kMagic0;
    h[1] = archive::kMagic1;
    Put16(h + 2, version);
    Put32(h + 4, uint32_t(out.size() - block_offset));
    Put32(h + 8, data_offset);
    Put32(h + 12, block_offset);
    Put32(h + 16, file_table);
    Put32(h + 20, dir_table);
    return out;
}

}  // namespace

std::vector<uint8_t> BuildArchive(const Node& root, const char* key_string) {
    constexpr uint16_t kVersion = 3;
    // One version number sets both the entry size and the header's version field, so the two
    // cannot drift apart.
    std::vector<uint8_t> out = LayOut(Gather(root, archive::EntrySize(kVersion)), kVersion);
    // The cipher runs last, over the finished file with its header, since the steps before it
    // write plain values.
    archive::Cipher(out.data(), out.size(), 0, archive::DeriveKey(key_string));
    return out;
}

}  // namespace qvpack
