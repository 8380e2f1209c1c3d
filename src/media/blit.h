// Copies of a picture onto the headless screen, computed here rather than by
// the software renderer where its own arithmetic is a per-pixel generic loop:
// pictures drawn with a brightness, an opacity or additive blending. Every
// result is exactly the renderer's:
//   s = source channel x brightness / 255, a = source alpha x opacity / 255,
//   then, when a < 255, s = s x a / 255 (all divisions truncating);
//   alpha blending:    d = s + (255 - a) x d / 255, and the same for d's alpha;
//   additive blending: d = min(s + d, 255), d's alpha kept.
// The first line depends on the source alone, so a picture drawn the same way
// frame after frame can keep it computed (Premodulate) and only combine.
#pragma once

#include <cstdint>

namespace media {

struct Modulation {
    uint32_t r = 255, g = 255, b = 255, a = 255;
};

// `n` source pixels in R, G, B, A byte order to their premodulated form:
// 0xAARRGGBB words holding s and a above.
void Premodulate(const uint32_t* src, uint32_t* out, int n, const Modulation& m);

// Premodulated pixels onto 0xAARRGGBB pixels, w x h, strides in pixels. Both
// point at the first pixel of the area to combine (clipping is the caller's).
void Combine(const uint32_t* src, int src_stride, uint32_t* dst, int dst_stride, int w, int h, bool additive);

// Premodulate and Combine in one, row by row.
void BlendCopy(const uint32_t* src, int src_stride, uint32_t* dst, int dst_stride, int w, int h, const Modulation& m,
               bool additive);

}  // namespace media
