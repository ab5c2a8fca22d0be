// Zooming and rotation of SDL surfaces as SDL2_gfx 1.0.4's zoomSurface and
// rotozoomSurfaceXY give them, byte for byte, on the SDL that pygame loaded (no second SDL
// comes with them). No Python: the C++ tests hold them against SDL2_gfx itself.
#pragma once

#include "module/pinned_surface.h"
#include "module/sdl.h"

namespace qv::gfx {

// A new surface: `src` zoomed by (zoomx, zoomy), a negative factor mirroring that axis,
// interpolated when `smooth`. 8- and 32-bit sources keep their format (an 8-bit one its
// palette); others are read as 32-bit RGBA. Each side is the factor times the source's,
// rounded, at least 1 pixel. Null when SDL cannot make the surface.
SDL_Surface *zoomSurface(const PinnedSurface &src, double zoomx, double zoomy, bool smooth);

// A new surface: `src` rotated by `angle` degrees (counter-clockwise on screen) around its
// centre and zoomed by (zoomx, zoomy), unsmoothed, in a surface that holds the whole turned
// image (pixels outside it transparent black, or the colour key of an 8-bit source). With no
// turn (|angle| <= 0.001) it is zoomSurface(src, zoomx, zoomy, false). Null when SDL cannot
// make the surface.
SDL_Surface *rotozoomSurfaceXY(const PinnedSurface &src, double angle, double zoomx, double zoomy);

} // namespace qv::gfx
