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
        ParticleTarget target(sig.function); // before the step: a call that fails changes nothing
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

// _random_state(state=None): the 48-bit state of drand48 as an int; given one, sets it (what a
// saved game gives back, so that a loaded game draws the particles the saved one would have).
PyObject *random_state(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{"_random_state", {"state"}, 0};
        PyObject *given = Py_None;
        parse_args(args, sig, given);
        unsigned short words[3] = {0, 0, 0};
        unsigned short *old = seed48(words); // reads the state, which is then put back
        const uint64_t state = uint64_t(old[0]) | uint64_t(old[1]) << 16 | uint64_t(old[2]) << 32;
        unsigned short next[3] = {old[0], old[1], old[2]};
        if (given != Py_None) {
            QV_REQUIRE(PyLong_Check(given), PyExc_TypeError,
                       "_random_state() argument 'state' must be int, not %.200s",
                       type_name(given));
            const unsigned long long v = PyLong_AsUnsignedLongLongMask(given);
            if (PyErr_Occurred())
                throw_error();
            next[0] = uint16_t(v);
            next[1] = uint16_t(v >> 16);
            next[2] = uint16_t(v >> 32);
        }
        seed48(next);
        return Owned::check(PyLong_FromUnsignedLongLong(state));
    });
}

// ---- saved games ----------------------------------------------------------------------

// A particle as plain values, everything but its counter (the system that counts it attaches
// it again): (type, x, y, direction, speed, xvel, yvel, size, ttl, startcolor, halfcolor,
// endcolor, lifespan, angle). _particle_restore(state) makes the same particle again.
const Signature STATE_SIG{"_particle_restore",
                          {"type", "x", "y", "direction", "speed", "xvel", "yvel", "size", "ttl",
                           "startcolor", "halfcolor", "endcolor", "lifespan", "angle"}};

PyObject *particle_state(PyObject *, PyObject *particle) {
    return guard([&] {
        const CParticle &p = particle_of(particle, "_particle_state");
        return Owned::check(
            Py_BuildValue("(Offfffffikkkff)", p.type, double(p.x), double(p.y), double(p.direction),
                          double(p.speed), double(p.xvel), double(p.yvel), double(p.size), p.ttl,
                          (unsigned long)p.startcolor, (unsigned long)p.halfcolor,
                          (unsigned long)p.endcolor, double(p.lifespan), double(p.angle)));
    });
}

PyObject *particle_restore(PyObject *, PyObject *state) {
    return guard([&] {
        QV_REQUIRE(PyTuple_Check(state), PyExc_TypeError,
                   "_particle_restore() argument 'state' must be tuple, not %.200s",
                   type_name(state));
        PyObject *handle = nullptr;
        auto p = std::make_unique<CParticle>();
        int ttl = 0;
        parse_args(state, STATE_SIG, handle, p->x, p->y, p->direction, p->speed, p->xvel, p->yvel,
                   p->size, ttl, p->startcolor, p->halfcolor, p->endcolor, p->lifespan, p->angle);
        PyObject *type = type_capsule(handle, STATE_SIG.function, "type");
        p->ttl = ttl;
        p->type = Py_NewRef(type);
        p->pt = record_of(type);
        return particle_capsule(std::move(p));
    });
}

} // namespace qv::part
