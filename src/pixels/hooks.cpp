// Testing and benchmarking hooks: the SIMD level switch, the C-level blits applied to pygame
// Surfaces (so tests can hold them against pygame), and kernel timing without the
// interpreter in the loop. Private to the test suite and bench/, hence the underscores.
#include "module/state.h"
#include "module/surface.h"
#include "pixels/blit.h"
#include "pixels/color.h"
#include "pixels/functions.h"
#include "pixels/kernels.h"
#include "pixels/rect.h"
#include "pixels/target.h"

#include <SDL2_imageFilter.h>
#include <chrono>
#include <cstring>
#include <vector>

namespace qv::px {

namespace {

SimdLevel level_named(const char *name) {
    SimdLevel level;
    QV_REQUIRE(simd_level_from_name(name, &level), PyExc_ValueError,
               "SIMD level must be 'scalar', 'sse2' or 'avx2', not '%.200s'", name);
    QV_REQUIRE(level <= simd_ceiling(), PyExc_ValueError,
               "SIMD level '%s' is not available here (highest: '%s')", name,
               simd_level_name(simd_ceiling()));
    return level;
}

// Sets a level for a scope and restores the previous one.
class LevelScope {
  public:
    explicit LevelScope(SimdLevel level) : saved_(simd_level()) { set_simd_level(level); }
    ~LevelScope() { set_simd_level(saved_); }
    LevelScope(const LevelScope &) = delete;
    LevelScope &operator=(const LevelScope &) = delete;

  private:
    SimdLevel saved_;
};

// The whole pixel buffer of `s` as one span (row padding included).
Span whole_buffer(SDL_Surface *s) {
    return Span{static_cast<uint32_t *>(s->pixels), s->pitch, s->pitch / 4, s->h};
}

// The tint of the "tint" kernel; "gfx_subuint" subtracts what Tint_Surface subtracts for it.
constexpr uint32_t kBenchTint = 0xC08040u;

uint32_t tint_subtractor(const SDL_Surface *s) {
    return color_for_format(0xFFFFFFu - kBenchTint, s->format) & ~s->format->Amask;
}

// One run of the named operation over the buffer of `s`; `scratch` is a second buffer of the
// same size (the copy target or the additive source).
void run_kernel(const char *name, SDL_Surface *s, std::vector<uint8_t> &scratch) {
    uint8_t *bytes = static_cast<uint8_t *>(s->pixels);
    const size_t len = size_t(s->pitch) * size_t(s->h);
    if (std::strcmp(name, "blend") == 0)
        blend_rect(whole_buffer(s), 0x336699u, 77);
    else if (std::strcmp(name, "tint") == 0)
        Tint_Surface(s, kBenchTint);
    else if (std::strcmp(name, "add") == 0)
        kernels().add_sat(bytes, scratch.data(), len);
    else if (std::strcmp(name, "translucentify") == 0)
        Translucentify(s, 200);
    else if (std::strcmp(name, "fill") == 0)
        fill_rect(whole_buffer(s), 0x123456u);
    else if (std::strcmp(name, "memcpy") == 0)
        std::memcpy(scratch.data(), bytes, len);
    else if (std::strcmp(name, "gfx_add") == 0)
        SDL_imageFilterAdd(scratch.data(), bytes, bytes, unsigned(len));
    else if (std::strcmp(name, "gfx_subuint") == 0)
        SDL_imageFilterSubUint(bytes, bytes, unsigned(len), tint_subtractor(s));
    else
        raise(PyExc_ValueError,
              "kernel must be one of blend, tint, add, translucentify, fill, memcpy, gfx_add, "
              "gfx_subuint, not '%.200s'",
              name);
}

} // namespace

PyObject *simd_level_fn(PyObject *, PyObject *) {
    return PyUnicode_FromString(simd_level_name(simd_level()));
}

PyObject *set_simd_level_fn(PyObject *, PyObject *args) {
    return guard([&] {
        const char *name;
        if (!PyArg_ParseTuple(args, "s:_set_simd_level", &name))
            throw_error();
        set_simd_level(level_named(name));
        return Owned::none();
    });
}

// _tint_surface(surface, tint): Tint_Surface in place.
PyObject *tint_surface_fn(PyObject *, PyObject *args) {
    return guard([&] {
        PyObject *obj;
        unsigned tint;
        if (!PyArg_ParseTuple(args, "OI:_tint_surface", &obj, &tint))
            throw_error();
        Tint_Surface(pixel_surface(obj, "_tint_surface() argument 1"), tint);
        return Owned::none();
    });
}

// _translucentify(surface, alpha): Translucentify in place.
PyObject *translucentify_fn(PyObject *, PyObject *args) {
    return guard([&] {
        PyObject *obj;
        int alpha;
        if (!PyArg_ParseTuple(args, "Oi:_translucentify", &obj, &alpha))
            throw_error();
        Translucentify(pixel_surface(obj, "_translucentify() argument 1"), alpha);
        return Owned::none();
    });
}

// _satusub(surface, val): satusub over the Surface's whole buffer.
PyObject *satusub_fn(PyObject *, PyObject *args) {
    return guard([&] {
        PyObject *obj;
        unsigned val;
        if (!PyArg_ParseTuple(args, "OI:_satusub", &obj, &val))
            throw_error();
        SDL_Surface *s = pixel_surface(obj, "_satusub() argument 1");
        SurfaceLock lock(s);
        satusub(static_cast<uint8_t *>(s->pixels), s->pitch * s->h, val);
        return Owned::none();
    });
}

// _flagged_blit(source, x, y, additive): flagged_blit onto the display; returns the
// destination rectangle as (x, y, w, h) afterwards (SDL's blit writes the clipped one).
PyObject *flagged_blit_fn(PyObject *, PyObject *args) {
    return guard([&] {
        PyObject *obj;
        SDL_Rect dst{0, 0, 0, 0};
        int additive;
        if (!PyArg_ParseTuple(args, "Oiii:_flagged_blit", &obj, &dst.x, &dst.y, &additive))
            throw_error();
        SDL_Surface *src = pixel_surface(obj, "_flagged_blit() argument 1");
        SDL_Surface *display = pixel_screen();
        dst.w = src->w, dst.h = src->h;
        flagged_blit(src, display, &dst, additive);
        std::fflush(stdout);
        return Owned::check(Py_BuildValue("(iiii)", dst.x, dst.y, dst.w, dst.h));
    });
}

// _bench_kernel(name, level, surface, repeats): seconds for `repeats` runs of a kernel over
// the Surface's whole buffer at the given SIMD level (ignored by memcpy and the SDL2_gfx
// filters gfx_add and gfx_subuint, which are there as yardsticks).
PyObject *bench_kernel_fn(PyObject *, PyObject *args) {
    return guard([&] {
        const char *name, *level_name;
        PyObject *obj;
        int repeats;
        if (!PyArg_ParseTuple(args, "ssOi:_bench_kernel", &name, &level_name, &obj, &repeats))
            throw_error();
        QV_REQUIRE(repeats > 0, PyExc_ValueError, "repeats must be positive, not %d", repeats);
        SDL_Surface *s = pixel_surface(obj, "_bench_kernel() argument 3");
        LevelScope scope(level_named(level_name));
        SurfaceLock lock(s);
        // Kept between calls, so that timing a call does not time a fresh allocation.
        static std::vector<uint8_t> scratch;
        scratch.resize(size_t(s->pitch) * size_t(s->h), 0x40);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < repeats; ++i)
            run_kernel(name, s, scratch);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        return Owned::check(PyFloat_FromDouble(elapsed.count()));
    });
}

} // namespace qv::px
