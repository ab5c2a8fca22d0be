// SDL blits at positions far outside the int range, as room drawing computes them.
#pragma once

#include "module/surface.h"

#include <cstdint>

namespace qv::rooms {

// Blits all of the pinned `src` (or its rectangle sx, sy, sw, sh) onto the pinned `dst` at
// (x, y) with SDL's blit, clipped beforehand in 64 bits so that no coordinate near the int
// range reaches SDL. Raises pygame.error when SDL reports a failure.
void blit_at(const Pinned &src, const Pinned &dst, int64_t x, int64_t y);
void blit_rect_at(const Pinned &src, int64_t sx, int64_t sy, int64_t sw, int64_t sh,
                  const Pinned &dst, int64_t x, int64_t y);

// Copies all of `src` onto `dst` at (x, y), row by row within dst's clip rectangle, when that
// is what SDL's blit does for the pair: an opaque image of dst's own 4-byte format, without
// colour key or modulation, neither needing a lock. Its stores stay in the cache, where
// SDL's copy streams large rows past it (and the next drawing on those rows then reads them
// back from memory). False, with nothing drawn, for any other pair.
bool copy_blit(SDL_Surface *src, SDL_Surface *dst, int64_t x, int64_t y);

} // namespace qv::rooms
