// fill_translucent: one colour blended over a rectangle of any 32-bit Surface.
#include "module/args.h"
#include "module/surface.h"
#include "pixels/functions_py.h"
#include "pixels/target_py.h"

namespace qv::px {

// fill_translucent(surface, x1, y1, x2, y2, color, alpha): p <- multalpha(p, 255 - a) +
// multalpha(color, a) over x1 <= x < x2, y1 <= y < y2; `color` is a pixel value.
PyObject *fill_translucent(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{"fill_translucent",
                                   {"surface", "x1", "y1", "x2", "y2", "color", "alpha"}};
        // Gather: the arguments (their conversions can run Python code).
        PyObject *obj = nullptr;
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0, color = 0, alpha = 0;
        parse_args(args, sig, obj, x1, y1, x2, y2, color, alpha);
        // Pin: the surface, checked and locked for its pixels.
        const Pinned target = pin_pixels(obj, "fill_translucent() argument 'surface'");
        // Pixels.
        Clip c = clip(target, x1, y1, x2, y2);
        if (!c.empty())
            blend_rect(c.span, uint32_t(color), uint32_t(alpha));
        return Owned::none();
    });
}

} // namespace qv::px
