// The score step, the head-up display, the two-layer background with its
// stage flash, and the opening cut-in.
#include <cstdio>
#include <cstring>

#include "core/core.h"
#include "core/pictures.h"
#include "game/game.h"
#include "media/media.h"

namespace game {

using namespace stage;

namespace {

// Leaves full-opacity alpha blending set for whatever is drawn next.
void White(int opacity) {
    media::SetBrightness(255, 255, 255);
    media::SetBlend(media::kBlendAlpha, opacity);
    media::DrawBox(0, 0, media::kScreenW, media::kScreenH, media::Rgb(255, 255, 255));
    media::SetBlend(media::kBlendAlpha, 255);
}

// Adds as unsigned because signed overflow is undefined.
int32_t WrapAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

}  // namespace

int32_t ScrollBy(int32_t position, float speed, float rate) {
    // A script may ask for any speed; a scroll position past the 32-bit range
    // wraps around instead of overflowing (no script the game ships comes near).
    position = WrapAdd(position, core::Trunc(speed * rate));
    // One subtraction is enough while a frame moves at most 1024 pixels: 1020 at speed 1 and rate
    // 20 becomes 1040, then 16.
    if (position >= 1024) position -= 1024;
    return position;
}

void BackgroundStep(GameState& g) {
    Background& bg = g.bg;
    const int image = g_assets.background;
    media::SetBrightness(130, 130, 130);
    media::SetBlend(media::kBlendAlpha, 255);
    // Each layer is two copies 1024 pixels apart, so the upper one follows as the lower one
    // scrolls down. The 64-bit sum keeps a position near the 32-bit limits from overflowing.
    // Drawing comes before the move, so a new position shows one frame later.
    media::DrawImage(0, float(int64_t(bg.a) + media::kScreenH - 1024), image);
    media::DrawImage(0, float(int64_t(bg.a) + media::kScreenH - 2048), image);
    media::SetBlend(media::kBlendAdd, 255);
    media::DrawImage(0, float(int64_t(bg.b) + media::kScreenH - 1024), image);
    media::DrawImage(0, float(int64_t(bg.b) + media::kScreenH - 2048), image);
    media::SetBlend(media::kBlendAlpha, 255);
    // The speed eases towards the target by step and is clamped on arrival: from 1 to 2 with a
    // step of 0.3 it goes 1.3, 1.6, 1.9, 2. With a step of 0 it stays where it is.
    if (bg.speed < bg.target) {
        bg.speed = bg.speed + bg.step;
        if (bg.speed > bg.target) bg.speed = bg.target;
    } else if (bg.speed > bg.target) {
        bg.speed = bg.speed - bg.step;
        if (bg.speed < bg.target) bg.speed = bg.target;
    }
    // The additive layer runs a little ahead of the base layer.
    bg.b = ScrollBy(bg.b, bg.speed, 21.0f);
    bg.a = ScrollBy(bg.a, bg.speed, 20.0f);
    // Counted down before drawing, so the 64 set by LoadStage is first drawn as 63.
    if (bg.flash != 0) bg.flash--;
    White(core::Trunc(float(bg.flash) * core::kFade64Step));
}

void LoadCutIn(GameState& g) {
    media::SetColorKey(255, 0, 255);
    using core::sheets::kCaption;
    g_assets.caption_sheet = core::LoadSheet(core::sheets::kCaptions);
    // The sheet is two captions wide and two high, read row by row: k = 2 is the left one of the
    // second row.
    for (int k = 0; k < 4; ++k)
        g_assets.caption[k] =
            core::Cut(kCaption.At(k % 2, kCaption.w, 0).At(k / 2, 0, kCaption.h), g_assets.caption_sheet);
    g.cutin.running = true;
    g.cutin.c = 0;
}

void ReleaseCutIn(GameState& g) {
    media::DeleteImage(g_assets.caption_sheet);
    // Handles are cleared because this runs again at the end of the game after CutInStep has
    // already released them; a kept handle would be deleted twice.
    g_assets.caption_sheet = media::kNone;
    for (int& p : g_assets.caption) {
        media::DeleteImage(p);
        p = media::kNone;
    }
    g.cutin.running = false;
}

// 200 * r / 24 exactly: in single precision r = 15 would give 124.
int CutInFade(int32_t r) { return r * 25 / 3; }

// Frames 0 to 7 open a black band from the middle, 8 to 55 slide the captions across it, 56 to 63
// close it, and frame 64 releases the pictures and stops the cut-in.
void CutInStep(GameState& g) {
    if (!g.cutin.running) return;
    const int32_t c = g.cutin.c;
    auto band = [](int y1, int y2) {
        media::SetBrightness(0, 0, 0);
        media::SetBlend(media::kBlendAlpha, 200);
        media::DrawBox(0, y1, media::kScreenW, y2, 0);
        media::SetBrightness(255, 255, 255);
    };
    auto picture = [&](int k, float x, int opacity) {
        media::SetBlend(media::kBlendAlpha, opacity);
        media::DrawImage(x, 120, g_assets.caption[k]);
    };
    if (c <= 7) {
        band(240 - 15 * c, 240 + 15 * c);
    } else if (c <= 55) {
        // Caption 0 stays throughout while 1 fades into 2, then 2 into 3. On frame 35, d = 27, grp
        // = 1 and r = 3, so x is 151.25 and captions 2 and 3 have opacities 175 and 25.
        int32_t d = c - 8, grp = d / 24, r = d % 24;
        float x = 320.0f - float(d) * 6.25f;
        int fade = CutInFade(r);
        band(120, 360);
        picture(0, x, 200);
        picture(1 + grp, x, 200 - fade);
        picture(2 + grp, x, fade);
    } else if (c <= 63) {
        // Continues from the full band of 120 to 360 on frame 56 and narrows to 225 to 255 on
        // frame 63.
        band(15 * (c - 48), 15 * (80 - c));
    } else {
        ReleaseCutIn(g);
    }
    media::SetBlend(media::kBlendAlpha, 255);
    g.cutin.c++;
}

int ScoreSlots(int32_t score, int glyphs[12]) {
    char text[16];
    snprintf(text, sizeof text, "%9d", score);
    int slot = 0, n = 1;
    // Walks left from the units digit until the padding. n counts slots from 1, and every fourth
    // is a separator, added only when another digit follows: 999 takes three slots, and 1234 gives
    // 4, 3, 2, separator, 1. Nine digits need 11 slots, which fit the 12.
    for (int pos = 8; pos >= 0 && text[pos] != ' '; --pos) {
        if (n % 4 == 0) {
            glyphs[slot++] = kSeparatorGlyph;
            ++n;
        }
        glyphs[slot++] = text[pos] - '0';
        ++n;
    }
    return slot;
}

void HudStep(GameState& g) {
    Hud& h = g.hud;
    snprintf(h.text, sizeof h.text, "%9d", g.score.Get());
    for (int i = 0; i < 9; ++i)
        if (h.text[i] != h.previous[i]) h.jump[i] = 6;
    // Fixed for the whole frame, although drawing the units digit lowers the counter it is taken
    // from.
    const bool pulse = h.jump[8] != 0;
    media::SetBrightness(255, 255, 255);
    int l = 0;
    // Draws glyph `k` in slot l; `jump` is the digit's counter (none for a separator).
    auto draw = [&](int k, int32_t* jump) {
        const int glyph = g_assets.glyph[k];
        if (!pulse) {
            float x = float(580 - 31 * l);
            if (jump && *jump != 0) {
                media::SetBlend(media::kBlendAlpha, 255);
                // A changed digit starts 8 pixels up, at 428 for a counter of 6, and sinks back to
                // 436.
                media::DrawImage(x, 436.0f - float(*jump) * 4.0f / 3.0f, glyph);
                --*jump;
            } else {
                media::SetBlend(media::kBlendAlpha, 150);
                media::DrawImage(x, 436, glyph);
            }
        } else {
            // The whole number grows with the units digit's counter, read anew
            // before every glyph.
            int32_t u = h.jump[8];
            // With the counter at 6 the units digit is drawn at twice its size, 62 pixels. Drawing
            // it lowers the counter to 5, so the glyphs to its left use a scale of about 1.83.
            float m = 1.0f + float(u) / 6.0f;
            float o = 31.0f * m;
            // Subtracting the size from 467 keeps the bottom edge fixed, so the number grows
            // upwards.
            float x = 580.0f - o * float(l), t = 467.0f - o;
            if (jump && *jump != 0) {
                // Moving left by half the growth keeps the units digit centred on its normal
                // place.
                float left = x - (m - 1.0f) * 15.5f, top = t - (8.0f * m / 6.0f) * float(*jump);
                media::SetBlend(media::kBlendAlpha, 255);
                media::DrawImageStretched(left, top, left + o, top + o, glyph);
                --*jump;
            } else {
                media::SetBlend(media::kBlendAlpha, 150);
                media::DrawImageStretched(x, t, x + o, t + o, glyph);
            }
        }
        ++l;
    };
    int glyphs[12];
    const int slots = ScoreSlots(g.score.Get(), glyphs);
    // pos indexes the score text and moves only on digits, so each digit keeps its own counter
    // across separators.
    for (int s = 0, pos = 8; s < slots; ++s) draw(glyphs[s], glyphs[s] == kSeparatorGlyph ? nullptr : &h.jump[pos--]);
    memcpy(h.previous, h.text, 9);
    const int32_t lives = g.lives.Get();
    media::SetBlend(media::kBlendAlpha, 150);
    // The life in play has no icon: two lives show one, and one or none show nothing. The icon's
    // three pictures change every four clock ticks.
    for (int32_t k = 0; k <= lives - 2; ++k)
        media::DrawImage(float(20 + 68 * k), 410, g_assets.life[(g.clock >> 2) % 3]);
    media::SetBlend(media::kBlendAlpha, 255);
}

}  // namespace game
