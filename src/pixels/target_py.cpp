/*
 * Rejects surfaces whose pixel layout the kernels can't handle, then cuts a requested rectangle to
 * the pinned surface, giving a span plus the rows and columns lost before it.
 */
#include "pixels/target_py.h"

#include "module/surface.h"
#include "pixels/color.h"

#include <algorithm>

namespace qv::px {

SDL_Surface *pixel_checked(SDL_Surface *s, const char *what) {
    require_32bit(s, what);
    QV_REQUIRE(has_byte_channels(s->format), PyExc_ValueError,
               "%s must have 8-bit colour channels in its three low bytes, not %.200s", what,
               SDL_GetPixelFormatName(s->format->format));
    return s;
}

Pinned pin_pixels(PyObject *o, const char *what) {
    Pinned target = pin(o, what, PinFor::pixels);
    pixel_checked(target.sdl(), what);
    return target;
}

Clip clip(const Pinned &target, int x1, int y1, int x2, int y2) {
    const SDL_Surface *s = target.sdl();
    // In 64 bits: an edge beyond the int range on one side (x2 = -2^31 with x1 = 1) would
    // take right - left past it.
    const int64_t left = std::max<int64_t>(x1, 0), top = std::max<int64_t>(y1, 0);
    const int64_t right = std::min<int64_t>(x2, s->w), bottom = std::min<int64_t>(y2, s->h);
    // A reversed or wholly outside rectangle gives 0 here, so both sizes lie within the surface's
    // and fit an int.
    const int64_t w = std::max<int64_t>(right - left, 0), h = std::max<int64_t>(bottom - top, 0);
    // With y1 = -3, top is 0 and skipped_rows 3.
    Clip c{{static_cast<uint32_t *>(s->pixels), s->pitch, int(w), int(h)}, top - y1, left - x1};
    // An empty clip keeps px at the surface's first pixel, since top or left may lie beyond its
    // edges.
    if (!c.empty())
        c.span.px = row_of(c.span, int(top)) + left;
    return c;
}

} // namespace qv::px
