// The headless screen's own copies and boxes against the software renderer
// they stand in for: every pixel must be the renderer's.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <random>

#include "fixtures.h"
#include "media/blit.h"
#include "media/media.h"

namespace {

using media::Modulation;

// One way of drawing. Both tests run the whole table and turn `additive` into the matching blend
// mode on the SDL side and on the media side.
struct Case {
    Modulation m;
    bool additive;
};

// Brightness, opacity and mode as the game uses them, and the extremes.
const Case kCases[] = {
    {{130, 130, 130, 255}, false}, {{130, 130, 130, 255}, true}, {{255, 255, 255, 255}, true},
    {{255, 255, 255, 96}, false},  {{0, 0, 0, 255}, false},      {{255, 0, 77, 1}, false},
    {{200, 150, 100, 254}, true},  {{255, 255, 255, 0}, false},  {{17, 255, 255, 200}, true},
};

// The generator is seeded, so equal arguments give the same pixels on every run and a mismatch can
// be reproduced.
std::vector<uint32_t> Noise(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint32_t> v(n);
    for (uint32_t& p : v) {
        p = rng();
        // Plenty of the alphas that take their own paths.
        const uint32_t pick = rng() % 4;
        // Alpha is the top byte in ARGB8888 and, on a little-endian machine, in RGBA32 too, so the
        // same noise serves as picture or screen. About a quarter of the pixels become
        // transparent, a quarter opaque, and picks 2 and 3 keep their random alpha.
        if (pick == 0) p &= 0x00ffffff;
        if (pick == 1) p |= 0xff000000;
    }
    return v;
}

// A software renderer on a w x h ARGB8888 surface holding `screen`.
struct Reference {
    SDL_Surface* surface;
    SDL_Renderer* renderer;
    Reference(int w, int h, const std::vector<uint32_t>& screen) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(surface);
        // Row by row, because the surface's pitch may be larger than w * 4 bytes while `screen` is
        // packed.
        for (int y = 0; y < h; ++y)
            std::memcpy(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch,
                        screen.data() + size_t(y) * size_t(w), size_t(w) * 4);
    }
    ~Reference() {
        // The renderer draws into the surface, so it has to go first.
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    std::vector<uint32_t> Pixels() {
        // SDL may batch drawing commands; without the flush the surface could still lack the
        // latest ones.
        SDL_RenderFlush(renderer);
        std::vector<uint32_t> out(size_t(surface->w) * size_t(surface->h));
        for (int y = 0; y < surface->h; ++y)
            std::memcpy(out.data() + size_t(y) * size_t(surface->w),
                        static_cast<uint8_t*>(surface->pixels) + y * surface->pitch, size_t(surface->w) * 4);
        return out;
    }
};

// Each case draws one picture over one screen by three routes: SDL's copy, BlendCopy in a single
// pass, and Premodulate followed by Combine. The results must be equal in all four channels, alpha
// included.
TEST(Blit, CopiesAndBoxesMatchTheSoftwareRenderer) {
    constexpr int kW = 61, kH = 23;  // a width that is no multiple of four
    const std::vector<uint32_t> picture = Noise(size_t(kW) * kH, 1), screen = Noise(size_t(kW) * kH, 2);
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.m.r << "," << c.m.g << "," << c.m.b << " a" << c.m.a << " add "
                                        << c.additive);
        Reference ref(kW, kH, screen);
        // The picture is RGBA32 and the screen ARGB8888, so the copy reorders channels as well as
        // blending. Texture and target have the same size, so nothing is scaled.
        SDL_Texture* t = SDL_CreateTexture(ref.renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, kW, kH);
        SDL_UpdateTexture(t, nullptr, picture.data(), kW * 4);
        SDL_SetTextureBlendMode(t, c.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(t, Uint8(c.m.r), Uint8(c.m.g), Uint8(c.m.b));
        SDL_SetTextureAlphaMod(t, Uint8(c.m.a));
        SDL_RenderCopy(ref.renderer, t, nullptr, nullptr);
        const std::vector<uint32_t> want = ref.Pixels();
        SDL_DestroyTexture(t);

        // Both results start from the untouched screen. Combine is given no modulation, so colour
        // and opacity must already be worked into `premodulated`.
        std::vector<uint32_t> direct = screen, kept = screen, premodulated(picture.size());
        // Strides count pixels here, hence kW, where SDL's pitch above counts bytes, kW * 4.
        media::BlendCopy(picture.data(), kW, direct.data(), kW, kW, kH, c.m, c.additive);
        media::Premodulate(picture.data(), premodulated.data(), int(picture.size()), c.m);
        media::Combine(premodulated.data(), kW, kept.data(), kW, kW, kH, c.additive);
        EXPECT_EQ(direct, want);
        EXPECT_EQ(kept, want);

        // A box of one colour: the renderer's fill, the same sum.
        Reference box_ref(kW, kH, screen);
        // The same colour is spelled out as three bytes in the SDL call below; change both
        // together.
        const uint32_t rgb = 0xd0a040;
        SDL_SetRenderDrawBlendMode(box_ref.renderer, c.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(box_ref.renderer, 0xd0, 0xa0, 0x40, Uint8(c.m.a));
        SDL_RenderFillRect(box_ref.renderer, nullptr);
        const uint32_t a = c.m.a;
        // The channels are scaled by alpha beforehand, rounding down, as Combine expects of its
        // source. With a = 96, 0xd0 gives 208 * 96 / 255 = 78, 0xa0 gives 60 and 0x40 gives 24, so
        // the pixel is 0x604e3c18.
        const uint32_t colour = (a << 24) | ((((rgb >> 16) & 255) * a / 255) << 16) |
                                ((((rgb >> 8) & 255) * a / 255) << 8) | ((rgb & 255) * a / 255);
        std::vector<uint32_t> row(kW, colour), boxed = screen;
        // A source stride of 0 reads the same row again for each of the kH lines, so one row is
        // enough for the whole box.
        media::Combine(row.data(), 0, boxed.data(), kW, kW, kH, c.additive);
        EXPECT_EQ(boxed, box_ref.Pixels());
    }
}

// Through the game's drawing calls: positions off the screen and between
// pixels, clips, sub-images, and enough repeats that the picture is kept
// premodulated, against the same calls on the renderer.
// The pixels where the two differ; `opaque_or_clear` makes every alpha of
// the picture 0 or 255, which plain copies (no brightness, full opacity)
// then also take the layer's own way.
int DrawnUnlikeTheRenderer(bool opaque_or_clear) {
    media::Config config;
    config.headless = true;
    if (media::Start(config) != media::StartResult::kOk) return -1;
    media::SetColorKey(255, 0, 255);
    constexpr int kW = 203, kH = 150;
    fixtures::Picture pic(kW, kH, 0);
    std::vector<uint32_t> noise = Noise(size_t(kW) * kH, 3);
    for (uint32_t& p : noise) {
        if ((p & 0xff) == 0xff) p &= ~1u;  // no magenta: it would be keyed out
        if (opaque_or_clear) p = p >> 24 < 128 ? p & 0x00ffffff : p | 0xff000000;
    }
    std::memcpy(pic.rgba.data(), noise.data(), pic.rgba.size());
    const std::string path = fixtures::TempDir("blit") + "/noise.png";
    fixtures::WritePicture(path, pic);
    const int sheet = media::LoadImage(path.c_str());
    const int part = media::SubImage(17, 9, 150, 101, sheet);
    if (part == media::kNone) return -1;

    Reference ref(640, 480, std::vector<uint32_t>(640 * 480, 0xff000000));
    SDL_Texture* t = SDL_CreateTexture(ref.renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, kW, kH);
    SDL_UpdateTexture(t, nullptr, pic.rgba.data(), kW * 4);
    media::SetClip(0, 0, 640, 480);
    media::SetBlend(media::kBlendAlpha, 255);
    media::DrawBox(0, 0, 640, 480, 0);  // opaque black, as the reference starts

    struct Draw {
        float x, y;
        int clip[4];
        bool whole;
    };
    const Draw kDraws[] = {
        {-0.75f, -30.5f, {0, 0, 640, 480}, true},    {600.9f, 440.2f, {0, 0, 640, 480}, false},
        {100.5f, 100.5f, {120, 90, 300, 160}, true}, {-149.9f, 200, {0, 0, 640, 480}, false},
        {-203.5f, 10, {0, 0, 640, 480}, true},       {639.5f, -100.5f, {32, 16, 640, 464}, true},
    };
    std::vector<Case> cases(std::begin(kCases), std::end(kCases));
    cases.push_back({{255, 255, 255, 255}, false});  // plain
    int step = 0;
    for (const Case& c : cases)
        for (int repeat = 0; repeat < 3; ++repeat)
            for (const Draw& d : kDraws) {
                const int image = d.whole ? sheet : part;
                const SDL_Rect src = d.whole ? SDL_Rect{0, 0, kW, kH} : SDL_Rect{17, 9, 150, 101};
                media::SetClip(d.clip[0], d.clip[1], d.clip[2], d.clip[3]);
                media::SetBrightness(int(c.m.r), int(c.m.g), int(c.m.b));
                media::SetBlend(c.additive ? media::kBlendAdd : media::kBlendAlpha, int(c.m.a));
                media::DrawImage(d.x, d.y, image);
                const SDL_Rect clip = {d.clip[0], d.clip[1], d.clip[2] - d.clip[0], d.clip[3] - d.clip[1]};
                SDL_RenderSetClipRect(ref.renderer, &clip);
                SDL_SetTextureBlendMode(t, c.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
                SDL_SetTextureColorMod(t, Uint8(c.m.r), Uint8(c.m.g), Uint8(c.m.b));
                SDL_SetTextureAlphaMod(t, Uint8(c.m.a));
                const SDL_FRect dst = {d.x, d.y, float(src.w), float(src.h)};
                SDL_RenderCopyF(ref.renderer, t, &src, &dst);
                // A translucent box between copies, in the same mode.
                media::DrawBox(50 + step % 40, 60, 90 + step % 300, 400, 0x3080c0);
                SDL_SetRenderDrawBlendMode(ref.renderer, c.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
                SDL_SetRenderDrawColor(ref.renderer, Uint8(0x30 * c.m.r / 255), Uint8(0x80 * c.m.g / 255),
                                       Uint8(0xc0 * c.m.b / 255), Uint8(c.m.a));
                const SDL_Rect box = {50 + step % 40, 60, 40 + step % 300 - step % 40, 340};
                SDL_RenderFillRect(ref.renderer, &box);
                ++step;
            }
    std::vector<uint8_t> got;
    if (!media::ReadScreen(&got)) return -1;
    const std::vector<uint32_t> want = ref.Pixels();
    int wrong = 0;
    for (size_t i = 0; i < want.size(); ++i) {
        const uint32_t w = want[i];
        const uint8_t* g = got.data() + 4 * i;
        if (g[0] != ((w >> 16) & 255) || g[1] != ((w >> 8) & 255) || g[2] != (w & 255)) ++wrong;
    }
    SDL_DestroyTexture(t);
    media::End();
    return wrong;
}

TEST(Blit, TheHeadlessScreenDrawsWhatTheRendererWould) {
    EXPECT_EQ(DrawnUnlikeTheRenderer(false), 0) << "a picture of every opacity";
    EXPECT_EQ(DrawnUnlikeTheRenderer(true), 0) << "a picture opaque or clear";
}

// ---- the window's enlargement ----------------------------------------------------

// How wide each source pixel comes out along an axis: its full output
// pixels, and its share of the blended ones.
std::vector<double> Coverage(const media::ScaleAxis& axis, int src) {
    std::vector<double> width(size_t(src), 0.0);
    for (size_t x = 0; x < axis.first.size(); ++x) {
        const double w = axis.weight[x] / 256.0;
        width[size_t(axis.first[x])] += 1 - w;
        width[size_t(axis.second[x])] += w;
    }
    return width;
}

// The sizes a 640-pixel picture is shown at: whole multiples, the fills of
// common screens (up from the multiple below, down from twice), and smaller.
TEST(Enlarge, EverySourcePixelComesOutAsWideAsTheOthersAndOnlyBlockEdgesBlend) {
    struct Case {
        int dst, factor;
        bool exact;
    };
    for (Case c : {Case{1280, 2, true}, Case{1920, 3, true}, Case{1440, 2, false}, Case{1024, 2, false},
                   Case{1200, 2, false}, Case{1080, 2, false}, Case{2200, 3, false}, Case{400, 1, false}}) {
        const media::ScaleAxis axis = media::SharpAxis(640, c.dst, c.factor);
        ASSERT_EQ(int(axis.first.size()), c.dst);
        const std::vector<double> width = Coverage(axis, 640);
        // Within a fifth of an output pixel of the same width (nearest
        // neighbour makes some a whole pixel wider than others); the
        // picture's two edge pixels keep their outer halves, as a filter
        // clamps there. Going down below the picture's size is the one blur.
        const double want = c.dst / 640.0;
        for (int x = 1; x < 639 && c.dst >= 640; ++x)
            ASSERT_NEAR(width[size_t(x)], want, 0.2) << c.dst << " pixel " << x;
        int blended_run = 0;
        for (size_t x = 0; x < axis.first.size(); ++x) {
            ASSERT_LE(axis.second[x] - axis.first[x], 1) << c.dst;
            ASSERT_TRUE(axis.first[x] >= (x > 0 ? axis.first[x - 1] : 0)) << c.dst << " goes back at " << x;
            if (c.exact) { ASSERT_EQ(axis.weight[x], 0) << c.dst; }
            // Sharp: between two pure output pixels (within a quarter of
            // their source pixel) at most one is blended.
            const bool blended = axis.weight[x] >= 64 && axis.weight[x] <= 192;
            blended_run = blended ? blended_run + 1 : 0;
            if (c.dst >= 640) { ASSERT_LE(blended_run, 1) << c.dst << " at " << x; }
        }
    }
}

// Enlarge against the same sampling worked out pixel by pixel, on a picture
// whose neighbours all differ, with seams across and down.
TEST(Enlarge, EachOutputPixelIsItsSourcePixelsMixedByBothAxes) {
    constexpr int kW = 640, kH = 480, kStride = 650;
    std::vector<uint32_t> src = Noise(size_t(kStride) * kH, 7);
    struct Case {
        int w, h, factor;
    };
    for (Case c : {Case{1440, 1080, 2}, Case{1024, 768, 2}, Case{1280, 960, 2}, Case{400, 300, 1}}) {
        const media::ScaleAxis across = media::SharpAxis(kW, c.w, c.factor), down = media::SharpAxis(kH, c.h, c.factor);
        const int stride = c.w + 3;
        std::vector<uint32_t> out(size_t(stride) * size_t(c.h), 0x12345678), rows;
        media::Enlarge(src.data(), kStride, across, down, out.data(), stride, &rows);
        auto channel = [&](int sy, int x, int shift) {
            const uint32_t* row = src.data() + size_t(sy) * kStride;
            const double w = across.weight[size_t(x)] / 256.0;
            return ((row[across.first[size_t(x)]] >> shift) & 255) * (1 - w) +
                   ((row[across.second[size_t(x)]] >> shift) & 255) * w;
        };
        int wrong = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const uint32_t got = out[size_t(y) * size_t(stride) + size_t(x)];
                bool ok = got >> 24 == 255;
                const double w = down.weight[size_t(y)] / 256.0;
                for (int shift : {0, 8, 16}) {
                    const double want = channel(down.first[size_t(y)], x, shift) * (1 - w) +
                                        channel(down.second[size_t(y)], x, shift) * w;
                    ok = ok && std::abs(double((got >> shift) & 255) - want) <= 1.5;
                }
                wrong += !ok;
            }
        EXPECT_EQ(wrong, 0) << c.w << " x " << c.h;
        // Nothing written beyond the width asked for.
        for (int y = 0; y < c.h; ++y) ASSERT_EQ(out[size_t(y) * size_t(stride) + size_t(c.w)], 0x12345678u);
    }
}

}  // namespace
