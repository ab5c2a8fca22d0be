// Scaling and rotation: thin wrappers over SDL_gfx's zoomSurface and rotozoomSurface(XY).
#include "transforms/scale.h"

#include <SDL2_rotozoom.h>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

namespace qv {

namespace {
constexpr int SMOOTH = 1, UNSMOOTHED = 0;
} // namespace

// SDL_gfx turns factor x size into an int unchecked: refuse what would not fit.
void require_zoom(const SDL_Surface *s, double fx, double fy, const char *what) {
    double largest = std::max(std::fabs(fx), std::fabs(fy));
    // A rotated image spans at most the diagonal, below twice the longer side.
    double span = 2.0 * (std::max(s->w, s->h) + 1) * largest;
    if (std::isfinite(fx) && std::isfinite(fy) && span < INT_MAX)
        return;
    char factors[64]; // Python's formatter has no %g
    std::snprintf(factors, sizeof factors, "%g and %g", fx, fy);
    raise(PyExc_ValueError, "%s factors must be finite and give a surface that fits, not %s", what,
          factors);
}

bool copy_colorkey(SDL_Surface *from, SDL_Surface *to) {
    Uint32 key;
    if (SDL_GetColorKey(from, &key) != 0)
        return true; // no colour key to carry
    return SDL_SetColorKey(to, SDL_TRUE, key) == 0;
}

SurfacePtr scale(SDL_Surface *s, double fx, double fy) {
    SurfacePtr r(zoomSurface(s, fx, fy, SMOOTH));
    if (r && !copy_colorkey(s, r.get()))
        r.reset();
    return r;
}

SurfacePtr rotoscale(SDL_Surface *s, double fx, double fy, int degrees) {
    if (fx != fy)
        return SurfacePtr(rotozoomSurfaceXY(s, degrees, fx, fy, UNSMOOTHED));
    return SurfacePtr(rotozoomSurface(s, degrees, fx, UNSMOOTHED));
}

SurfacePtr zoom(SDL_Surface *s, double fx, double fy) {
    return SurfacePtr(zoomSurface(s, fx, fy, UNSMOOTHED));
}

} // namespace qv
