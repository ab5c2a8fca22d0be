// The pixel hooks: the SIMD level of quorvel's kernels, its C-level blits applied to pygame
// Surfaces so that tests can hold them against pygame, and kernels timed without the
// interpreter in the loop.
#include "module/surface.h"
#include "pixels/color.h"
#include "testhooks/hooks.h"

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace qv::hooks {

namespace {

using px::SimdLevel;
using px::Span;

// This architecture's level names, quoted: 'scalar', 'sse2', 'avx2'.
std::string level_names() {
    std::string names;
    for (SimdLevel level : px::kSimdLevels)
        names += (names.empty() ? "'" : ", '") + std::string(api().simd_level_name(level)) + "'";
    return names;
}

SimdLevel level_named(const char *name) {
    SimdLevel level;
    QV_REQUIRE(api().simd_level_from_name(name, &level), PyExc_ValueError,
               "SIMD level must be one of %s, not '%.200s'", level_names().c_str(), name);
    QV_REQUIRE(level <= api().simd_ceiling(), PyExc_ValueError,
               "SIMD level '%s' is not available here (highest: '%s')", name,
               api().simd_level_name(api().simd_ceiling()));
    return level;
}

// Sets a level for a scope and restores the previous one.
class LevelScope {
  public:
    explicit LevelScope(SimdLevel level) : saved_(api().simd_level()) {
        api().set_simd_level(level);
    }
    ~LevelScope() { api().set_simd_level(saved_); }
    LevelScope(const LevelScope &) = delete;
    LevelScope &operator=(const LevelScope &) = delete;

  private:
    SimdLevel saved_;
};

// Argument `i` of `sig`, a pygame Surface with 4-byte pixels and byte channels, pinned for
// `use` (for its pixels: locked).
Pinned pinned_pixels(PyObject *o, const Signature &sig, size_t i, PinFor use = PinFor::pixels) {
    char what[96];
    std::snprintf(what, sizeof what, "%s() argument '%s'", sig.function, sig.name(i));
    check_api(api().check_pixel_surface(o, what));
    return pin(o, what, use);
}

// The pixels of a pinned surface as a span: w pixels per row, within the pitch (a
// subsurface's rows lie inside its parent's buffer).
Span pixel_span(const Pinned &pinned) {
    SDL_Surface *s = pinned.sdl();
    return Span{static_cast<uint32_t *>(s->pixels), s->pitch, s->w, s->h};
}

// The tint of the "tint" kernel.
constexpr uint32_t kBenchTint = 0xC08040u;

// One run of the named operation over the pixels of `s`, row by row; `scratch` is a second
// buffer of the same size (the copy target or the additive source).
void run_kernel(const char *name, const Pinned &pinned, std::vector<uint8_t> &scratch) {
    SDL_Surface *s = pinned.sdl();
    const size_t row_bytes = size_t(s->w) * 4;
    auto rows = [&](auto &&op) {
        for (int y = 0; y < s->h; ++y)
            op(static_cast<uint8_t *>(s->pixels) + ptrdiff_t(y) * s->pitch,
               scratch.data() + ptrdiff_t(y) * s->pitch);
    };
    if (std::strcmp(name, "blend") == 0)
        api().blend_rect(pixel_span(pinned), 0x336699u, 77);
    else if (std::strcmp(name, "tint") == 0)
        api().tint_surface(pinned, kBenchTint);
    else if (std::strcmp(name, "add") == 0)
        rows([&](uint8_t *px, uint8_t *other) { api().kernels().add_sat(px, other, row_bytes); });
    else if (std::strcmp(name, "translucentify") == 0)
        api().translucentify(pinned, 200);
    else if (std::strcmp(name, "fill") == 0)
        api().fill_rect(pixel_span(pinned), 0x123456u);
    else if (std::strcmp(name, "memcpy") == 0)
        rows([&](uint8_t *px, uint8_t *other) { std::memcpy(other, px, row_bytes); });
    else
        raise(PyExc_ValueError,
              "kernel must be one of blend, tint, add, translucentify, fill, memcpy, not '%.200s'",
              name);
}

// simd_levels(): this architecture's level names, lowest first.
PyObject *simd_levels_fn(PyObject *, PyObject *) {
    return guard([&] {
        Owned names = Owned::check(PyList_New(0));
        for (SimdLevel level : px::kSimdLevels) {
            Owned name = Owned::check(PyUnicode_FromString(api().simd_level_name(level)));
            check(PyList_Append(names.get(), name.get()));
        }
        return names;
    });
}

PyObject *set_simd_level_fn(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{"set_simd_level", {"name"}};
        PyObject *name = nullptr;
        parse_args(args, sig, name);
        api().set_simd_level(level_named(text_arg(name, sig, 0)));
        return Owned::none();
    });
}

// tint_surface(surface, tint): Tint_Surface in place.
PyObject *tint_surface_fn(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{"tint_surface", {"surface", "tint"}};
        PyObject *obj = nullptr;
        uint32_t tint = 0;
        parse_args(args, sig, obj, tint);
        api().tint_surface(pinned_pixels(obj, sig, 0), tint);
        return Owned::none();
    });
}

// translucentify(surface, alpha): Translucentify in place.
PyObject *translucentify_fn(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{"translucentify", {"surface", "alpha"}};
        PyObject *obj = nullptr;
        int alpha = 0;
        parse_args(args, sig, obj, alpha);
        api().translucentify(pinned_pixels(obj, sig, 0), alpha);
        return Owned::none();
    });
}

// satusub(surface, val): satusub over every pixel of the Surface.
PyObject *satusub_fn(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{"satusub", {"surface", "val"}};
        PyObject *obj = nullptr;
        uint32_t val = 0;
        parse_args(args, sig, obj, val);
        const Pinned pinned = pinned_pixels(obj, sig, 0);
        SDL_Surface *s = pinned.sdl();
        for (int y = 0; y < s->h; ++y) // row by row: see pixel_span
            api().satusub(static_cast<uint8_t *>(s->pixels) + ptrdiff_t(y) * s->pitch, s->w * 4,
                          val);
        return Owned::none();
    });
}

// flagged_blit(source, target, x, y, additive): flagged_blit onto `target` (the display at
// C level); returns the destination rectangle as (x, y, w, h) afterwards (SDL's blit writes
// the clipped one).
PyObject *flagged_blit_fn(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{"flagged_blit", {"source", "target", "x", "y", "additive"}};
        PyObject *obj = nullptr, *target_obj = nullptr;
        SDL_Rect dst{0, 0, 0, 0};
        int additive = 0;
        parse_args(args, sig, obj, target_obj, dst.x, dst.y, additive);
        // Pinned for SDL's work: the blit locks what it needs.
        const Pinned src = pinned_pixels(obj, sig, 0, PinFor::sdl);
        const Pinned target = pinned_pixels(target_obj, sig, 1, PinFor::sdl);
        dst.w = src.sdl()->w, dst.h = src.sdl()->h;
        api().flagged_blit(src, target, &dst, additive);
        return Owned::check(Py_BuildValue("(iiii)", dst.x, dst.y, dst.w, dst.h));
    });
}

// bench_kernel(name, level, surface, repeats): seconds for `repeats` runs of a kernel over
// the Surface's pixels at the given SIMD level (ignored by memcpy, which is there as a
// yardstick).
PyObject *bench_kernel_fn(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{"bench_kernel", {"name", "level", "surface", "repeats"}};
        PyObject *name_obj = nullptr, *level_obj = nullptr, *obj = nullptr;
        int repeats = 0;
        parse_args(args, sig, name_obj, level_obj, obj, repeats);
        const char *name = text_arg(name_obj, sig, 0);
        const char *level_name = text_arg(level_obj, sig, 1);
        QV_REQUIRE(repeats > 0, PyExc_ValueError,
                   "bench_kernel() argument 'repeats' must be positive, not %d", repeats);
        const Pinned pinned = pinned_pixels(obj, sig, 2);
        SDL_Surface *s = pinned.sdl();
        LevelScope scope(level_named(level_name));
        // Kept between calls, so that timing a call does not time a fresh allocation.
        static std::vector<uint8_t> scratch;
        scratch.resize(size_t(s->pitch) * size_t(s->h), 0x40);
        if (s->w == 0 || s->h == 0)
            return Owned::check(PyFloat_FromDouble(0.0)); // no pixels, nor a buffer

        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < repeats; ++i)
            run_kernel(name, pinned, scratch);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        return Owned::check(PyFloat_FromDouble(elapsed.count()));
    });
}

} // namespace

PyMethodDef pixel_hooks[] = {
    {"simd_levels", simd_levels_fn, METH_NOARGS,
     "simd_levels()\n--\n\n"
     "The SIMD levels of the architecture quorvel was built for, lowest first; the CPU runs "
     "those up to the one quorvel starts at."},
    {"set_simd_level", set_simd_level_fn, METH_VARARGS,
     "set_simd_level(name, /)\n--\n\n"
     "Set the SIMD level of quorvel's pixel kernels (one of simd_levels()), at most the "
     "highest one available."},
    {"tint_surface", tint_surface_fn, METH_VARARGS,
     "tint_surface(surface, tint, /)\n--\n\nTint_Surface in place."},
    {"translucentify", translucentify_fn, METH_VARARGS,
     "translucentify(surface, alpha, /)\n--\n\nTranslucentify in place."},
    {"satusub", satusub_fn, METH_VARARGS,
     "satusub(surface, val, /)\n--\n\nsatusub over every pixel of a Surface."},
    {"flagged_blit", flagged_blit_fn, METH_VARARGS,
     "flagged_blit(source, target, x, y, additive, /)\n--\n\n"
     "flagged_blit onto target; returns the destination rectangle."},
    {"bench_kernel", bench_kernel_fn, METH_VARARGS,
     "bench_kernel(name, level, surface, repeats, /)\n--\n\n"
     "Seconds for repeated runs of a pixel kernel over a Surface."},
    {nullptr, nullptr, 0, nullptr},
};

} // namespace qv::hooks
