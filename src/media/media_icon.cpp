// The window's icon.
#include "media/media_sdl.h"

namespace media {

SDL_Surface* MakeIcon() {
    // A crescent moon on a night-blue disc, drawn here so no file is needed.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    auto* px = static_cast<uint8_t*>(s->pixels);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            uint8_t* o = px + y * s->pitch + 4 * x;
            float dx = x - 15.5f, dy = y - 15.5f;
            bool disc = dx * dx + dy * dy < 15.5f * 15.5f;
            float mx = x - 13.0f, my = y - 15.5f, cx = x - 19.0f, cy = y - 12.0f;
            bool moon = mx * mx + my * my < 100.0f && cx * cx + cy * cy >= 81.0f;
            o[0] = moon ? 250 : 20;
            o[1] = moon ? 236 : 30;
            o[2] = moon ? 190 : 70;
            o[3] = disc ? 255 : 0;
        }
    return s;
}

}  // namespace media
