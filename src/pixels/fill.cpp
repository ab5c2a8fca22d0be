// fill_translucent: one colour blended over a rectangle of any 32-bit Surface.
#include "module/surface.h"
#include "pixels/functions.h"
#include "pixels/target.h"

namespace qv::px {

// fill_translucent(surface, x1, y1, x2, y2, color, alpha): p <- multalpha(p, 255 - a) +
// multalpha(color, a) over x1 <= x < x2, y1 <= y < y2; `color` is a pixel value.
PyObject *fill_translucent(PyObject *, PyObject *args) {
    return guard([&] {
        PyObject *obj;
        int x1, y1, x2, y2, color, alpha;
        if (!PyArg_ParseTuple(args, "Oiiiiii:fill_translucent", &obj, &x1, &y1, &x2, &y2, &color,
                              &alpha))
            throw_error();
        SDL_Surface *s = pixel_surface(obj, "fill_translucent() argument 1");
        SurfaceLock lock(s);
        Clip c = clip(s, x1, y1, x2, y2);
        if (!c.empty())
            blend_rect(c.span, uint32_t(color), uint32_t(alpha));
        return Owned::none();
    });
}

} // namespace qv::px
