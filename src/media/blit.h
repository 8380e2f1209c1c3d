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
#include <vector>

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

// The picture enlarged (or reduced) as the window shows it: up by a whole
// `factor` with every pixel a block of its own, then to the final size by
// linear filtering, so that only the blocks' edges are blended. One axis of
// it: for every output pixel, the two source pixels it lies between (the same
// one inside a block) and the weight of the second, 0 to 255.
struct ScaleAxis {
    std::vector<int> first, second;
    std::vector<uint8_t> weight;
};
ScaleAxis SharpAxis(int src, int dst, int factor);

// Rows of 0xAARRGGBB source pixels to the output, through the two axes (its
// size is theirs); alpha comes out 255. Strides in pixels. `rows` is scratch
// space the caller keeps, so that a frame allocates nothing.
void Enlarge(const uint32_t* src, int src_stride, const ScaleAxis& across, const ScaleAxis& down, uint32_t* dst,
             int dst_stride, std::vector<uint32_t>* rows);

}  // namespace media
