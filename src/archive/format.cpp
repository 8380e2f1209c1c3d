/*
 * Turns archive bytes into usable data and back: integer access, the repeating-key XOR, name
 * folding with its checksum, and the block compression. A key comes from DeriveKey or FallbackKey
 * and goes to Cipher, which both enciphers and deciphers because XOR undoes itself. Compress and
 * Decompress must agree on the token layout, so a change to either side needs its mirror in the
 * other. Nothing here keeps state between calls.
 */
#include "archive/format.h"

#include <algorithm>
#include <cstring>

namespace archive {

namespace {

// The mask on the right shift keeps it below 8, so r = 0 returns v unchanged.
uint8_t Rotl(uint8_t v, int r) { return uint8_t((v << r) | (v >> ((8 - r) & 7))); }

// One transform per key position: XOR, rotate, complement, XOR again. The
// values are fixed for the format: qvpack and the game share this table.
struct Transform {
    uint8_t pre, rot, post;
    bool invert;
};
constexpr Transform kTransforms[kKeySize] = {
    {0x3C, 1, 0xA5, true}, {0x91, 3, 0x17, false}, {0x5E, 5, 0xC2, true}, {0x28, 2, 0x6B, false},
    {0xD7, 7, 0x39, true}, {0x43, 4, 0xF0, false}, {0xB6, 6, 0x0D, true}, {0x7A, 1, 0x84, false},
    {0x1F, 3, 0x5C, true}, {0xE9, 5, 0x2E, false}, {0x65, 2, 0xB3, true}, {0x8C, 6, 0x71, false},
};
// The fill byte still passes through the transforms; the fallback byte is used as the key
// directly.
constexpr uint8_t kFillByte = 0x5A;
constexpr uint8_t kFallbackByte = 0xA7;

}  // namespace

uint16_t GetU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t GetU32(const uint8_t* p) {
    // Widening before the shift keeps a top byte of 0x80 or more out of the sign bit of an int.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
void Put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

Key DeriveKey(const char* key_string) {
    Key key;
    size_t n = key_string ? std::min<size_t>(strlen(key_string), kKeySize) : 0;
    for (size_t i = 0; i < kKeySize; ++i) {
        // A short string repeats: with three characters, position 3 takes character 0 again.
        uint8_t b = n ? uint8_t(key_string[i % n]) : kFillByte;
        const Transform& t = kTransforms[i];
        b = Rotl(uint8_t(b ^ t.pre), t.rot) ^ t.post;
        key[i] = t.invert ? uint8_t(~b) : b;
    }
    return key;
}

Key FallbackKey() {
    Key key;
    key.fill(kFallbackByte);
    return key;
}

void Cipher(uint8_t* data, size_t n, uint64_t offset, const Key& key) {
    // Phase comes from the file offset, so a run can start anywhere: offset 30 starts at key byte
    // 6.
    size_t k = size_t(offset % kKeySize);
    // The key from its place on, repeated over a span that is a whole number
    // of keys: the spans are XORed whole (the compiler makes that wide), the
    // rest byte by byte.
    constexpr size_t kSpan = kKeySize * 8;
    uint8_t stream[kSpan];
    for (size_t i = 0; i < kSpan; ++i) stream[i] = key[(k + i) % kKeySize];
    size_t i = 0;
    for (; i + kSpan <= n; i += kSpan)
        for (size_t j = 0; j < kSpan; ++j) data[i + j] ^= stream[j];
    // Restarting the stream at 0 is right because each full span ends on a key boundary.
    for (size_t j = 0; i < n; ++i, ++j) data[i] ^= stream[j];
}

std::vector<uint8_t> UpperName(const char* name, size_t n) {
    // At least one zero always follows the name: 3 bytes give 4, 4 bytes give 8.
    std::vector<uint8_t> out((n / 4 + 1) * 4, 0);
    for (size_t i = 0; i < n; ++i) {
        uint8_t c = uint8_t(name[i]);
        // The second byte of a pair may fall in a-z and must not be folded. A lead byte that ends
        // the name is copied alone.
        if (IsLeadByte(c) && i + 1 < n) {
            out[i] = c;
            out[i + 1] = uint8_t(name[i + 1]);
            ++i;
            continue;
        }
        out[i] = (c >= 'a' && c <= 'z') ? uint8_t(c - 'a' + 'A') : c;
    }
    return out;
}

uint16_t NameSum(const std::vector<uint8_t>& upper) {
    uint32_t sum = 0;
    for (uint8_t b : upper) sum += b;
    return uint16_t(sum);
}

bool Decompress(const uint8_t* block, size_t block_len, size_t capacity, std::vector<uint8_t>* out) {
    out->clear();
    if (block_len < 9) return false;
    uint32_t block_size = GetU32(block + 4);
    // Bytes after the block's own size are ignored, so block_len may be larger.
    if (block_size < 9 || block_size > block_len) return false;
    const uint8_t k = block[8];
    size_t p = 9;
    const size_t end = block_size;
    // Written in place, into room for as much as the block can decode to
    // (the capacity at most), and cut to what it did.
    out->resize(std::min<uint64_t>(capacity, MaxExpansion(block_size)));
    uint8_t* const o = out->data();
    const size_t room = out->size();
    size_t n = 0;
    // On failure the output keeps the bytes decoded so far.
    auto fail = [&] {
        out->resize(n);
        return false;
    };
    while (p < end) {
        // Literal bytes up to the next escape code, in one copy.
        const void* escape = std::memchr(block + p, k, end - p);
        const size_t run = (escape ? size_t(static_cast<const uint8_t*>(escape) - block) : end) - p;
        if (run) {
            if (run > room - n) {
                std::memcpy(o + n, block + p, room - n);
                n = room;
                return fail();
            }
            std::memcpy(o + n, block + p, run);
            n += run;
            p += run;
            continue;
        }
        if (p + 1 >= end) return fail();
        uint8_t c = block[p + 1];
        p += 2;
        // A doubled escape code stands for one literal byte of that value.
        if (c == k) {
            if (n >= room) return fail();
            o[n++] = k;
            continue;
        }
        // Codes at or above k were stored one higher, so that none looks like the doubled escape;
        // this undoes it.
        if (c > k) --c;
        size_t length = c >> 3;
        if (c & 4) {
            if (p >= end) return fail();
            length |= size_t(block[p]) << 5;
            ++p;
        }
        // The length has 5 bits here and 8 more in the optional byte, stored less the minimum of
        // 4: 8191 + 4 = 8195 at most.
        length += 4;
        int dsize = c & 3;
        if (dsize == 3) return fail();
        size_t nbytes = size_t(dsize) + 1;
        if (p + nbytes > end) return fail();
        size_t distance = 0;
        for (size_t i = 0; i < nbytes; ++i) distance |= size_t(block[p + i]) << (8 * i);
        p += nbytes;
        distance += 1;
        // n never exceeds room, so the subtraction cannot wrap.
        if (distance > n || length > room - n) return fail();
        // A reference closer than its length repeats what it is writing:
        // byte by byte, in order.
        uint8_t* to = o + n;
        const uint8_t* from = to - distance;
        if (distance >= length)
            std::memcpy(to, from, length);
        else
            for (size_t i = 0; i < length; ++i) to[i] = from[i];
        n += length;
    }
    out->resize(n);
    return true;
}

namespace {

void PutLiteral(std::vector<uint8_t>* o, uint8_t b, uint8_t k) {
    // Doubling a literal equal to k is what lets the decoder tell it from a token.
    o->push_back(b);
    if (b == k) o->push_back(k);
}

}  // namespace

std::vector<uint8_t> Compress(const uint8_t* data, size_t n) {
    size_t counts[256] = {};
    for (size_t i = 0; i < n; ++i) counts[data[i]]++;
    uint8_t k = 0;
    // The strict test keeps the lowest value on a tie.
    for (int v = 1; v < 256; ++v)
        if (counts[v] < counts[k]) k = uint8_t(v);

    // Room for the head, filled in at the end when the block size is known.
    std::vector<uint8_t> o(9, 0);
    constexpr size_t kHashBits = 16, kWindow = 1 << 20, kChain = 32;
    constexpr size_t kMinMatch = 4, kMaxMatch = 8195;
    // head holds the newest position for each hash, and prev links it to older ones; -1 ends a
    // chain.
    std::vector<int64_t> head(size_t(1) << kHashBits, -1), prev(n, -1);
    auto hash = [&](size_t i) {
        uint32_t v = GetU32(data + i);
        return (v * 2654435761u) >> (32 - kHashBits);
    };
    auto insert = [&](size_t i) {
        // The hash reads four bytes, so the last three positions are never indexed.
        if (i + 4 > n) return;
        uint32_t h = hash(i);
        prev[i] = head[h];
        head[h] = int64_t(i);
    };
    size_t i = 0;
    while (i < n) {
        size_t best_len = 0, best_dist = 0;
        if (i + kMinMatch <= n) {
            int64_t cand = head[hash(i)];
            for (size_t tries = 0; cand >= 0 && tries < kChain; ++tries, cand = prev[size_t(cand)]) {
                size_t dist = i - size_t(cand);
                // Chains run from new to old, so every later candidate is farther still.
                if (dist > kWindow) break;
                size_t len = 0, max = std::min(kMaxMatch, n - i);
                while (len < max && data[size_t(cand) + len] == data[i + len]) ++len;
                // Equal lengths keep the earlier find, which is nearer and may need fewer distance
                // bytes.
                if (len > best_len) {
                    best_len = len;
                    best_dist = dist;
                }
                if (len == max) break;
            }
        }
        // With no match this wraps, as does the cost below, but the minimum-length test then
        // rejects the token.
        size_t d = best_dist - 1;
        int dsize = d < 0x100 ? 0 : d < 0x10000 ? 1 : 2;
        size_t cost = 2 + (best_len - kMinMatch >= 32 ? 1 : 0) + size_t(dsize) + 1;
        // Length 4 at distance 1 costs 3 bytes and is taken; at distance 300 it costs 4 and stays
        // literal.
        if (best_len >= kMinMatch && cost < best_len) {
            size_t l = best_len - kMinMatch;
            // Length 40 at distance 300 gives l = 36 and d = 299: code 37, length byte 1, distance
            // bytes 0x2B 0x01. The largest code is 254, so adding one still fits a byte.
            uint8_t c = uint8_t(((l & 31) << 3) | (l >= 32 ? 4 : 0) | dsize);
            o.push_back(k);
            o.push_back(c >= k ? uint8_t(c + 1) : c);
            if (l >= 32) o.push_back(uint8_t(l >> 5));
            for (int b = 0; b <= dsize; ++b) o.push_back(uint8_t(d >> (8 * b)));
            // Positions inside the match are indexed too, so later matches can start there.
            for (size_t j = 0; j < best_len; ++j) insert(i + j);
            i += best_len;
        } else {
            PutLiteral(&o, data[i], k);
            // Indexed only after the search, or the position would match itself at distance 0.
            insert(i);
            ++i;
        }
    }
    Put32(o.data(), uint32_t(n));
    Put32(o.data() + 4, uint32_t(o.size()));
    o[8] = k;
    return o;
}

}  // namespace archive
