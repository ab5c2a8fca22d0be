// quorvel_testhooks: the private hooks of the tests and benchmarks, an extension module of
// its own that is built beside the package and never installed. It sets the SIMD level of
// quorvel's pixel kernels (whose dispatch state it adopts at import), applies the C-level
// blits to pygame Surfaces so that tests can hold them against pygame, and times kernels
// without the interpreter in the loop.
#include "module/messages.h"
#include "module/surface.h"
#include "pixels/blit.h"
#include "pixels/color.h"
#include "pixels/kernels.h"
#include "pixels/rect.h"
#include "pixels/target.h"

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

// The pixels of `s` as a span: w pixels per row, within the pitch (a subsurface's rows lie
// inside its parent's buffer).
Span pixel_span(SDL_Surface *s) {
    return Span{static_cast<uint32_t *>(s->pixels), s->pitch, s->w, s->h};
}

// The tint of the "tint" kernel.
constexpr uint32_t kBenchTint = 0xC08040u;

// One run of the named operation over the pixels of `s`, row by row; `scratch` is a second
// buffer of the same size (the copy target or the additive source).
void run_kernel(const char *name, SDL_Surface *s, std::vector<uint8_t> &scratch) {
    const size_t row_bytes = size_t(s->w) * 4;
    auto rows = [&](auto &&op) {
        for (int y = 0; y < s->h; ++y)
            op(static_cast<uint8_t *>(s->pixels) + ptrdiff_t(y) * s->pitch,
               scratch.data() + ptrdiff_t(y) * s->pitch);
    };
    if (std::strcmp(name, "blend") == 0)
        blend_rect(pixel_span(s), 0x336699u, 77);
    else if (std::strcmp(name, "tint") == 0)
        Tint_Surface(s, kBenchTint);
    else if (std::strcmp(name, "add") == 0)
        rows([&](uint8_t *px, uint8_t *other) { kernels().add_sat(px, other, row_bytes); });
    else if (std::strcmp(name, "translucentify") == 0)
        Translucentify(s, 200);
    else if (std::strcmp(name, "fill") == 0)
        fill_rect(pixel_span(s), 0x123456u);
    else if (std::strcmp(name, "memcpy") == 0)
        rows([&](uint8_t *px, uint8_t *other) { std::memcpy(other, px, row_bytes); });
    else
        raise(PyExc_ValueError,
              "kernel must be one of blend, tint, add, translucentify, fill, memcpy, not '%.200s'",
              name);
}

PyObject *set_simd_level_fn(PyObject *, PyObject *args) {
    return guard([&] {
        const char *name;
        if (!PyArg_ParseTuple(args, "s:set_simd_level", &name))
            throw_error();
        set_simd_level(level_named(name));
        return Owned::none();
    });
}

// tint_surface(surface, tint): Tint_Surface in place.
PyObject *tint_surface_fn(PyObject *, PyObject *args) {
    return guard([&] {
        PyObject *obj;
        unsigned tint;
        if (!PyArg_ParseTuple(args, "OI:tint_surface", &obj, &tint))
            throw_error();
        Tint_Surface(pixel_surface(obj, "tint_surface() argument 1"), tint);
        return Owned::none();
    });
}

// translucentify(surface, alpha): Translucentify in place.
PyObject *translucentify_fn(PyObject *, PyObject *args) {
    return guard([&] {
        PyObject *obj;
        int alpha;
        if (!PyArg_ParseTuple(args, "Oi:translucentify", &obj, &alpha))
            throw_error();
        Translucentify(pixel_surface(obj, "translucentify() argument 1"), alpha);
        return Owned::none();
    });
}

// satusub(surface, val): satusub over every pixel of the Surface.
PyObject *satusub_fn(PyObject *, PyObject *args) {
    return guard([&] {
        PyObject *obj;
        unsigned val;
        if (!PyArg_ParseTuple(args, "OI:satusub", &obj, &val))
            throw_error();
        SDL_Surface *s = pixel_surface(obj, "satusub() argument 1");
        SurfaceLock lock(s);
        for (int y = 0; y < s->h; ++y) // row by row: see pixel_span
            satusub(static_cast<uint8_t *>(s->pixels) + ptrdiff_t(y) * s->pitch, s->w * 4, val);
        return Owned::none();
    });
}

// flagged_blit(source, target, x, y, additive): flagged_blit onto `target` (the display at
// C level); returns the destination rectangle as (x, y, w, h) afterwards (SDL's blit writes
// the clipped one).
PyObject *flagged_blit_fn(PyObject *, PyObject *args) {
    return guard([&] {
        PyObject *obj, *target_obj;
        SDL_Rect dst{0, 0, 0, 0};
        int additive;
        if (!PyArg_ParseTuple(args, "OOiii:flagged_blit", &obj, &target_obj, &dst.x, &dst.y,
                              &additive))
            throw_error();
        SDL_Surface *src = pixel_surface(obj, "flagged_blit() argument 1");
        SDL_Surface *target = pixel_surface(target_obj, "flagged_blit() argument 2");
        dst.w = src->w, dst.h = src->h;
        flagged_blit(src, target, &dst, additive);
        return Owned::check(Py_BuildValue("(iiii)", dst.x, dst.y, dst.w, dst.h));
    });
}

// bench_kernel(name, level, surface, repeats): seconds for `repeats` runs of a kernel over
// the Surface's pixels at the given SIMD level (ignored by memcpy, which is there as a
// yardstick).
PyObject *bench_kernel_fn(PyObject *, PyObject *args) {
    return guard([&] {
        const char *name, *level_name;
        PyObject *obj;
        int repeats;
        if (!PyArg_ParseTuple(args, "ssOi:bench_kernel", &name, &level_name, &obj, &repeats))
            throw_error();
        QV_REQUIRE(repeats > 0, PyExc_ValueError, "repeats must be positive, not %d", repeats);
        SDL_Surface *s = pixel_surface(obj, "bench_kernel() argument 3");
        LevelScope scope(level_named(level_name));
        SurfaceLock lock(s);
        // Kept between calls, so that timing a call does not time a fresh allocation.
        static std::vector<uint8_t> scratch;
        scratch.resize(size_t(s->pitch) * size_t(s->h), 0x40);
        if (s->w == 0 || s->h == 0)
            return Owned::check(PyFloat_FromDouble(0.0)); // no pixels, nor a buffer

        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < repeats; ++i)
            run_kernel(name, s, scratch);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        return Owned::check(PyFloat_FromDouble(elapsed.count()));
    });
}

PyMethodDef testhooks_methods[] = {
    {"set_simd_level", set_simd_level_fn, METH_VARARGS,
     "set_simd_level(name, /)\n--\n\n"
     "Set the SIMD level of quorvel's pixel kernels (scalar, sse2, avx2), at most the highest "
     "one available."},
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

PyModuleDef testhooks_module = {
    .m_base = PyModuleDef_HEAD_INIT,
    .m_name = "quorvel_testhooks",
    .m_doc = "Private test and benchmark hooks of quorvel; never installed.",
    .m_size = -1,
    .m_methods = testhooks_methods,
};

} // namespace

} // namespace qv::px

PyMODINIT_FUNC PyInit_quorvel_testhooks() {
    // Imports quorvel, whose kernels the level must reach: one dispatch state for both.
    void *shared = PyCapsule_Import("quorvel._kernel_dispatch", 0);
    if (shared == nullptr)
        return nullptr;
    qv::px::adopt_dispatch_state(static_cast<qv::px::DispatchState *>(shared));
    // quorvel's own test functions, which work on its records and state.
    auto *functions = static_cast<PyMethodDef *>(PyCapsule_Import("quorvel._test_functions", 0));
    if (functions == nullptr || !qv::bind_pygame())
        return nullptr;
    // The blits' message lines go to sys.stdout and sys.stderr, as they do from quorvel.
    qv::message_sink() = {[](const char *text) { PySys_WriteStdout("%s", text); },
                          [](const char *text) { PySys_WriteStderr("%s", text); }};
    qv::Owned module = qv::Owned::steal(PyModule_Create(&qv::px::testhooks_module));
    if (!module || PyModule_AddFunctions(module.get(), functions) < 0)
        return nullptr;
    return module.release();
}
