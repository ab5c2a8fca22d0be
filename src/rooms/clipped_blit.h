// SDL blits at positions far outside the int range, as room drawing computes them.
#pragma once

#include "module/sdl.h"

#include <cstdint>

namespace qv::rooms {

// Blits all of `src` (or its rectangle sx, sy, sw, sh) onto `dst` at (x, y) with SDL's
// blit, clipped beforehand in 64 bits so that no coordinate near the int range reaches SDL.
// Raises pygame.error when SDL reports a failure.
void blit_at(SDL_Surface *src, SDL_Surface *dst, int64_t x, int64_t y);
void blit_rect_at(SDL_Surface *src, int64_t sx, int64_t sy, int64_t sw, int64_t sh,
                  SDL_Surface *dst, int64_t x, int64_t y);

} // namespace qv::rooms
