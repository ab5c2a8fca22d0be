// The module functions of particles: making them, stepping and drawing one, attaching a
// counter, and the seed of their random numbers. The work is in particle_type.cpp,
// particle.cpp and render.cpp; handles in handles.cpp, setters in setters_py.cpp and whole
// lists in lists_py.cpp.
#include "particles/particles.h"

#include "module/args.h"
#include "module/state.h"
#include "particles/handles.h"
#include "particles/render.h"
#include "particles/target.h"
#include "records/beancounter.h"

#include <cstdlib>
#include <memory>

namespace qv::part {

namespace {

Owned int_result(int32_t v) {
    return Owned::check(PyLong_FromLong(v));
}

} // namespace

// ---- particle types -------------------------------------------------------------------

PyObject *part_type_create(PyObject *, PyObject *) {
    return guard([] { return new_type_handle(); });
}

PyObject *CParticle_type_cache_clear(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{"CParticle_type_cache_clear", {"handle"}};
        PyObject *handle = nullptr;
        parse_args(args, sig, handle);
        type_of(handle, sig.function).cache.clear();
        return Owned::none();
    });
}

// ---- particles ------------------------------------------------------------------------

PyObject *CParticle_new(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{"CParticle_new", {"handle", "x", "y"}};
        PyObject *handle = nullptr;
        float x = 0, y = 0;
        parse_args(args, sig, handle, x, y);
        PyObject *type = type_capsule(handle, sig.function);
        auto p = std::make_unique<CParticle>();
        particle_init(*p, type, record_of(type), x, y);
        return particle_capsule(std::move(p));
    });
}

PyObject *CParticle_new_size_color(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{"CParticle_new_size_color",
                                   {"handle", "x", "y", "size", "color"}};
        PyObject *handle = nullptr;
        float x = 0, y = 0, size = 0;
        int colour = 0;
        parse_args(args, sig, handle, x, y, size, colour);
        PyObject *type = type_capsule(handle, sig.function);
        auto p = std::make_unique<CParticle>();
        particle_init_size_color(*p, type, record_of(type), x, y, size, uint32_t(colour));
        return particle_capsule(std::move(p));
    });
}

// The two one-argument calls of a particle system's inner loop take their argument as it is
// (METH_O), without an argument tuple.
PyObject *CParticle_step(PyObject *, PyObject *particle) {
    return guard([&] { return int_result(step(particle_of(particle, "CParticle_step"))); });
}

PyObject *CParticle_dec_ttl(PyObject *, PyObject *particle) {
    return guard([&] { return int_result(dec_ttl(particle_of(particle, "CParticle_dec_ttl"))); });
}

PyObject *CParticle_dec_ttl_and_render(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{"CParticle_dec_ttl_and_render", {"particle", "dx", "dy"}};
        PyObject *particle = nullptr;
        int dx = 0, dy = 0;
        parse_args(args, sig, particle, dx, dy);
        CParticle &p = particle_of(particle, sig.function);
        ParticleTarget target; // before the step: a call that fails changes nothing
        const int32_t ttl = step(p);
        if (ttl > 0)
            render(p, dx, dy, target.context());
        return int_result(ttl);
    });
}

PyObject *CParticle_attach_beancounter(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{"CParticle_attach_beancounter", {"particle", "counter"}};
        PyObject *particle = nullptr, *counter = nullptr;
        parse_args(args, sig, particle, counter);
        CParticle &p = particle_of(particle, sig.function);
        attach_beancounter(
            p, beancounter_of(counter, "CParticle_attach_beancounter() argument 'counter'"));
        return Owned::none();
    });
}

// random_seed(seed): the generator of particle creation and stepping starts again from
// `seed`, so that a game replayed from recorded input makes the same particles.
PyObject *random_seed(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{"random_seed", {"seed"}};
        long seed = 0;
        parse_args(args, sig, seed);
        srand48(seed);
        return Owned::none();
    });
}

} // namespace qv::part
