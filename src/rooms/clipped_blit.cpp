#include "rooms/clipped_blit.h"

#include "module/surface.h"

#include <algorithm>
#include <cstring>

namespace qv::rooms {

// Rows are moved, not copied: a subsurface may share its buffer with the target.
bool copy_blit(SDL_Surface *src, SDL_Surface *dst, int64_t x, int64_t y) {
    SDL_BlendMode mode;
    Uint8 alpha, r, g, b;
    if (src->format->format != dst->format->format || src->format->BytesPerPixel != 4 ||
        SDL_HasColorKey(src) || SDL_MUSTLOCK(src) || SDL_MUSTLOCK(dst) || src->pixels == nullptr ||
        dst->pixels == nullptr || src->pixels == dst->pixels)
        return false;
    if (SDL_GetSurfaceBlendMode(src, &mode) != 0 || mode != SDL_BLENDMODE_NONE ||
        SDL_GetSurfaceAlphaMod(src, &alpha) != 0 || alpha != 255 ||
        SDL_GetSurfaceColorMod(src, &r, &g, &b) != 0 || (r & g & b) != 255)
        return false;
    const SDL_Rect &clip = dst->clip_rect;
    const int64_t left = std::max<int64_t>(x, clip.x), top = std::max<int64_t>(y, clip.y);
    const int64_t right = std::min<int64_t>(x + src->w, int64_t(clip.x) + clip.w);
    const int64_t bottom = std::min<int64_t>(y + src->h, int64_t(clip.y) + clip.h);
    for (int64_t row = top; row < bottom && left < right; ++row)
        std::memmove(static_cast<uint8_t *>(dst->pixels) + row * dst->pitch + 4 * left,
                     static_cast<const uint8_t *>(src->pixels) + (row - y) * src->pitch +
                         4 * (left - x),
                     size_t(4 * (right - left)));
    return true;
}

void blit_rect_at(const Pinned &pinned_src, int64_t sx, int64_t sy, int64_t sw, int64_t sh,
                  const Pinned &pinned_dst, int64_t x, int64_t y) {
    SDL_Surface *src = pinned_src.sdl(), *dst = pinned_dst.sdl();
    // Source rectangle cut to the source, moving the destination with its left and top cuts.
    if (sx < 0) {
        sw += sx;
        x -= sx;
        sx = 0;
    }
    if (sy < 0) {
        sh += sy;
        y -= sy;
        sy = 0;
    }
    sw = std::min<int64_t>(sw, int64_t(src->w) - sx);
    sh = std::min<int64_t>(sh, int64_t(src->h) - sy);
    // Then to the destination.
    if (x < 0) {
        sw += x;
        sx -= x;
        x = 0;
    }
    if (y < 0) {
        sh += y;
        sy -= y;
        y = 0;
    }
    sw = std::min<int64_t>(sw, int64_t(dst->w) - x);
    sh = std::min<int64_t>(sh, int64_t(dst->h) - y);
    if (sw <= 0 || sh <= 0)
        return;
    SDL_Rect s{int(sx), int(sy), int(sw), int(sh)};
    SDL_Rect d{int(x), int(y), 0, 0};
    if (SDL_UpperBlit(src, &s, dst, &d) < 0)
        raise_sdl_error("blit failed");
}

void blit_at(const Pinned &src, const Pinned &dst, int64_t x, int64_t y) {
    blit_rect_at(src, 0, 0, src.sdl()->w, src.sdl()->h, dst, x, y);
}

} // namespace qv::rooms
