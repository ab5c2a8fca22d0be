// Scaling and rotation through the zoom and rotation of transforms/rotozoom.h. Every result
// is a new surface owned by the caller; the source is never changed. Null means SDL could not
// make the surface. An empty source (no rows or no columns) gives a new empty surface of its size.
#pragma once

#include "module/surface.h"

namespace qv {

// ValueError unless factors (fx, fy) on `s` are finite and give a result whose sides fit an
// int (the zoom converts factor x size unchecked) and that has at most 8192 x 8192 pixels,
// `rotated` or not; `what` names the caller.
void require_zoom(const PinnedSurface &s, double fx, double fy, bool rotated, const char *what);

// Gives `to` the colour key of `from` (the same colour in `to`'s format), if it has one;
// false if SDL refuses it.
bool copy_colorkey(SDL_Surface *from, SDL_Surface *to);

// Stretched by (fx, fy) with smoothing; the colour key is carried over.
SurfacePtr scale(const PinnedSurface &s, double fx, double fy);

// Rotated by `degrees` (counter-clockwise on screen) and zoomed by (fx, fy), unsmoothed;
// one factor for both directions when they are equal. No colour key is set on the result.
SurfacePtr rotoscale(const PinnedSurface &s, double fx, double fy, int degrees);

// Zoomed by (fx, fy) without smoothing; the colour key is carried over.
SurfacePtr zoom(const PinnedSurface &s, double fx, double fy);

} // namespace qv
