// Surface flips: new surfaces holding a mirror image of the source, which is left untouched.
//
//   flip_v:  N(x, r) = S(x, H-1-r)          any pixel size (whole rows are copied)
//   flip_h:  N(x, r) = S(W-1-x, r)          4-byte pixels only
//   flip_vh: N(x, r) = S(W-1-x, H-1-r)      4-byte pixels only
//
// A refused surface writes the documented line to standard error and gives null; a null
// result otherwise means SDL could not create the surface (SDL_GetError says why).
#pragma once

#include "module/surface.h"

namespace qv {

// A blank surface of S's size, depth and masks (flags 0 under SDL2). Its palette, if any, has
// S's colours: without them a paletted image would show in SDL's default colours. The colour
// key and per-surface alpha are not carried over.
SurfacePtr clone_surface(const SDL_Surface *s);

// S is locked while it is read (pygame.error if the lock fails).
using FlipFn = SurfacePtr (*)(const PinnedSurface &);

SurfacePtr flip_v(const PinnedSurface &source);
SurfacePtr flip_h(const PinnedSurface &source);
SurfacePtr flip_vh(const PinnedSurface &source);

} // namespace qv
