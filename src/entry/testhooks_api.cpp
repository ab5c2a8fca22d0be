/*
 * Fills one constant table of function pointers and publishes its address on a module as a
 * capsule, so that another extension can call the code compiled here. The pixel entries point
 * straight at their functions. The entries that read Python objects go through small adapters,
 * which do the work inside a guard and hand results back through out parameters.
 */
#include "entry/testhooks_api.h"

#include "module/colour.h"
#include "module/host.h"
#include "module/state.h"
#include "particles/handles.h"
#include "pixels/blit.h"
#include "pixels/target_py.h"
#include "rooms/rooms.h"

namespace qv {

namespace {

int check_pixel_surface(PyObject *o, const char *what) {
    return guard_int([&] {
        px::pixel_checked(surface_of(o, what), what);
        return 0;
    });
}

// Stores the capsule before looking up its record, so a failure in the second step can leave
// *capsule written; both outputs count only when the result is 0.
int particle_type(PyObject *handle, const char *function, PyObject **capsule,
                  part::ParticleType **record) {
    return guard_int([&] {
        *capsule = part::type_capsule(handle, function);
        *record = part::record_of(*capsule);
        return 0;
    });
}

int particle(PyObject *o, const char *function, part::CParticle **record) {
    return guard_int([&] {
        *record = &part::particle_of(o, function);
        return 0;
    });
}

int color_as_int(PyObject *o, int32_t *out) {
    // The qualified name reaches the one-argument function of the enclosing namespace;
    // unqualified, lookup would stop at this two-argument adapter.
    return guard_int([&] {
        *out = qv::color_as_int(o);
        return 0;
    });
}

// With `fixed` false, `seconds` is ignored and the empty optional is passed on.
void set_frame_clock(bool fixed, long seconds) {
    rooms::set_frame_clock(fixed ? std::optional<time_t>(seconds) : std::nullopt);
}

PyObject *module_state() {
    const ModuleState &s = state();
    // Each cast matches the width its format letter reads from the variable arguments. "O" takes
    // its own reference, so the borrowed screen pointer stays owned by the state.
    return Py_BuildValue("{s:k,s:d,s:d,s:i,s:L,s:O}", "COLOR_WHITE",
                         (unsigned long)uint32_t(s.COLOR_WHITE), "g_view_xscale", s.g_view_xscale,
                         "g_view_yscale", s.g_view_yscale, "current_fps", int(s.current_fps),
                         "this_second", (long long)s.this_second, "screen",
                         s.g_screen_pyobj ? s.g_screen_pyobj.get() : Py_None);
}

PyObject *host_bindings() {
    return guard([] { return bindings_dict(); });
}

const TesthooksApi api = {
    .simd_level = px::simd_level,
    .simd_ceiling = px::simd_ceiling,
    .set_simd_level = px::set_simd_level,
    .simd_level_name = px::simd_level_name,
    .simd_level_from_name = px::simd_level_from_name,
    .kernels = px::kernels,
    .tint_surface = ::Tint_Surface,
    .translucentify = ::Translucentify,
    .satusub = ::satusub,
    .flagged_blit = ::flagged_blit,
    .blend_rect = px::blend_rect,
    .fill_rect = px::fill_rect,
    .check_pixel_surface = check_pixel_surface,
    .particle_type = particle_type,
    .particle = particle,
    .color_as_int = color_as_int,
    .set_frame_clock = set_frame_clock,
    .module_state = module_state,
    .host_bindings = host_bindings,
};

} // namespace

bool export_testhooks_api(PyObject *module) {
    // The table has static storage, so the capsule needs no destructor. PyModule_AddObjectRef
    // takes its own reference, and `capsule` drops this one on return.
    Owned capsule = Owned::steal(
        PyCapsule_New(const_cast<TesthooksApi *>(&api), kTesthooksApiCapsule, nullptr));
    return capsule && PyModule_AddObjectRef(module, "_testhooks_api", capsule.get()) == 0;
}

} // namespace qv
