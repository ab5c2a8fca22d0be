// Drawing a particle: its type's shape scaled, tinted, faded and turned for this moment of its
// life, centred on its position, through the type's cache of prepared images.
//
// Paths, with (w, h) the target size and the cache key of each:
//   A resized                         (w, h, colour, alpha, trunc(angle) & 0xFF0)
//   B same size, alpha < 255          (w, h, colour, alpha, trunc(angle))
//   C same size, opaque, untinted     the shape itself, unrotated, no cache
//   D same size, opaque, tinted       (w, h, colour, 255), unrotated
// A sprite shape adds its frame to the key. Only the messages run Python code.
#pragma once

#include "particles/particle.h"

namespace qv::part {

// The shape drawn for a particle of `t` at this point of its life: the Surface, or the frame
// of a sprite (first frame, or the frame for its age when animated). False when the shape is
// neither (nothing is drawn). `surface_type` is the host's pygame Surface type, or null.
struct Source {
    SDL_Surface *surface;
    int32_t frame; // -1 for a Surface shape
};
bool resolve_source(const CParticle &p, PyTypeObject *surface_type, Source &out);

// Draws `p` on `screen` (the display) at its position plus (dx, dy). True when it wrote a
// message: sys.stdout and sys.stderr run Python code, after which the display must be taken
// afresh.
bool render(CParticle &p, int dx, int dy, SDL_Surface *screen, PyTypeObject *surface_type);

// The pixel format of prepared images with per-pixel alpha: the display's channels and alpha
// in its spare byte (ARGB8888 for an XRGB8888 display).
SurfacePtr rgba_copy(SDL_Surface *s, const SDL_PixelFormat *display);

} // namespace qv::part
