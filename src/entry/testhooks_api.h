// The table of quorvel's own compiled code that the test-only extension quorvel_testhooks
// calls, handed over in one capsule, quorvel._testhooks_api. The test hooks run quorvel's
// kernels, blits and records through it, never a copy of them.
//
// No entry lets a C++ exception leave quorvel: the pixel functions raise none, and each entry
// that reads a Python object returns 0, or -1 with a Python exception set.
#pragma once

#include "module/pinned_surface.h"
#include "module/pyref.h"
#include "module/sdl.h"
#include "particles/particle.h"
#include "pixels/kernels.h"
#include "pixels/rect.h"

#include <cstdint>

namespace qv {

struct TesthooksApi {
    // The SIMD level of the kernels (pixels/kernels.h).
    px::SimdLevel (*simd_level)();
    px::SimdLevel (*simd_ceiling)();
    bool (*set_simd_level)(px::SimdLevel level);
    const char *(*simd_level_name)(px::SimdLevel level);
    bool (*simd_level_from_name)(const char *name, px::SimdLevel *level);
    const px::Kernels &(*kernels)();

    // The pixel operations (pixels/blit.h, pixels/rect.h), on surfaces the test hooks pinned.
    void (*tint_surface)(const PinnedSurface &surf, uint32_t tint);
    void (*translucentify)(const PinnedSurface &surf, int alpha);
    void (*satusub)(uint8_t *buf, int len, unsigned val);
    void (*flagged_blit)(const PinnedSurface &src, const PinnedSurface &target, SDL_Rect *dst,
                         int additive);
    void (*blend_rect)(const px::Span &s, uint32_t color, uint32_t alpha);
    void (*fill_rect)(const px::Span &s, uint32_t color);

    // Checks that a pygame Surface has 4-byte pixels and byte channels, named `what` in the
    // error, as the pixel functions check their targets.
    int (*check_pixel_surface)(PyObject *o, const char *what);
    // The particle type behind a handle (its capsule, borrowed, and record) and the particle
    // behind a particle capsule, with the errors of `function`'s argument.
    int (*particle_type)(PyObject *handle, const char *function, PyObject **capsule,
                         part::ParticleType **record);
    int (*particle)(PyObject *o, const char *function, part::CParticle **record);
    // A script colour in the display's format, as the room drawing reads it.
    int (*color_as_int)(PyObject *o, int32_t *out);
    // The clock of the frame counter: `seconds` when `fixed`, else the wall clock.
    void (*set_frame_clock)(bool fixed, long seconds);
    // The module-wide scalar state and every host binding by its dotted name (None where it
    // is empty), each as a new dict, or NULL with an exception set.
    PyObject *(*module_state)();
    PyObject *(*host_bindings)();
};

// The capsule's name, as PyCapsule_Import takes it.
inline constexpr char kTesthooksApiCapsule[] = "quorvel._testhooks_api";

// Adds the capsule to `module`; false with an exception set when that fails.
bool export_testhooks_api(PyObject *module);

} // namespace qv
