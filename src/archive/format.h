// The resource-archive file format, shared by the game's reader and the qvpack
// tool: one definition of the layout, the key transforms and the compression.
//
// All integers little-endian. The whole file is enciphered: stored byte at file
// offset o = plain byte XOR key[o mod 12].
//
// ArchiveHeader, 24 bytes at offset 0:
//   0  u16 magic 0x44 0x58     2  u16 version (0..3; 2 and 3 have stored sizes)
//   4  u32 header block size   8  u32 data area offset
//   12 u32 header block offset (the name table starts there)
//   16 u32 file table offset, 20 u32 directory table offset (both from the block start)
// NameRecord (name table, 4-byte aligned):
//   0 u16 L = n/4 + 1   2 u16 check sum of the upper-case copy
//   4 4*L bytes upper-case name, zero padded   4+4L 4*L bytes name as written
// ArchiveEntry (file table; 40 bytes in versions 0-1, 44 in 2-3):
//   0 u32 name offset  4 u32 attributes (0x10 = directory)  8/16/24 u64 times
//   32 u32 data offset (file: from the data area; directory: into the directory table)
//   36 u32 size        40 u32 stored size (0xFFFFFFFF = stored uncompressed)
// DirectoryRecord, 16 bytes (root at offset 0 of the directory table):
//   0 u32 (unused)  4 u32 parent (0xFFFFFFFF for the root)  8 u32 entry count
//   12 u32 first entry offset into the file table
// CompressedBlock: 0 u32 decompressed size, 4 u32 block size (with this
//   9-byte head), 8 u8 escape code, then the token stream.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace archive {

constexpr size_t kKeySize = 12;
constexpr size_t kHeaderSize = 24;
constexpr size_t kDirRecordSize = 16;
constexpr uint32_t kDirAttribute = 0x10;
constexpr uint32_t kStoredPlain = 0xFFFFFFFFu;
constexpr uint32_t kNoParent = 0xFFFFFFFFu;
constexpr uint8_t kMagic0 = 0x44, kMagic1 = 0x58;
constexpr uint16_t kMaxVersion = 3;

using Key = std::array<uint8_t, kKeySize>;

inline size_t EntrySize(uint16_t version) { return version >= 2 ? 44 : 40; }

// Key from a key string (at most its first 12 characters count); null or empty
// gives the fixed fill key. Each byte then passes its position's transform.
Key DeriveKey(const char* key_string);
// The fixed key tried when the derived one does not reveal the magic bytes.
Key FallbackKey();
// XORs a run that starts at archive file offset `offset`.
void Cipher(uint8_t* data, size_t n, uint64_t offset, const Key& key);

// The name as it is compared: a-z upper-cased, two-byte characters kept whole,
// zero padded to 4 * (n / 4 + 1) bytes.
std::vector<uint8_t> UpperName(const char* name, size_t n);
uint16_t NameSum(const std::vector<uint8_t>& upper);
inline bool IsLeadByte(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Decodes a whole CompressedBlock. Rejects a block whose tokens run past its end,
// whose back-references reach before the output, whose output would exceed
// `capacity`, or that uses distance-size code 3. On success `out` holds the
// decoded bytes (possibly fewer than capacity).
bool Decompress(const uint8_t* block, size_t block_len, size_t capacity, std::vector<uint8_t>* out);
constexpr size_t kBlockHead = 9;
// The most bytes a CompressedBlock of `block_size` bytes (head included) can
// decode to: a four-byte back-reference token yields at most 8195 bytes.
inline uint64_t MaxExpansion(uint32_t block_size) {
    return block_size < kBlockHead ? 0 : (uint64_t(block_size - kBlockHead) + 3) / 4 * 8195;
}
// Encodes data as a CompressedBlock, escape code = the least frequent byte.
std::vector<uint8_t> Compress(const uint8_t* data, size_t n);

uint16_t GetU16(const uint8_t* p);
uint32_t GetU32(const uint8_t* p);
void Put16(uint8_t* p, uint16_t v);
void Put32(uint8_t* p, uint32_t v);

}  // namespace archive
