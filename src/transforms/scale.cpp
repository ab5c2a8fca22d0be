// Scaling and rotation: thin wrappers over the zoom and rotation of transforms/rotozoom.h.
#include "transforms/scale.h"
#include "transforms/flip.h"
#include "transforms/rotozoom.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

namespace qv {

namespace {

// The zoom reads pixels that an empty surface does not have; nothing of it to scale or turn.
bool empty(const SDL_Surface *s) {
    return s->w == 0 || s->h == 0;
}

// An 8-bit surface with a negative factor is zoomed by the sizes of the factors and mirrored in
// place afterwards, as it always was (SDL2_gfx's own 8-bit mirroring ran outside its buffers).
bool mirrors_8bit(const SDL_Surface *s, double fx, double fy) {
    return s->format->BytesPerPixel == 1 && (fx < 0 || fy < 0);
}

SurfacePtr zoom_8bit_mirrored(const PinnedSurface &s, double fx, double fy) {
    SurfacePtr r(gfx::zoomSurface(s, std::fabs(fx), std::fabs(fy), false));
    if (!r)
        return r;
    auto *px = static_cast<uint8_t *>(r->pixels);
    ptrdiff_t pitch = r->pitch;
    if (fx < 0)
        for (int y = 0; y < r->h; ++y)
            std::reverse(px + y * pitch, px + y * pitch + r->w);
    if (fy < 0)
        for (int top = 0, bottom = r->h - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(px + top * pitch, px + top * pitch + r->w, px + bottom * pitch);
    return r;
}

} // namespace

// The most pixels a result may have: an 8192 x 8192 image (256 MB at 4 bytes), far beyond
// any display, so that a stray factor is refused instead of allocating gigabytes.
constexpr long kMaxResultPixels = 8192L * 8192L;

// The zoom turns factor x size into an int unchecked: refuse what would not fit, and results
// past kMaxResultPixels. A W x H image turned by any angle fits in (W + H)^2 / 2 pixels.
void require_zoom(const PinnedSurface &source, double fx, double fy, bool rotated,
                  const char *what) {
    const SDL_Surface *s = source.sdl();
    char factors[64]; // Python's formatter has no %g
    std::snprintf(factors, sizeof factors, "%g and %g", fx, fy);
    double largest = std::max(std::fabs(fx), std::fabs(fy));
    // A rotated image spans at most the diagonal, below twice the longer side.
    double span = 2.0 * (std::max(s->w, s->h) + 1) * largest;
    QV_REQUIRE(std::isfinite(fx) && std::isfinite(fy) && span < INT_MAX, PyExc_ValueError,
               "%s factors must be finite and give a surface that fits, not %s", what, factors);
    const double w = std::fabs(fx) * s->w + 1, h = std::fabs(fy) * s->h + 1;
    const double pixels = rotated ? (w + h) * (w + h) / 2 : w * h;
    QV_REQUIRE(pixels <= double(kMaxResultPixels), PyExc_ValueError,
               "%s factors %s would make a surface of more than %ld pixels", what, factors,
               kMaxResultPixels);
}

bool copy_colorkey(SDL_Surface *from, SDL_Surface *to) {
    Uint32 key;
    if (SDL_GetColorKey(from, &key) != 0)
        return true; // no colour key to carry
    // The key is a pixel value of `from`'s format: the zoom gives a 16- or 24-bit source a
    // 32-bit result, in which the same colour has another value.
    if (from->format->format != to->format->format) {
        Uint8 r, g, b;
        SDL_GetRGB(key, from->format, &r, &g, &b);
        key = SDL_MapRGB(to->format, r, g, b);
    }
    return SDL_SetColorKey(to, SDL_TRUE, key) == 0;
}

SurfacePtr scale(const PinnedSurface &source, double fx, double fy) {
    SDL_Surface *s = source.sdl();
    SurfacePtr r = empty(s)                  ? clone_surface(s)
                   : mirrors_8bit(s, fx, fy) ? zoom_8bit_mirrored(source, fx, fy)
                                             : SurfacePtr(gfx::zoomSurface(source, fx, fy, true));
    if (r && !copy_colorkey(s, r.get()))
        r.reset();
    return r;
}

SurfacePtr rotoscale(const PinnedSurface &source, double fx, double fy, int degrees) {
    SDL_Surface *s = source.sdl();
    if (empty(s))
        return clone_surface(s);
    if (degrees == 0 && mirrors_8bit(s, fx, fy)) // no turn: a zoom
        return zoom_8bit_mirrored(source, fx, fy);
    return SurfacePtr(gfx::rotozoomSurfaceXY(source, degrees, fx, fy));
}

SurfacePtr zoom(const PinnedSurface &source, double fx, double fy) {
    SDL_Surface *s = source.sdl();
    if (empty(s))
        return clone_surface(s);
    SurfacePtr r = mirrors_8bit(s, fx, fy) ? zoom_8bit_mirrored(source, fx, fy)
                                           : SurfacePtr(gfx::zoomSurface(source, fx, fy, false));
    if (r && !copy_colorkey(s, r.get()))
        r.reset();
    return r;
}

} // namespace qv
