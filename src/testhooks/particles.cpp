// The particle hooks: the fields of particle type and particle records, and a type's
// prepared images, as Python values.
#include "module/surface.h"
#include "testhooks/hooks.h"

#include <utility>
#include <vector>

namespace qv::hooks {

namespace {

using part::CacheKey;
using part::CParticle;
using part::ParticleType;

// Reads the record in place and builds the whole dict in one call. The format string and the
// argument list run in parallel, so a field added to one needs its code or its name and value at
// the same position in the other.
PyObject *part_type_fields(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{"part_type_fields", {"handle"}};
        PyObject *handle = nullptr;
        parse_args(args, sig, handle);
        PyObject *capsule;
        ParticleType *record;
        // Fills both out-parameters, though only the record is used here; on failure it throws
        // before either is read.
        check_api(api().particle_type(handle, sig.function, &capsule, &record));
        const ParticleType &t = *record;
        // Varargs carry no types, so each value must have the width its code reads: `k` takes an
        // unsigned long, which can be wider than a colour, and `n` a Py_ssize_t, hence the casts.
        // `O` adds a reference, so the dict holds the shape in its own right, and a null shape
        // becomes None because `O` rejects null.
        return Owned::check(Py_BuildValue(
            "{s:O,s:i,s:i,s:i,s:i,s:f,s:f,s:f,s:f,s:f,s:f,s:f,s:f,s:k,s:k,s:k,s:f,s:f,s:f,"
            "s:f,s:f,s:f,s:f,s:f,s:f,s:f,s:f,s:f,s:f,s:i,s:i,s:i,s:f,s:f,s:f,s:f,s:f,s:f,s:f,"
            "s:n}",
            "shape", t.shape ? t.shape : Py_None, "blend", t.blend, "animate", t.animate, "stretch",
            t.stretch, "random", t.random, "size", double(t.size), "size_min", double(t.size_min),
            "size_max", double(t.size_max), "size_range", double(t.size_range), "size_incr",
            double(t.size_incr), "size_wiggle", double(t.size_wiggle), "size_xscale",
            double(t.size_xscale), "size_yscale", double(t.size_yscale), "startcolor",
            (unsigned long)t.startcolor, "halfcolor", (unsigned long)t.halfcolor, "endcolor",
            (unsigned long)t.endcolor, "startalpha", double(t.startalpha), "halfalpha",
            double(t.halfalpha), "endalpha", double(t.endalpha), "speed_min", double(t.speed_min),
            "speed_max", double(t.speed_max), "speed_range", double(t.speed_range), "speed_incr",
            double(t.speed_incr), "speed_wiggle", double(t.speed_wiggle), "dir_min",
            double(t.dir_min), "dir_max", double(t.dir_max), "dir_range", double(t.dir_range),
            "dir_incr", double(t.dir_incr), "dir_wiggle", double(t.dir_wiggle), "life_min",
            t.life_min, "life_max", t.life_max, "life_range", t.life_range, "grav_amount",
            double(t.grav_amount), "grav_dir", double(t.grav_dir), "orientation_min",
            double(t.orientation_min), "orientation_max", double(t.orientation_max),
            "orientation_incr", double(t.orientation_incr), "orientation_wiggle",
            double(t.orientation_wiggle), "orientation_relative", double(t.orientation_relative),
            "cached", Py_ssize_t(t.cache.size())));
    });
}

// Follows the same pattern as part_type_fields: the record is read in place, and names, values and
// format codes must stay in step.
PyObject *particle_fields(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{"particle_fields", {"particle"}};
        PyObject *particle = nullptr;
        parse_args(args, sig, particle);
        CParticle *record;
        check_api(api().particle(particle, sig.function, &record));
        const CParticle &p = *record;
        // The cast is needed because the field has its own pointer type while `O` expects a
        // PyObject pointer. A null field is reported as None.
        PyObject *counter = p.beancounter ? reinterpret_cast<PyObject *>(p.beancounter) : Py_None;
        return Owned::check(Py_BuildValue(
            "{s:f,s:f,s:f,s:f,s:f,s:f,s:O,s:O,s:f,s:i,s:k,s:k,s:k,s:f,s:f}", "x", double(p.x), "y",
            double(p.y), "direction", double(p.direction), "speed", double(p.speed), "xvel",
            double(p.xvel), "yvel", double(p.yvel), "beancounter", counter, "type", p.type, "size",
            double(p.size), "ttl", p.ttl, "startcolor", (unsigned long)p.startcolor, "halfcolor",
            (unsigned long)p.halfcolor, "endcolor", (unsigned long)p.endcolor, "lifespan",
            double(p.lifespan), "angle", double(p.angle)));
    });
}

// {key tuple: copy of the prepared image}; a sprite frame's key ends in the frame number.
PyObject *part_type_cache(PyObject *, PyObject *args) {
    // Works in two passes: the first copies keys and images into a local vector without creating
    // Python objects, the second turns that vector into the dict. The second pass must not touch
    // record->cache, which may have changed by then.
    return guard([&] {
        static const Signature sig{"part_type_cache", {"handle"}};
        PyObject *handle = nullptr;
        parse_args(args, sig, handle);
        PyObject *borrowed;
        ParticleType *record;
        check_api(api().particle_type(handle, sig.function, &borrowed, &record));
        Owned capsule = Owned::ref(borrowed); // keeps the record while images are copied
        // Copied out first: wrapping a surface allocates Python objects, and the collector may
        // run code that clears this cache.
        std::vector<std::pair<CacheKey, SurfacePtr>> entries;
        for (const auto &[key, surface] : record->cache) {
            // A duplicate has its own pixels, so what a caller draws on a returned image does not
            // reach the cached one.
            SurfacePtr copy(SDL_DuplicateSurface(surface.get()));
            if (!copy)
                raise_sdl_error("cannot copy a cached image");
            // The key is copied and the surface moved, so the vector owns everything it holds. If
            // a later copy fails, the unwinding frees the earlier ones.
            entries.emplace_back(key, std::move(copy));
        }
        Owned result = Owned::check(PyDict_New());
        for (auto &[k, surface] : entries) {
            // The length decides whether the angle is part of the key. With w 32, h 16, colour 255
            // and alpha 128, a length of 4 gives (32, 16, 255, 128); otherwise an angle of 90
            // gives (32, 16, 255, 128, 90).
            Owned key = Owned::check(
                k.length == 4 ? Py_BuildValue("(iikk)", k.w, k.h, (unsigned long)k.colour,
                                              (unsigned long)k.alpha)
                              : Py_BuildValue("(iikki)", k.w, k.h, (unsigned long)k.colour,
                                              (unsigned long)k.alpha, k.angle));
            // Frame 0 is a real frame, so only a negative number means there is none. Frame 2
            // turns (32, 16, 255, 128, 90) into (32, 16, 255, 128, 90, 2).
            if (k.frame >= 0) {
                Owned frame = Owned::check(Py_BuildValue("(i)", k.frame));
                // Tuples are immutable, so the longer key is a new object that replaces the short
                // one.
                key = Owned::check(PySequence_Concat(key.get(), frame.get()));
            }
            Owned value = surface_new(std::move(surface));
            // PyDict_SetItem takes its own references, so `key` and `value` can drop theirs at the
            // end of each pass.
            check(PyDict_SetItem(result.get(), key.get(), value.get()));
        }
        return result;
    });
}

} // namespace

// The entry of nulls ends the table; PyModule_AddFunctions reads until it meets it, so new hooks
// go above it.
PyMethodDef particle_hooks[] = {
    {"part_type_fields", part_type_fields, METH_VARARGS,
     "part_type_fields(handle, /)\n--\n\nThe fields of a particle type record as a dict."},
    {"particle_fields", particle_fields, METH_VARARGS,
     "particle_fields(particle, /)\n--\n\nThe fields of a particle record as a dict."},
    {"part_type_cache", part_type_cache, METH_VARARGS,
     "part_type_cache(handle, /)\n--\n\n"
     "A particle type's prepared images, {key tuple: copy of the image}."},
    {nullptr, nullptr, 0, nullptr},
};

} // namespace qv::hooks
