/*
 * Draws pictures in software in two steps and enlarges a finished picture with sharp pixel blocks.
 * For drawing, source pixels are first multiplied by brightness and opacity into premodulated
 * words, then summed onto the destination; BlendCopy chains both steps through a small buffer,
 * while Premodulate and Combine expose them apart. The SSE2 rows take four pixels at a time and
 * leave the remainder to the scalar loops, so the two must agree to the bit. For enlarging,
 * SharpAxis works out source indices and weights once per axis, and Enlarge applies them across
 * each source row and then between rows.
 */
#include "media/blit.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace media {

namespace {

// x / 255, truncating, for every x from 0 to 255 x 255.
inline uint32_t Div255(uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }

// Channels are scaled by brightness first and by the final alpha second, truncating each time, so
// merging the two divisions would change results. A channel of 200 at brightness 128 gives 25600 /
// 255 = 100; with a final alpha of 128 that becomes 12800 / 255 = 50.
void PremodulatePixels(const uint32_t* src, uint32_t* out, int n, const Modulation& m) {
    for (int i = 0; i < n; ++i) {
        const uint32_t s = src[i];
        const uint32_t a = Div255((s >> 24) * m.a);
        // A channel times 255 / 255 is itself, so the opaque case needs no branch.
        const uint32_t r = Div255(Div255((s & 255) * m.r) * a);
        const uint32_t g = Div255(Div255(((s >> 8) & 255) * m.g) * a);
        const uint32_t b = Div255(Div255(((s >> 16) & 255) * m.b) * a);
        // Red moves from the lowest byte of the source to bits 16 to 23, and blue goes the other
        // way.
        out[i] = (a << 24) | (r << 16) | (g << 8) | b;
    }
}

// Expects premodulated input, where no colour exceeds its alpha. The blended sum is then at most a
// + (255 - a) = 255 and can't carry into the next channel. With a = 128, sc = 100 and dc = 200,
// the result is 100 + 25400 / 255 = 199.
void CombinePixels(const uint32_t* src, uint32_t* dst, int n, bool additive) {
    for (int i = 0; i < n; ++i) {
        const uint32_t s = src[i], a = s >> 24;
        if (a == 0) continue;  // adds nothing, in either mode
        const uint32_t d = dst[i];
        uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const uint32_t sc = (s >> shift) & 255, dc = (d >> shift) & 255;
            uint32_t c;
            if (additive)
                c = shift == 24 ? dc : std::min<uint32_t>(sc + dc, 255);
            else
                c = sc + Div255((255 - a) * dc);
            out |= c << shift;
        }
        dst[i] = out;
    }
}

#if defined(__SSE2__)

// The same sums four pixels at a time, in 16-bit lanes: every product of two
// channels is at most 255 x 255, and Div255's own sum stays below 65536.
inline __m128i Div255x8(__m128i x) {
    const __m128i one = _mm_set1_epi16(1);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8);
}

// Copies lane 3 of each half over that half's four lanes, so each of the two pixels is multiplied
// by its own alpha.
inline __m128i AlphaEverywhere(__m128i x) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

// Two pixels, R, G, B, A lanes, to their premodulated B, G, R, A lanes.
inline __m128i Premodulate2(__m128i s, __m128i mod) {
    s = Div255x8(_mm_mullo_epi16(s, mod));
    // Colour lanes times a; the alpha lane times 255, which keeps it.
    const __m128i colour = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    const __m128i keep = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    // The alpha spread here has already been scaled by the opacity, as in the scalar loop.
    s = Div255x8(_mm_mullo_epi16(s, _mm_or_si128(_mm_and_si128(AlphaEverywhere(s), colour), keep)));
    // Swaps lanes 0 and 2 of each pixel, red and blue, leaving green and alpha in place.
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 0, 1, 2)), _MM_SHUFFLE(3, 0, 1, 2));
}

void PremodulateRow(const uint32_t* src, uint32_t* out, int n, const Modulation& m) {
    const __m128i zero = _mm_setzero_si128();
    // The intrinsic takes its highest lane first, so this reads backwards to line up with R, G, B,
    // A in memory. Each factor must be at most 255 for the products to fit their 16-bit lanes.
    const __m128i mod =
        _mm_set_epi16(short(m.a), short(m.b), short(m.g), short(m.r), short(m.a), short(m.b), short(m.g), short(m.r));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i lo = Premodulate2(_mm_unpacklo_epi8(s, zero), mod);
        const __m128i hi = Premodulate2(_mm_unpackhi_epi8(s, zero), mod);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
    // Finishes the last 0 to 3 pixels: with n = 10, the loop does 8 and this does 2.
    PremodulatePixels(src + i, out + i, n - i, m);
}

void CombineRow(const uint32_t* src, uint32_t* dst, int n, bool additive) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i alpha = _mm_set1_epi32(int(0xff000000u));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i a = _mm_and_si128(s, alpha);
        // The comparison fills a pixel's four bytes with ones where its alpha is 0, and the mask
        // takes one bit per byte, so 0xffff means that this holds for all four pixels.
        const int clear = _mm_movemask_epi8(_mm_cmpeq_epi32(a, zero));
        if (clear == 0xffff) continue;  // four pixels that add nothing
        __m128i* d_at = reinterpret_cast<__m128i*>(dst + i);
        if (additive) {
            // The saturating add supplies the limit of 255. Clearing the source's alpha first adds
            // 0 to the destination's, which keeps it.
            _mm_storeu_si128(d_at, _mm_adds_epu8(_mm_loadu_si128(d_at), _mm_andnot_si128(alpha, s)));
        } else if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, alpha)) == 0xffff) {
            _mm_storeu_si128(d_at, s);  // four opaque pixels cover what is there
        } else {
            const __m128i d = _mm_loadu_si128(d_at);
            const __m128i full = _mm_set1_epi16(255);
            const __m128i s_lo = _mm_unpacklo_epi8(s, zero), s_hi = _mm_unpackhi_epi8(s, zero);
            const __m128i k_lo = _mm_sub_epi16(full, AlphaEverywhere(s_lo));
            const __m128i k_hi = _mm_sub_epi16(full, AlphaEverywhere(s_hi));
            const __m128i lo = _mm_add_epi16(s_lo, Div255x8(_mm_mullo_epi16(k_lo, _mm_unpacklo_epi8(d, zero))));
            const __m128i hi = _mm_add_epi16(s_hi, Div255x8(_mm_mullo_epi16(k_hi, _mm_unpackhi_epi8(d, zero))));
            _mm_storeu_si128(d_at, _mm_packus_epi16(lo, hi));
        }
    }
    CombinePixels(src + i, dst + i, n - i, additive);
}

#else

void PremodulateRow(const uint32_t* src, uint32_t* out, int n, const Modulation& m) {
    PremodulatePixels(src, out, n, m);
}
void CombineRow(const uint32_t* src, uint32_t* dst, int n, bool additive) { CombinePixels(src, dst, n, additive); }

#endif

}  // namespace

void Premodulate(const uint32_t* src, uint32_t* out, int n, const Modulation& m) { PremodulateRow(src, out, n, m); }

void Combine(const uint32_t* src, int src_stride, uint32_t* dst, int dst_stride, int w, int h, bool additive) {
    for (int y = 0; y < h; ++y, src += src_stride, dst += dst_stride) CombineRow(src, dst, w, additive);
}

void BlendCopy(const uint32_t* src, int src_stride, uint32_t* dst, int dst_stride, int w, int h, const Modulation& m,
               bool additive) {
    // A strip on the stack avoids allocating; a width of 600 goes through as 256, 256 and 88.
    // Pixels don't depend on their neighbours, so the cuts don't show.
    uint32_t row[256];
    for (int y = 0; y < h; ++y, src += src_stride, dst += dst_stride)
        for (int x = 0; x < w; x += 256) {
            const int n = std::min(256, w - x);
            PremodulateRow(src + x, row, n, m);
            CombineRow(row, dst + x, n, additive);
        }
}

// With src = 2, dst = 3 and factor = 2, up is 4 and den is 6. The three outputs give num = 1, 9
// and 17: the first lies inside block 0, the second has frac = 3 across the edge and gets weight
// 128, and the third lies inside block 1. src must be above zero because up is a divisor; a dst of
// zero or less gives empty vectors.
ScaleAxis SharpAxis(int src, int dst, int factor) {
    ScaleAxis axis;
    axis.first.resize(size_t(std::max(dst, 0)));
    axis.second.resize(axis.first.size());
    axis.weight.resize(axis.first.size());
    const int64_t up = int64_t(src) * std::max(factor, 1);  // the blocks' size in all
    const int64_t den = 2 * int64_t(dst);
    for (int x = 0; x < dst; ++x) {
        // The output pixel's centre in the enlarged picture's pixels, less a
        // half: (2x + 1) up / 2 dst - 1/2, as a filter samples it.
        const int64_t num = (2 * int64_t(x) + 1) * up - int64_t(dst);
        // num is negative when the first centres fall left of the first enlarged pixel's centre;
        // those outputs take the first pixel unmixed.
        int64_t at = num >= 0 ? num / den : -1;
        int64_t frac = num >= 0 ? num % den : 0;
        if (at < 0) at = 0, frac = 0;
        // At the far edge the neighbour is held to the last enlarged pixel, so second stays inside
        // the source.
        const int64_t next = std::min(at + 1, up - 1);
        int a = int(at * src / up), b = int(next * src / up);
        int64_t weight = a == b ? 0 : (frac * 256 + den / 2) / den;  // to the nearest 256th
        // 256 doesn't fit the 8-bit weight and would wrap to 0, choosing the wrong pixel; it means
        // wholly the second, so the index moves there instead.
        if (weight == 256) a = b, weight = 0;
        if (weight == 0) b = a;
        axis.first[size_t(x)] = a;
        axis.second[size_t(x)] = b;
        axis.weight[size_t(x)] = uint8_t(weight);
    }
    return axis;
}

namespace {

// Red and blue share one multiplication: each sum is at most 255 x 256 + 128 = 65408, so blue
// can't carry into red. The added half rounds to nearest: p = 100, q = 200 and w = 64 give 32128
// >> 8 = 125.
inline uint32_t Mix(uint32_t p, uint32_t q, uint32_t w) {
    const uint32_t v = 256 - w;
    const uint32_t rb = ((p & 0xff00ff) * v + (q & 0xff00ff) * w + 0x800080) >> 8;
    const uint32_t g = ((p & 0x00ff00) * v + (q & 0x00ff00) * w + 0x008000) >> 8;
    return 0xff000000u | (rb & 0xff00ff) | (g & 0x00ff00);
}

#if defined(__SSE2__)

// Mix, four pixels at a time, one weight for all: in 16-bit lanes, each
// channel's p (256 - w) + q w + 128 stays below 65536.
inline __m128i Mix4(__m128i p, __m128i q, __m128i w) {
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(256), half = _mm_set1_epi16(128);
    const __m128i v = _mm_sub_epi16(full, w);
    auto mix = [&](__m128i a, __m128i b) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(a, v), _mm_mullo_epi16(b, w)), half), 8);
    };
    const __m128i lo = mix(_mm_unpacklo_epi8(p, zero), _mm_unpacklo_epi8(q, zero));
    const __m128i hi = mix(_mm_unpackhi_epi8(p, zero), _mm_unpackhi_epi8(q, zero));
    return _mm_or_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(int(0xff000000u)));
}

void MixRows(const uint32_t* a, const uint32_t* b, uint32_t weight, uint32_t* out, size_t n) {
    const __m128i w = _mm_set1_epi16(short(weight));
    size_t x = 0;
    for (; x + 4 <= n; x += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                         Mix4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x)),
                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x)), w));
    for (; x < n; ++x) out[x] = Mix(a[x], b[x], weight);
}

#else

void MixRows(const uint32_t* a, const uint32_t* b, uint32_t weight, uint32_t* out, size_t n) {
    for (size_t x = 0; x < n; ++x) out[x] = Mix(a[x], b[x], weight);
}

#endif

// Inside a block the output pixel is its source pixel; only the block edges mix.
void EnlargeRow(const uint32_t* src, const ScaleAxis& across, uint32_t* out) {
    const size_t n = across.first.size();
    const int* a = across.first.data();
    const int* b = across.second.data();
    const uint8_t* w = across.weight.data();
    // Alpha is forced to 255 here too, to match what Mix returns.
    for (size_t x = 0; x < n; ++x) out[x] = w[x] ? Mix(src[a[x]], src[b[x]], w[x]) : (src[a[x]] | 0xff000000u);
}

}  // namespace

void Enlarge(const uint32_t* src, int src_stride, const ScaleAxis& across, const ScaleAxis& down, uint32_t* dst,
             int dst_stride, std::vector<uint32_t>* rows) {
    const size_t w = across.first.size();
    // Must come before the slot pointers are taken, since resizing may move the storage.
    rows->resize(2 * w);
    // Two source rows enlarged across, kept while the output rows use them.
    uint32_t* slot[2] = {rows->data(), rows->data() + w};
    // -1 marks an empty slot. The slots are forgotten between calls, so a changed picture is
    // enlarged afresh.
    int held[2] = {-1, -1};
    // Asking for rows 0, 1, 2 fills slot 1, then slot 0, then slot 1 again. A mixed output row
    // needs a source row and the one just below it, so fetching the second leaves the first one's
    // pointer valid.
    auto row = [&](int y) -> const uint32_t* {
        for (int k = 0; k < 2; ++k)
            if (held[k] == y) return slot[k];
        // The row above the wanted one is the one to keep: rows go down.
        const int k = held[0] == y - 1 ? 1 : 0;
        EnlargeRow(src + size_t(y) * size_t(src_stride), across, slot[k]);
        held[k] = y;
        return slot[k];
    };
    for (size_t y = 0; y < down.first.size(); ++y, dst += dst_stride) {
        const uint32_t weight = down.weight[y];
        const uint32_t* a = row(down.first[y]);
        // With no weight the second row isn't fetched, which saves enlarging it for output rows
        // inside a block.
        if (!weight) {
            std::memcpy(dst, a, w * 4);
            continue;
        }
        MixRows(a, row(down.second[y]), weight, dst, w);
    }
}

}  // namespace media
