// Surface rebuilding for the sprite scale cache: a per-pixel-alpha copy and a multiplying
// tint. Plain SDL; results are owned by the caller.
#pragma once

#include "module/surface.h"

namespace qv {

// A 32-bit copy of `s` with 8-bit per-pixel alpha: s's colour channels (`fallback`'s when s
// is not 32-bit) and alpha in s's alpha byte or else in the spare byte. Pixels are copied
// with their alpha (opaque where s has none); colour-keyed pixels become transparent black,
// so the copy needs no colour key. Null if SDL fails.
SurfacePtr alpha_copy(const PinnedSurface &s, const SDL_PixelFormat *fallback);

// Multiplies the colour channels of every pixel of a 32-bit surface by (r, g, b) / 255,
// rounded: c' = (c * k + 127) / 255. Alpha and colour-keyed pixels are left as they are, so
// white changes nothing and transparent pixels stay transparent.
void tint_multiply(const PinnedSurface &s, uint8_t r, uint8_t g, uint8_t b);

} // namespace qv
