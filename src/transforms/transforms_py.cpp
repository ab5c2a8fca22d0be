// Python binding of the surface transforms: argument parsing, checks at the boundary and
// wrapping of the results into pygame Surfaces. The pixel work is in flip.cpp and scale.cpp.
#include "transforms/transforms.h"
#include "module/args.h"
#include "transforms/flip.h"
#include "transforms/scale.h"
#include "transforms/scalecache.h"

#include <cmath>
#include <cstdio>

using namespace qv;

namespace {

// flip_x(surface): the flip as a new Surface. A refused surface has had its line written
// to standard error and raises ValueError.
PyObject *flip_entry(PyObject *args, const Signature &sig, const char *what, FlipFn flip) {
    return guard([&] {
        // Gather: the argument.
        PyObject *obj = nullptr;
        parse_args(args, sig, obj);
        SurfacePtr flipped = [&] {
            // Pin: the source, for reading.
            const Pinned source = pin(obj, what, PinFor::sdl);
            // Pixels: the mirrored copy.
            SurfacePtr made = flip(source);
            if (!made && flip != flip_v)
                require_32bit(source.sdl(), what);
            return made;
        }();
        // The wrapping allocates: the source is let go first.
        return surface_new(std::move(flipped));
    });
}

// The angle truncated toward zero to whole degrees, which must fit an int.
int whole_degrees(double angle) {
    if (!(angle > -2147483649.0 && angle < 2147483648.0)) {
        char text[32]; // Python's formatter has no %g
        std::snprintf(text, sizeof text, "%g", angle);
        if (!std::isfinite(angle))
            raise(PyExc_ValueError, "rotoscale() angle must be finite, not %s", text);
        raise(PyExc_OverflowError,
              "rotoscale() argument 'angle' must lie within the int range, not %s", text);
    }
    return int(angle);
}

} // namespace

PyObject *py_flip_vh(PyObject *, PyObject *args) {
    static const Signature sig{"flip_vh", {"surface"}};
    return flip_entry(args, sig, "flip_vh() argument 'surface'", flip_vh);
}

PyObject *py_flip_v(PyObject *, PyObject *args) {
    static const Signature sig{"flip_v", {"surface"}};
    return flip_entry(args, sig, "flip_v() argument 'surface'", flip_v);
}

PyObject *py_flip_h(PyObject *, PyObject *args) {
    static const Signature sig{"flip_h", {"surface"}};
    return flip_entry(args, sig, "flip_h() argument 'surface'", flip_h);
}

// scale(surface, xscale, yscale): smoothed, with the colour key carried over.
PyObject *py_scale(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{"scale", {"surface", "xscale", "yscale"}};
        PyObject *obj = nullptr;
        float fx = 0, fy = 0;
        // Gather: the arguments.
        parse_args(args, sig, obj, fx, fy);
        SurfacePtr r = [&] {
            // Pin: the source, for reading, and the factors checked against its size.
            const Pinned source = pin(obj, "scale() argument 'surface'", PinFor::sdl);
            require_zoom(source, fx, fy, false, "scale()");
            // Pixels: the smoothed zoom.
            return scale(source, fx, fy);
        }();
        if (!r)
            raise_sdl_error("scale() could not scale the surface");
        return surface_new(std::move(r));
    });
}

// rotoscale(surface, xscale, yscale, angle): whole degrees, unsmoothed, no colour key.
PyObject *py_rotoscale(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{"rotoscale", {"surface", "xscale", "yscale", "angle"}};
        PyObject *obj = nullptr;
        float fx = 0, fy = 0, angle = 0;
        // Gather: the arguments.
        parse_args(args, sig, obj, fx, fy, angle);
        SurfacePtr r = [&] {
            // Pin: the source, for reading, and the factors checked against its size.
            const Pinned source = pin(obj, "rotoscale() argument 'surface'", PinFor::sdl);
            require_zoom(source, fx, fy, true, "rotoscale()");
            const int degrees = whole_degrees(angle);
            // Pixels: the turn and zoom.
            return rotoscale(source, fx, fy, degrees);
        }();
        return surface_new(std::move(r));
    });
}

// sprite_scalecache_add(spr, key, subimg, w, h, clockwise, coloro, colori, alpha, flatten):
// the stored Surface.
PyObject *py_sprite_scalecache_add(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{"sprite_scalecache_add",
                                   {"spr", "key", "subimg", "w", "h", "clockwise", "coloro",
                                    "colori", "alpha", "flatten"}};
        PyObject *spr = nullptr, *key = nullptr, *coloro = nullptr;
        int subimg = 0, w = 0, h = 0, clockwise = 0, colori = 0, alpha = 0, flatten = 0;
        parse_args(args, sig, spr, key, subimg, w, h, clockwise, coloro, colori, alpha, flatten);
        QV_REQUIRE(Py_IS_TYPE(spr, &ZelSprite_Type), PyExc_TypeError,
                   "sprite_scalecache_add() argument 'spr' must be quorvel.ZelSprite, not %.200s",
                   type_name(spr));
        return sprite_scalecache_add(reinterpret_cast<ZelSprite *>(spr), key, subimg, w, h,
                                     clockwise, coloro, colori, alpha, flatten);
    });
}
