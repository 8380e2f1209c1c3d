// Pictures and drawing: textures for the window, and on the headless screen
// the copies made by the layer's own blitter where the software renderer
// would take its slow per-pixel path.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "media/codec.h"
#include "media/media_sdl.h"

namespace media {

namespace {

Image* GetImage(int h) {
    Platform* p = P();
    if (h < 0 || h >= int(p->images.size())) return nullptr;
    return p->images[size_t(h)].get();
}

int AddImage(std::unique_ptr<Image> img) {
    Platform* p = P();
    for (size_t i = 0; i < p->images.size(); ++i)
        if (!p->images[i]) {
            p->images[i] = std::move(img);
            return int(i);
        }
    p->images.push_back(std::move(img));
    return int(p->images.size() - 1);
}

void ApplyBlend(SDL_Texture* t) {
    Platform* p = P();
    SDL_SetTextureBlendMode(t, p->blend == kBlendAdd ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(t, Uint8(p->bright_r), Uint8(p->bright_g), Uint8(p->bright_b));
    SDL_SetTextureAlphaMod(t, Uint8(p->param));
}

void SetDrawColour(uint32_t rgb) {
    Platform* p = P();
    int r = int((rgb >> 16) & 255) * p->bright_r / 255;
    int g = int((rgb >> 8) & 255) * p->bright_g / 255;
    int b = int(rgb & 255) * p->bright_b / 255;
    SDL_SetRenderDrawBlendMode(p->renderer, p->blend == kBlendAdd ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(p->renderer, Uint8(r), Uint8(g), Uint8(b), Uint8(p->param));
}

}  // namespace

// True also tells Present that the back buffer may have changed.
bool CanDraw() {
    Platform* p = P();
    if (!p->renderer || p->drawing_disabled || p->clip_empty || p->hidden) return false;
    p->drawn = true;
    return true;
}

// ---- images -------------------------------------------------------------------------

void SetColorKey(int r, int g, int b) {
    P()->key_r = r;
    P()->key_g = g;
    P()->key_b = b;
}

int LoadImage(const char* path) {
    Platform* p = P();
    if (!p->renderer || !path) return kNone;
    std::string bytes;
    Pixels px;
    if (!ReadWholeFile(path, &bytes) || !DecodeImage(bytes, &px)) return kNone;
    for (size_t i = 0; i < px.rgba.size(); i += 4)
        if (px.rgba[i] == p->key_r && px.rgba[i + 1] == p->key_g && px.rgba[i + 2] == p->key_b) px.rgba[i + 3] = 0;
    // The companion mask "name_a.ext" gives the alpha channel from its grey levels.
    std::string mask_path = path;
    size_t dot = mask_path.rfind('.');
    size_t slash = mask_path.rfind('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        mask_path.insert(dot, "_a");
        Pixels mask;
        std::string mask_bytes;
        if (ReadWholeFile(mask_path.c_str(), &mask_bytes) && DecodeImage(mask_bytes, &mask) && mask.w == px.w &&
            mask.h == px.h)
            for (size_t i = 0; i < px.rgba.size(); i += 4) px.rgba[i + 3] = mask.rgba[i];
    }
    SDL_Texture* t = SDL_CreateTexture(p->renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, px.w, px.h);
    if (!t) return kNone;
    SDL_UpdateTexture(t, nullptr, px.rgba.data(), px.w * 4);
    auto img = std::make_unique<Image>();
    img->texture = std::shared_ptr<SDL_Texture>(t, SDL_DestroyTexture);
    img->rect = {0, 0, px.w, px.h};
    if (p->surface) {  // the game's own screen: headless, or a window scaled by our own code
        img->sheet = std::make_shared<Sheet>();
        img->sheet->pixels.resize(size_t(px.w) * size_t(px.h));
        std::memcpy(img->sheet->pixels.data(), px.rgba.data(), img->sheet->pixels.size() * 4);
        img->sheet->w = px.w;
        img->sheet->h = px.h;
    }
    return AddImage(std::move(img));
}

int SubImage(int x, int y, int w, int h, int image) {
    Image* src = GetImage(image);
    if (!src || w <= 0 || h <= 0) return kNone;
    auto img = std::make_unique<Image>();
    img->texture = src->texture;
    img->rect = {src->rect.x + x, src->rect.y + y, w, h};
    img->sheet = src->sheet;
    return AddImage(std::move(img));
}

void DeleteImage(int image) {
    if (GetImage(image)) P()->images[size_t(image)].reset();
}

bool ImageSize(int image, int* w, int* h) {
    Image* img = GetImage(image);
    if (!img) return false;
    *w = img->rect.w;
    *h = img->rect.h;
    return true;
}

// ---- drawing ------------------------------------------------------------------------

void SetBlend(int mode, int param) {
    P()->blend = mode == kBlendAdd ? kBlendAdd : kBlendAlpha;
    P()->param = std::clamp(param, 0, 255);
}
int BlendMode() { return P()->blend; }

void SetBrightness(int r, int g, int b) {
    P()->bright_r = std::clamp(r, 0, 255);
    P()->bright_g = std::clamp(g, 0, 255);
    P()->bright_b = std::clamp(b, 0, 255);
}

void SetClip(int x1, int y1, int x2, int y2) {
    Platform* p = P();
    if (!p->renderer) return;
    x1 = std::clamp(x1, 0, kScreenW);
    x2 = std::clamp(x2, 0, kScreenW);
    y1 = std::clamp(y1, 0, kScreenH);
    y2 = std::clamp(y2, 0, kScreenH);
    SDL_Rect r = {x1, y1, std::max(0, x2 - x1), std::max(0, y2 - y1)};
    p->clip = r;
    p->clip_empty = r.w == 0 || r.h == 0;
    // Undrawn, the renderer is told when drawing resumes.
    if (!p->clip_empty && !p->drawing_disabled) SDL_RenderSetClipRect(p->renderer, &r);
}

namespace {

// The sheet premodulated for `m` when it is drawn that way again after
// draws over as many pixels as it holds, so that premodulating it all costs
// no more than the copies it spares (a background from its second frame, a
// sheet of shots within a frame or two, a fade or a pulse whose every frame
// has a way of its own never); else empty. A way not yet kept takes
// the slot of the way longest unused, a kept one only when every slot is
// kept, so that passing ways do not push out the ones drawn every frame.
const std::vector<uint32_t>& WayOf(Sheet& sheet, const Modulation& m, int area) {
    ++sheet.draws;
    auto same = [&](const DrawnWay& w) { return w.m.r == m.r && w.m.g == m.g && w.m.b == m.b && w.m.a == m.a; };
    DrawnWay* way = std::find_if(sheet.ways.begin(), sheet.ways.end(), same);
    if (way == sheet.ways.end()) {
        way = std::min_element(sheet.ways.begin(), sheet.ways.end(), [](const DrawnWay& a, const DrawnWay& b) {
            return std::make_pair(!a.premodulated.empty(), a.used) < std::make_pair(!b.premodulated.empty(), b.used);
        });
        *way = DrawnWay{m, 0, 0, {}};
    }
    way->used = sheet.draws;
    const bool again = way->drawn >= sheet.pixels.size();
    way->drawn += uint64_t(area);
    if (way->premodulated.empty() && again) {
        way->premodulated.resize(sheet.pixels.size());
        Premodulate(sheet.pixels.data(), way->premodulated.data(), int(sheet.pixels.size()), m);
    }
    return way->premodulated;
}

// A piece's ways are kept to this many, and to this much memory: the
// banner's pulse has 31 ways, a spark's fade 32.
constexpr size_t kPieceWays = 64;
constexpr size_t kPieceWayBytes = 12 << 20;

// The piece premodulated for `m` from the second time it is drawn that way
// while the way is kept (the one longest unused gives way); else null.
const std::vector<uint32_t>* PieceWayOf(Image& img, const Modulation& m) {
    const Sheet& sheet = *img.sheet;
    const SDL_Rect& r = img.rect;
    ++img.draws;
    auto same = [&](const PieceWay& w) { return w.m.r == m.r && w.m.g == m.g && w.m.b == m.b && w.m.a == m.a; };
    auto way = std::find_if(img.ways.begin(), img.ways.end(), same);
    if (way == img.ways.end()) {
        const size_t bytes = size_t(r.w) * size_t(r.h) * 4;
        const size_t most = std::min(kPieceWays, kPieceWayBytes / std::max<size_t>(bytes, 1));
        if (most == 0) return nullptr;
        if (img.ways.size() < most) {
            img.ways.push_back(PieceWay{m, img.draws, {}});
        } else {
            auto oldest = std::min_element(img.ways.begin(), img.ways.end(),
                                           [](const PieceWay& a, const PieceWay& b) { return a.used < b.used; });
            *oldest = PieceWay{m, img.draws, {}};
        }
        return nullptr;
    }
    way->used = img.draws;
    if (way->premodulated.empty()) {
        way->premodulated.resize(size_t(r.w) * size_t(r.h));
        for (int y = 0; y < r.h; ++y)
            Premodulate(sheet.pixels.data() + size_t(r.y + y) * size_t(sheet.w) + size_t(r.x),
                        way->premodulated.data() + size_t(y) * size_t(r.w), r.w, m);
    }
    return &way->premodulated;
}

// Whether every pixel of the piece is opaque or clear (worked out once).
bool OpaqueOrClear(Image& img) {
    if (img.opaque_or_clear < 0) {
        const Sheet& sheet = *img.sheet;
        const SDL_Rect& r = img.rect;
        bool two = r.x >= 0 && r.y >= 0 && r.x + r.w <= sheet.w && r.y + r.h <= sheet.h;
        for (int y = 0; two && y < r.h; ++y)
            for (int x = 0; two && x < r.w; ++x) {
                const uint32_t a = sheet.pixels[size_t(r.y + y) * size_t(sheet.w) + size_t(r.x + x)] >> 24;
                two = a == 0 || a == 255;
            }
        img.opaque_or_clear = two ? 1 : 0;
    }
    return img.opaque_or_clear == 1;
}

// The headless screen's copies that the software renderer would make in its
// generic per-pixel loop (a brightness, an opacity or additive blending), made
// by BlendCopy instead, to the same pixels and clipped as the renderer clips.
// False leaves the copy to the renderer.
bool FastCopy(Image& img, float x, float y) {
    Platform* p = P();
    const bool additive = p->blend == kBlendAdd;
    // A plain copy is the renderer's own unless every pixel of the piece is
    // opaque or clear: then its blend is a copy or nothing, exactly ours.
    const bool plain = !additive && p->param == 255 && (p->bright_r & p->bright_g & p->bright_b) == 255 &&
                       !(img.sheet && OpaqueOrClear(img));
    const SDL_Rect& r = img.rect;
    Sheet* sheet = img.sheet.get();
    // Positions that are not numbers stay with the renderer, whatever it makes of them.
    if (!p->surface || !sheet || plain || r.x < 0 || r.y < 0 || r.x + r.w > sheet->w || r.y + r.h > sheet->h ||
        std::isnan(x) || std::isnan(y))
        return false;
    const SDL_FRect want = {x, y, float(r.w), float(r.h)}, screen = {0, 0, float(kScreenW), float(kScreenH)};
    if (!SDL_HasIntersectionF(&want, &screen)) return true;
    int dx = int(x), dy = int(y), sx = r.x, sy = r.y, w = r.w, h = r.h;
    const SDL_Rect& c = p->clip;
    if (c.x > dx) w -= c.x - dx, sx += c.x - dx, dx = c.x;
    if (dx + w > c.x + c.w) w = c.x + c.w - dx;
    if (c.y > dy) h -= c.y - dy, sy += c.y - dy, dy = c.y;
    if (dy + h > c.y + c.h) h = c.y + c.h - dy;
    if (w <= 0 || h <= 0) return true;
    SDL_RenderFlush(p->renderer);  // what the renderer holds is drawn first

    Modulation m;
    m.r = uint32_t(p->bright_r), m.g = uint32_t(p->bright_g), m.b = uint32_t(p->bright_b), m.a = uint32_t(p->param);
    const std::vector<uint32_t>& premodulated = WayOf(*sheet, m, w * h);
    auto* screen_px = static_cast<uint32_t*>(p->surface->pixels);
    const int screen_stride = p->surface->pitch / 4;
    uint32_t* to = screen_px + size_t(dy) * size_t(screen_stride) + size_t(dx);
    const size_t from = size_t(sy) * size_t(sheet->w) + size_t(sx);
    if (!premodulated.empty()) {
        Combine(premodulated.data() + from, sheet->w, to, screen_stride, w, h, additive);
    } else if (const std::vector<uint32_t>* piece = PieceWayOf(img, m)) {
        const size_t at = size_t(sy - r.y) * size_t(r.w) + size_t(sx - r.x);
        Combine(piece->data() + at, r.w, to, screen_stride, w, h, additive);
    } else {
        BlendCopy(sheet->pixels.data() + from, sheet->w, to, screen_stride, w, h, m, additive);
    }
    return true;
}

}  // namespace

void DrawImage(float x, float y, int image) {
    Image* img = GetImage(image);
    if (!img || !CanDraw() || FastCopy(*img, x, y)) return;
    ApplyBlend(img->texture.get());
    SDL_FRect dst = {x, y, float(img->rect.w), float(img->rect.h)};
    SDL_RenderCopyF(P()->renderer, img->texture.get(), &img->rect, &dst);
}

void DrawImageStretched(float x1, float y1, float x2, float y2, int image) {
    Image* img = GetImage(image);
    if (!img || !CanDraw()) return;
    ApplyBlend(img->texture.get());
    SDL_FRect dst = {std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1)};
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    if (x2 < x1) flip = SDL_RendererFlip(flip | SDL_FLIP_HORIZONTAL);
    if (y2 < y1) flip = SDL_RendererFlip(flip | SDL_FLIP_VERTICAL);
    SDL_RenderCopyExF(P()->renderer, img->texture.get(), &img->rect, &dst, 0.0, nullptr, flip);
}

namespace {

// A blended box on the headless screen, by Combine: the renderer's fill is the
// same sum with one premodulated colour (its channels times the opacity / 255).
void FastBox(const SDL_Rect& box, uint32_t rgb) {
    Platform* p = P();
    SDL_Rect r;
    if (!SDL_IntersectRect(&box, &p->clip, &r)) return;
    const uint32_t a = uint32_t(p->param);
    auto channel = [&](int shift, int bright) { return (((rgb >> shift) & 255) * uint32_t(bright) / 255) * a / 255; };
    const uint32_t colour =
        (a << 24) | (channel(16, p->bright_r) << 16) | (channel(8, p->bright_g) << 8) | channel(0, p->bright_b);
    if ((colour & 0xffffff) == 0 && (a == 0 || p->blend == kBlendAdd)) return;  // changes nothing
    SDL_RenderFlush(p->renderer);  // what the renderer holds is drawn first
    uint32_t row[kScreenW];
    std::fill(row, row + r.w, colour);
    const int stride = p->surface->pitch / 4;
    Combine(row, 0, static_cast<uint32_t*>(p->surface->pixels) + size_t(r.y) * size_t(stride) + size_t(r.x), stride,
            r.w, r.h, p->blend == kBlendAdd);
}

}  // namespace

void DrawBox(int x1, int y1, int x2, int y2, uint32_t rgb) {
    if (!CanDraw()) return;
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    if (x1 == x2 || y1 == y2) return;
    SDL_Rect r = {x1, y1, x2 - x1, y2 - y1};
    if (P()->surface) return FastBox(r, rgb);
    SetDrawColour(rgb);
    SDL_RenderFillRect(P()->renderer, &r);
}

void DrawLine(int x1, int y1, int x2, int y2, uint32_t rgb) {
    if (!CanDraw()) return;
    SetDrawColour(rgb);
    SDL_RenderDrawLine(P()->renderer, x1, y1, x2, y2);
}

void SetDrawingDisabled(bool disabled) {
    Platform* p = P();
    if (p->drawing_disabled && !disabled && p->renderer && !p->clip_empty) SDL_RenderSetClipRect(p->renderer, &p->clip);
    p->drawing_disabled = disabled;
}
bool DrawingDisabled() { return P()->drawing_disabled; }

int LiveImageCount() {
    int n = 0;
    for (const auto& image : P()->images) n += image ? 1 : 0;
    return n;
}

}  // namespace media
