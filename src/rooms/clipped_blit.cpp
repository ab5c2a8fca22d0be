/*
 * Trims a blit to the overlap of source and destination, then hands SDL what remains; the
 * whole-surface form goes through the same path.
 */
#include "rooms/clipped_blit.h"

#include "module/surface.h"

#include <algorithm>

namespace qv::rooms {

void blit_rect_at(SDL_Surface *src, int64_t sx, int64_t sy, int64_t sw, int64_t sh,
                  SDL_Surface *dst, int64_t x, int64_t y) {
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
        // The source's right edge stays put: x = -5, sx = 0, sw = 20 becomes x = 0, sx = 5, sw =
        // 15.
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
    // No overlap leaves a zero or negative length, so the narrowing below only meets values within
    // the surfaces' sizes.
    if (sw <= 0 || sh <= 0)
        return;
    SDL_Rect s{int(sx), int(sy), int(sw), int(sh)};
    SDL_Rect d{int(x), int(y), 0, 0};
    if (SDL_UpperBlit(src, &s, dst, &d) < 0)
        raise_sdl_error("blit failed");
}

void blit_at(SDL_Surface *src, SDL_Surface *dst, int64_t x, int64_t y) {
    blit_rect_at(src, 0, 0, src->w, src->h, dst, x, y);
}

} // namespace qv::rooms
