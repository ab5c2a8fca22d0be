// The sprite scale cache: transformed subimages of a sprite, kept in its `scalecache` dict
// under keys chosen by the caller (the host runtime), which also decides when to look.
#pragma once

#include "module/pyref.h"
#include "records/sprite.h"

namespace qv {

// Builds subimage `subimg` of `spr` mirrored (negative w or h), sized to |w| x |h|, rotated
// by `clockwise` degrees, tinted by `colori` (a display pixel value; COLOR_WHITE is none) and
// faded to `alpha` (255 opaque; low 8 bits used), or rebuilt as a plain 32-bit per-pixel
// alpha surface when `flatten`, and stores it under `key`, replacing an older entry.
// Returns the stored Surface. The sprite's own subimages are never changed; an image that
// needs no change is stored as the subimage object itself. `coloro`, the colour as the script
// gave it, is accepted and not read: `colori` is the colour applied.
Owned sprite_scalecache_add(ZelSprite *spr, PyObject *key, int subimg, int w, int h, int clockwise,
                            PyObject *coloro, int colori, int alpha, int flatten);

} // namespace qv
