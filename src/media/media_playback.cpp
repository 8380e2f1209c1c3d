// What a replay being studied asks of the platform: its picture kept while it
// stands still, keys by place, and sound that follows a jump in the game.
#include <cstring>

#include "media/media_sdl.h"

namespace media {

void KeepPicture() {
    Platform* p = P();
    if (!p->renderer) return;
    // Headless, and a window that draws on its own screen, draw on a surface.
    if (p->headless || p->own_scaling) {
        SDL_RenderFlush(p->renderer);  // the surface holds every draw made so far
        const size_t words = size_t(p->surface->pitch / 4) * size_t(p->surface->h);
        p->kept_pixels.resize(words);
        std::memcpy(p->kept_pixels.data(), p->surface->pixels, words * 4);
        return;
    }
    if (!p->target) return;
    if (!p->kept) {
        p->kept =
            SDL_CreateTexture(p->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, kScreenW, kScreenH);
        if (!p->kept) return;
        SDL_SetTextureBlendMode(p->kept, SDL_BLENDMODE_NONE);
    }
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(p->target, &mode);
    SDL_SetTextureBlendMode(p->target, SDL_BLENDMODE_NONE);
    SDL_SetRenderTarget(p->renderer, p->kept);
    SDL_RenderSetClipRect(p->renderer, nullptr);
    SDL_RenderCopy(p->renderer, p->target, nullptr, nullptr);
    SDL_SetRenderTarget(p->renderer, p->target);
    SDL_SetTextureBlendMode(p->target, mode);
    if (!p->clip_empty) SDL_RenderSetClipRect(p->renderer, &p->clip);
}

void ShowKeptPicture() {
    Platform* p = P();
    if (!p->renderer) return;
    if (p->headless || p->own_scaling) {
        const size_t words = size_t(p->surface->pitch / 4) * size_t(p->surface->h);
        if (p->kept_pixels.size() != words) return;
        SDL_RenderFlush(p->renderer);
        std::memcpy(p->surface->pixels, p->kept_pixels.data(), words * 4);
        return;
    }
    if (!p->kept) return;
    SDL_RenderSetClipRect(p->renderer, nullptr);
    SDL_RenderCopy(p->renderer, p->kept, nullptr, nullptr);
    if (!p->clip_empty) SDL_RenderSetClipRect(p->renderer, &p->clip);
}

bool RawKeyHeld(int raw_key) {
    Platform* p = P();
    if (raw_key <= 0 || raw_key >= SDL_NUM_SCANCODES) return false;
    if (p->headless) return p->script.KeyHeld(p->input_frame, InputScript::kRawKey + raw_key);
    if (!p->window) return false;
    return SDL_GetKeyboardState(nullptr)[raw_key] != 0;
}

void SetPlaysSilenced(bool silenced) { P()->plays_silenced = silenced; }

void StopSoundsBut(int except) { P()->mixer.StopAllBut(except); }

void SetSoundPosition(int sound, int64_t ms) { P()->mixer.SetPosition(sound, ms * kMixRate / 1000); }

}  // namespace media
