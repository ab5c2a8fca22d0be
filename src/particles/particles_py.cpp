// The particle system's module functions: handles as named capsules, argument parsing, and
// the calls that step and draw whole lists of particles. The work is in particle_type.cpp,
// particle.cpp and render.cpp.
//
// A handle is a capsule named "quorvel.part_type" or "quorvel.particle" whose destructor is
// this file's: any other capsule, even one with the same name, is refused, so a pointer is
// never taken for a record it is not. The record is also the capsule's context, which reads
// without comparing names again.
#include "particles/particles.h"

#include "module/args.h"
#include "module/host.h"
#include "module/state.h"
#include "module/surface.h"
#include "module/truncate.h"
#include "particles/render.h"
#include "records/beancounter.h"
#include "values/zelvar.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace qv::part {

namespace {

// Both names are compared by address in is_ours, so a capsule has to be created with these very
// arrays; an equal string stored elsewhere does not pass.
const char TYPE_NAME[] = "quorvel.part_type";
const char PARTICLE_NAME[] = "quorvel.particle";

// Runs when the last reference to the capsule goes. Every particle holds one, so a type outlives
// the handle a script drops for as long as a particle of it exists.
void type_destructor(PyObject *capsule) {
    delete static_cast<ParticleType *>(PyCapsule_GetPointer(capsule, TYPE_NAME));
}

// Deleting the record lowers its counter and releases the type's capsule, which may be the last
// reference and so run type_destructor in turn.
void particle_destructor(PyObject *capsule) {
    delete static_cast<CParticle *>(PyCapsule_GetPointer(capsule, PARTICLE_NAME));
}

// An exact type test, against the type registered in g_cobject_type_pointer when there is one,
// else against the interpreter's own capsule type.
bool is_capsule(PyObject *o) {
    return Py_IS_TYPE(o, g_cobject_type_pointer ? g_cobject_type_pointer : &PyCapsule_Type);
}

bool is_ours(PyObject *o, const char *name, PyCapsule_Destructor destructor) {
    // The type test has to come first: asking a non-capsule for its destructor or name would set a
    // Python error, while this function only answers yes or no.
    return is_capsule(o) && PyCapsule_GetDestructor(o) == destructor &&
           PyCapsule_GetName(o) == name;
}

// A new capsule owning `record`, freed by `destructor` (and by this call if it fails).
template <class Record>
Owned new_capsule(std::unique_ptr<Record> record, const char *name,
                  PyCapsule_Destructor destructor) {
    Owned capsule = Owned::check(PyCapsule_New(record.get(), name, destructor));
    // record_of and particle_of read the record from the context, so a capsule without it would
    // pass is_ours and still yield null.
    check(PyCapsule_SetContext(capsule.get(), record.get()));
    record.release();
    return capsule;
}

// The capsule of a particle type handle: the capsule itself or a ZelVar holding it.
// "Returning NULL!" is written for an object that is neither a ZelVar nor a capsule.
PyObject *type_capsule(PyObject *handle, const char *function, const char *arg = "handle") {
    // No reference is taken for the result. A caller that keeps the capsule past the call takes
    // its own, as particle_init and particles_burst do.
    PyObject *o = handle;
    if (Py_IS_TYPE(handle, &ZelVar_Type)) {
        o = unwrap_zelvar(handle);
        QV_REQUIRE(is_ours(o, TYPE_NAME, type_destructor), PyExc_TypeError,
                   "%s() argument '%s' must be a particle type, not ZelVar holding %.200s",
                   function, arg, type_name(o));
        return o;
    }
    // Written ahead of the TypeError below, which is still raised; a capsule of the wrong kind
    // gets the TypeError alone.
    if (!is_capsule(handle))
        PySys_WriteStdout("Returning NULL!\n");
    // For a foreign capsule the message gives the capsule's name, so a particle passed as a type
    // is reported as "not quorvel.particle" and not by the capsule type's name.
    QV_REQUIRE(is_ours(handle, TYPE_NAME, type_destructor), PyExc_TypeError,
               "%s() argument '%s' must be a particle type, not %.200s", function, arg,
               is_capsule(handle)
                   ? PyCapsule_GetName(handle) ? PyCapsule_GetName(handle) : "unnamed capsule"
                   : type_name(handle));
    return handle;
}

// Checks nothing: the argument must be a capsule that type_capsule has accepted.
ParticleType *record_of(PyObject *capsule) {
    return static_cast<ParticleType *>(PyCapsule_GetContext(capsule));
}

ParticleType &type_of(PyObject *handle, const char *function) {
    return *record_of(type_capsule(handle, function));
}

// Unlike a type handle, a particle is not looked for inside a ZelVar: the argument must be the
// capsule itself. The reference returned is valid while that capsule lives.
CParticle &particle_of(PyObject *o, const char *function) {
    QV_REQUIRE(is_ours(o, PARTICLE_NAME, particle_destructor), PyExc_TypeError,
               "%s() argument 'particle' must be a particle, not %.200s", function,
               is_capsule(o) && PyCapsule_GetName(o) ? PyCapsule_GetName(o) : type_name(o));
    return *static_cast<CParticle *>(PyCapsule_GetContext(o));
}

Owned particle_capsule(std::unique_ptr<CParticle> p) {
    return new_capsule(std::move(p), PARTICLE_NAME, particle_destructor);
}

// The host's pygame Surface type (what shapes are recognised by), or null before
// RegisterInstancesDict or when the host has none.
PyTypeObject *surface_type() {
    try {
        PyObject *t = host(HostFn::pygame_Surface);
        return PyType_Check(t) ? reinterpret_cast<PyTypeObject *>(t) : nullptr;
    } catch (const PyErrorSet &) {
        // The error has to be cleared, since the callers carry on with null and may return a
        // result, which Python does not accept while an error is set.
        PyErr_Clear();
        return nullptr;
    }
}

Owned int_result(int32_t v) {
    return Owned::check(PyLong_FromLong(v));
}

// The particles of a list as the call found them: one reference to each, and its record.
// Stepping goes over this snapshot, so Python code run while drawing (a message written to
// sys.stdout) may change the list without the loop reading a freed item.
struct Snapshot {
    // items and records are filled together and share their indexes; keep grows by one entry per
    // step, so entry k tells whether the particle at index k goes on living.
    std::vector<PyObject *> items;
    std::vector<CParticle *> records;
    std::vector<uint8_t> keep;
    // Also runs when take_snapshot or a draw throws halfway, and then releases just the references
    // taken so far.
    ~Snapshot() {
        for (PyObject *o : items)
            Py_DECREF(o);
    }
};

// TypeError unless `o` is a list of particles, every item checked before any is stepped.
void take_snapshot(PyObject *o, const char *function, Snapshot &snap) {
    QV_REQUIRE(PyList_Check(o), PyExc_TypeError,
               "%s() argument 'particles' must be list, not %.200s", function, type_name(o));
    const Py_ssize_t n = PyList_GET_SIZE(o);
    // Reserved up front so that push_back cannot fail for lack of memory between taking a
    // reference and recording it, which would leak the reference.
    snap.items.reserve(size_t(n));
    snap.records.reserve(size_t(n));
    snap.keep.reserve(size_t(n));
    for (Py_ssize_t i = 0; i < n; ++i) {
        PyObject *item = PyList_GET_ITEM(o, i);
        // One wrong item refuses the whole list, with its index in the message, while every
        // particle is still as it was.
        QV_REQUIRE(is_ours(item, PARTICLE_NAME, particle_destructor), PyExc_TypeError,
                   "%s() argument 'particles' item %zd must be a particle, not %.200s", function, i,
                   type_name(item));
        Py_INCREF(item);
        snap.items.push_back(item);
        // A particle listed twice gets two entries and is stepped twice in one call. With ttl 2
        // its first entry reaches 1 and is kept, its second reaches 0 and is dropped.
        snap.records.push_back(static_cast<CParticle *>(PyCapsule_GetContext(item)));
    }
}

// Removes from `list` the items stepped to death (those still at their index and not kept),
// keeping the order of the rest; returns the number left. The dead ones are moved behind the
// living ones first and then cut off in one slice deletion, which releases them safely even
// if that runs Python code.
Py_ssize_t drop_dead(PyObject *list, const Snapshot &snap) {
    // The size is read again because drawing may have changed the list since the snapshot was
    // taken.
    const Py_ssize_t n = PyList_GET_SIZE(list);
    std::vector<PyObject *> dead;
    Py_ssize_t alive = 0;
    for (Py_ssize_t i = 0; i < n; ++i) {
        PyObject *item = PyList_GET_ITEM(list, i);
        // An item added or moved to another index in the meantime does not match the snapshot and
        // stays, whatever its ttl; it is judged in a later call.
        const bool stepped = size_t(i) < snap.items.size() && snap.items[size_t(i)] == item;
        // For [A, B, C] with B dead, A stays at 0, C moves to 1 and B is put back at 2; the slice
        // from 2 to 3 is then cut off and 2 returned. The writes move pointers without touching
        // reference counts, so every item must be back in exactly one slot before Python code can
        // run.
        if (stepped && !snap.keep[size_t(i)])
            dead.push_back(item);
        else
            PyList_SET_ITEM(list, alive++, item);
    }
    // With no dead items every write above put an item back into its own slot, so the list is
    // already right.
    if (dead.empty())
        return alive;
    for (size_t k = 0; k < dead.size(); ++k)
        PyList_SET_ITEM(list, alive + Py_ssize_t(k), dead[k]);
    // The snapshot still holds a reference to each dead particle, so their destructors run no
    // earlier than the snapshot's own end.
    check(PyList_SetSlice(list, alive, n, nullptr));
    return alive;
}

// Steps every particle of the list in order, drawing the living ones when `draw`, and drops
// the dead ones; the results of stepping (and drawing) each in turn.
Owned step_list(PyObject *args, const Signature &sig, bool draw) {
    // Works in four stages: parse, snapshot, step (and draw), drop. If drawing throws, the last
    // stage is skipped: the particles stepped so far stay stepped and the dead ones stay in the
    // list. The next call takes such a particle from ttl 0 to -1, does not draw it and drops it.
    PyObject *list = nullptr;
    int dx = 0, dy = 0;
    if (draw)
        parse_args(args, sig, list, dx, dy);
    else
        parse_args(args, sig, list);
    Snapshot snap;
    take_snapshot(list, sig.function, snap);
    // Filled only for drawing, so plain stepping needs no display. It is set up before the loop,
    // so a failing screen() leaves every particle unstepped.
    std::optional<DrawContext> ctx;
    if (draw)
        ctx.emplace(screen(), surface_type());
    const size_t n = snap.records.size();
    for (size_t k = 0; k < n; ++k) {
        if (k + 4 < n) // the records lie apart in memory: fetch ahead of the stepping
            __builtin_prefetch(snap.records[k + 4]);
        // Valid even if the list has lost the item by now, because the snapshot holds a reference
        // to the capsule.
        CParticle &p = *snap.records[k];
        const int32_t ttl = step(p);
        // Recorded before drawing, and 0 already counts as dead: a particle born with ttl 30 is
        // drawn at 29 down to 1, that is 29 times, and dropped at its 30th step.
        snap.keep.push_back(ttl > 0);
        if (draw && ttl > 0 && render(p, dx, dy, *ctx))
            ctx.emplace(screen(), surface_type()); // a message ran Python code: look again
    }
    return Owned::check(PyLong_FromSsize_t(drop_dead(list, snap)));
}

} // namespace

// White is read at the time of the call and copied into the three colours, so a later change of
// COLOR_WHITE leaves existing types as they are. The type starts without a shape, with size 1,
// speed 0 and a life of 30 steps.
Owned new_type_handle() {
    return new_capsule(std::make_unique<ParticleType>(uint32_t(COLOR_WHITE)), TYPE_NAME,
                       type_destructor);
}

// ---- particle types -------------------------------------------------------------------

PyObject *part_type_create(PyObject *, PyObject *) {
    return guard([] { return new_type_handle(); });
}

// The limits and the per-step changes are read from the type at each step, so the call also
// affects living particles. incr and wiggle are fractions of the range: with min 1, max 3 and incr
// 0.1 a particle grows by 0.2 a step until it is held at 3.
PyObject *part_type_size(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{"part_type_size", {"handle", "min", "max", "incr", "wiggle"}};
        PyObject *handle = nullptr;
        float min = 0, max = 0, incr = 0, wiggle = 0;
        parse_args(args, sig, handle, min, max, incr, wiggle);
        // The handle is checked after all arguments have been parsed and before the setter runs,
        // so a refused call leaves the type unchanged. The other setters follow the same order.
        set_size(type_of(handle, sig.function), min, max, incr, wiggle);
        return Owned::none();
    });
}

// Takes effect at birth: each new particle draws its speed between min and max, and living ones
// keep the velocity they were born with.
PyObject *part_type_speed(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{"part_type_speed", {"handle", "min", "max", "incr", "wiggle"}};
        PyObject *handle = nullptr;
        float min = 0, max = 0, incr = 0, wiggle = 0;
        parse_args(args, sig, handle, min, max, incr, wiggle);
        set_speed(type_of(handle, sig.function), min, max, incr, wiggle);
        return Owned::none();
    });
}

// In degrees, and used at birth only. With min and max both 90 every new particle moves toward
// falling x.
PyObject *part_type_direction(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{"part_type_direction",
                                   {"handle", "min", "max", "incr", "wiggle"}};
        PyObject *handle = nullptr;
        float min = 0, max = 0, incr = 0, wiggle = 0;
        parse_args(args, sig, handle, min, max, incr, wiggle);
        set_direction(type_of(handle, sig.function), min, max, incr, wiggle);
        return Owned::none();
    });
}

// Steps read these fields from the type, so living particles follow at once. incr is added, the
// angle is brought back into the circle, then it is clamped to the limits. With limits 0 to 360
// and incr 10, 355 becomes 365 and then 5; with limits 0 to 90, 85 becomes 95 and is held at 90.
// Equal limits therefore stop any turning.
PyObject *part_type_orientation(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{"part_type_orientation",
                                   {"handle", "min", "max", "incr", "wiggle", "relative"}};
        PyObject *handle = nullptr;
        float min = 0, max = 0, incr = 0, wiggle = 0, relative = 0;
        parse_args(args, sig, handle, min, max, incr, wiggle, relative);
        set_orientation(type_of(handle, sig.function), min, max, incr, wiggle, relative);
        return Owned::none();
    });
}

PyObject *part_type_life(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{"part_type_life", {"handle", "min", "max"}};
        PyObject *handle = nullptr;
        float min = 0, max = 0;
        parse_args(args, sig, handle, min, max);
        set_life(type_of(handle, sig.function), min, max);
        return Owned::none();
    });
}

// The values are stored but enter neither the velocity nor the position in step, so they do not
// bend a particle's path.
PyObject *part_type_gravity(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{"part_type_gravity", {"handle", "amount", "direction"}};
        PyObject *handle = nullptr;
        float amount = 0, direction = 0;
        parse_args(args, sig, handle, amount, direction);
        ParticleType &t = type_of(handle, sig.function);
        t.grav_amount = amount;
        t.grav_dir = direction;
        return Owned::none();
    });
}

// step does not use the scale factors: its growth and clamping concern the particle's size alone.
PyObject *part_type_scale(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{"part_type_scale", {"handle", "xscale", "yscale"}};
        PyObject *handle = nullptr;
        float xscale = 0, yscale = 0;
        parse_args(args, sig, handle, xscale, yscale);
        ParticleType &t = type_of(handle, sig.function);
        t.size_xscale = xscale;
        t.size_yscale = yscale;
        return Owned::none();
    });
}

// The middle alpha becomes the mean of the two, so 1.0 and 0.0 give 0.5. A particle has no alpha
// of its own, so the values stay with the type and are not fixed at birth as the colours are.
PyObject *part_type_alpha2(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{"part_type_alpha2", {"handle", "start", "end"}};
        PyObject *handle = nullptr;
        float start = 0, end = 0;
        parse_args(args, sig, handle, start, end);
        set_alpha2(type_of(handle, sig.function), start, end);
        return Owned::none();
    });
}

// Takes the middle alpha as given, for a fade that is not even: 1, 1, 0 stays full up to the
// middle value. A later part_type_alpha2 overwrites all three.
PyObject *part_type_alpha3(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{"part_type_alpha3", {"handle", "start", "half", "end"}};
        PyObject *handle = nullptr;
        float start = 0, half = 0, end = 0;
        parse_args(args, sig, handle, start, half, end);
        ParticleType &t = type_of(handle, sig.function);
        t.startalpha = start;
        t.halfalpha = half;
        t.endalpha = end;
        return Owned::none();
    });
}

// Each particle copies the three colours at birth, so a change reaches only particles born later.
// Colours arrive as signed integers and are reinterpreted modulo 2^32, so -1 becomes 0xFFFFFFFF.
PyObject *part_type_color3(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{"part_type_color3", {"handle", "start", "half", "end"}};
        PyObject *handle = nullptr;
        int start = 0, half = 0, end = 0;
        parse_args(args, sig, handle, start, half, end);
        ParticleType &t = type_of(handle, sig.function);
        t.startcolor = uint32_t(start);
        t.halfcolor = uint32_t(half);
        t.endcolor = uint32_t(end);
        return Owned::none();
    });
}

// The mode comes as a float and is truncated toward zero, so 1.9 selects 1 and 0.9 selects 0. The
// number is stored without being checked against the known modes.
PyObject *part_type_blend(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{"part_type_blend", {"handle", "mode"}};
        PyObject *handle = nullptr;
        float mode = 0;
        parse_args(args, sig, handle, mode);
        type_of(handle, sig.function).blend = trunc_int(mode);
        return Owned::none();
    });
}

PyObject *part_type_shape(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{"part_type_shape", {"handle", "surface"}};
        PyObject *handle = nullptr, *surface = nullptr;
        parse_args(args, sig, handle, surface);
        PyTypeObject *surfaces = surface_type();
        // The type has to match exactly, so an instance of a Surface subclass is refused. Without
        // a known Surface type nothing can match, and the message then says what has to be called
        // first.
        if (surfaces == nullptr || !Py_IS_TYPE(surface, surfaces)) {
            PySys_WriteStderr("part_type_shape: A pygame Surface is required.\n");
            raise(PyExc_TypeError, "part_type_shape() argument 'surface' must be %s, not %.200s",
                  surfaces ? surfaces->tp_name : "pygame.Surface (RegisterInstancesDict() first)",
                  type_name(surface));
        }
        ParticleType &t = type_of(handle, sig.function);
        // surface_of is evaluated before set_shape is entered, so if it raises the type keeps its
        // former shape.
        set_shape(t, surface, surface_of(surface, "part_type_shape() argument 'surface'"));
        return Owned::none();
    });
}

// Any object is accepted as the sprite here; its kind is not looked at. stretch only counts
// together with animate: animate 0 with stretch 1 stores 0 for both.
PyObject *part_type_sprite(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{"part_type_sprite",
                                   {"handle", "sprite", "animate", "stretch", "random"}};
        PyObject *handle = nullptr, *sprite = nullptr;
        float animate = 0, stretch = 0, random = 0;
        parse_args(args, sig, handle, sprite, animate, stretch, random);
        ParticleType &t = type_of(handle, sig.function);
        // The null leaves shapesurf at the surface of the last Surface shape, if there was one.
        set_shape(t, sprite, nullptr);
        if (set_sprite_flags(t, animate, stretch, random))
            PySys_WriteStdout("XXX need to select a random subimage.\n");
        return Owned::none();
    });
}

// Frees the prepared images and leaves the settings and the shape alone; images are prepared again
// as later draws ask for them.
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
    // A birth consumes five numbers of the random sequence (direction, speed, size, life, angle),
    // even where a range is 0, so narrowing a range does not shift the draws of later particles.
    return guard([&] {
        static const Signature sig{"CParticle_new", {"handle", "x", "y"}};
        PyObject *handle = nullptr;
        float x = 0, y = 0;
        parse_args(args, sig, handle, x, y);
        // The particle keeps the capsule found here and not the handle, so giving the ZelVar
        // another type later does not change particles already born.
        PyObject *type = type_capsule(handle, sig.function);
        auto p = std::make_unique<CParticle>();
        particle_init(*p, type, record_of(type), x, y);
        return particle_capsule(std::move(p));
    });
}

// Consumes four random numbers instead of five, as the size is given, and draws the angle before
// the life; swapping it for CParticle_new in a seeded run changes everything drawn afterwards. The
// size is not clamped at birth: 5 with a size_max of 3 stays 5 until a step with a nonzero size
// incr or wiggle brings it to 3.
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
    // The caller has to act on the ttl returned: at 0 or below the particle is dead, but it can
    // still be stepped and is not taken out of any list.
    return guard([&] { return int_result(step(particle_of(particle, "CParticle_step"))); });
}

PyObject *CParticle_dec_ttl(PyObject *, PyObject *particle) {
    // Only the life is counted down. Position, angle and size stay as they are and no random
    // number is drawn, so the sequence for other particles is not shifted.
    return guard([&] { return int_result(dec_ttl(particle_of(particle, "CParticle_dec_ttl"))); });
}

// Despite its name this takes a full step, with movement, angle and size, and not the bare
// countdown of CParticle_dec_ttl. The particle is drawn at its new position, and not at all in the
// step in which it dies.
PyObject *CParticle_dec_ttl_and_render(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{"CParticle_dec_ttl_and_render", {"particle", "dx", "dy"}};
        PyObject *particle = nullptr;
        int dx = 0, dy = 0;
        parse_args(args, sig, particle, dx, dy);
        CParticle &p = particle_of(particle, sig.function);
        SDL_Surface *display = screen(); // before the step: a call that fails changes nothing
        const int32_t ttl = step(p);
        if (ttl > 0) {
            DrawContext ctx(display, surface_type());
            // The result can be ignored here, since the context is not used again after this one
            // draw.
            render(p, dx, dy, ctx);
        }
        return int_result(ttl);
    });
}

// Moves the particle's count from its former counter to this one; attaching the same counter again
// lowers and raises it, which leaves the number unchanged. The count is given back when the
// particle's record is deleted.
PyObject *CParticle_attach_beancounter(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{"CParticle_attach_beancounter", {"particle", "counter"}};
        PyObject *particle = nullptr, *counter = nullptr;
        parse_args(args, sig, particle, counter);
        CParticle &p = particle_of(particle, sig.function);
        // The counter is checked before anything is changed, so a wrong one leaves the particle
        // with the counter it had.
        attach_beancounter(
            p, beancounter_of(counter, "CParticle_attach_beancounter() argument 'counter'"));
        return Owned::none();
    });
}

// ---- whole systems --------------------------------------------------------------------

PyObject *particles_step_and_render(PyObject *, PyObject *args) {
    // Returns how many particles are left in the list, so 0 tells the caller that the effect is
    // over.
    return guard([&] {
        static const Signature sig{"particles_step_and_render", {"particles", "dx", "dy"}};
        return step_list(args, sig, true);
    });
}

// The same stepping without drawing: random numbers are used up in the same order, so a seeded run
// in which drawing leaves the list alone stays in step whether it is drawn or not.
PyObject *particles_step(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{"particles_step", {"particles"}};
        return step_list(args, sig, false);
    });
}

// More particles than this in one burst is a runaway count, not an effect: refused before
// memory runs out.
constexpr int MAX_BURST = 1 << 24;

PyObject *particles_burst(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{
            "particles_burst", {"handle", "x", "y", "n", "particles", "counter"}, 5};
        PyObject *handle = nullptr, *list = nullptr, *counter = Py_None;
        float x = 0, y = 0;
        int n = 0;
        parse_args(args, sig, handle, x, y, n, list, counter);
        // Held through the loop, because pt points into this capsule and the handle may be a
        // ZelVar that comes to hold something else.
        Owned type = Owned::ref(type_capsule(handle, sig.function));
        QV_REQUIRE(PyList_Check(list), PyExc_TypeError,
                   "particles_burst() argument 'particles' must be list, not %.200s",
                   type_name(list));
        // The last checks come before the first birth, so a refused call adds no particle and
        // draws no random number. A count of 0 is valid and adds nothing.
        QV_REQUIRE(n >= 0 && n <= MAX_BURST, PyExc_ValueError,
                   "particles_burst() argument 'n' must be 0 to %d, not %d", MAX_BURST, n);
        Beancounter *bc = counter == Py_None
                              ? nullptr
                              : beancounter_of(counter, "particles_burst() argument 'counter'");
        Owned hold_list = Owned::ref(list), hold_counter = Owned::ref(counter);
        ParticleType *pt = record_of(type.get());
        // Particles are appended one at a time, so a failure leaves those already added in the
        // list. Each takes five random numbers, the same as n calls of CParticle_new in a row.
        for (int i = 0; i < n; ++i) {
            auto p = std::make_unique<CParticle>();
            particle_init(*p, type.get(), pt, x, y);
            if (bc != nullptr)
                attach_beancounter(*p, bc);
            // Attaching comes before wrapping, so if the append fails the capsule's destructor
            // also gives the count back. After a successful append the list holds its own
            // reference, and this one ends with the iteration.
            Owned capsule = particle_capsule(std::move(p));
            check(PyList_Append(list, capsule.get()));
        }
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
        // Only the low 32 bits of the seed count, so 1 and 2^32 + 1 start the same sequence. The
        // state is shared by the whole process, and any other use of drand48 between births shifts
        // what they draw.
        srand48(seed);
        return Owned::none();
    });
}

// A snapshot for inspection: changing the dict does not change the type. Floats are widened from
// single precision, so a size_min set as 0.1 reads back as about 0.100000001.
PyObject *part_type_fields_fn(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{"part_type_fields", {"handle"}};
        PyObject *handle = nullptr;
        parse_args(args, sig, handle);
        const ParticleType &t = type_of(handle, sig.function);
        // The format and the arguments have to be changed together, since the compiler does not
        // match the pairs. The colours are cast to unsigned long because k reads an argument of
        // that width.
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

// The "type" entry is the type's capsule itself, so it can be passed on as a handle, for instance
// to part_type_fields, and it keeps the type alive for as long as the dict does. The ttl is
// reported as it stands and may be 0 or negative.
PyObject *particle_fields_fn(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{"particle_fields", {"particle"}};
        PyObject *particle = nullptr;
        parse_args(args, sig, particle);
        const CParticle &p = particle_of(particle, sig.function);
        // A null pointer cannot be passed for an O item in the format, so a particle without a
        // counter shows None.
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
PyObject *part_type_cache_fn(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{"part_type_cache", {"handle"}};
        PyObject *handle = nullptr;
        parse_args(args, sig, handle);
        // Held to the end, so the cache being walked cannot go away with its type.
        Owned capsule = Owned::ref(type_capsule(handle, sig.function));
        // Copied out first: wrapping a surface allocates Python objects, and the collector may
        // run code that clears this cache.
        std::vector<std::pair<CacheKey, SurfacePtr>> entries;
        for (const auto &[key, surface] : record_of(capsule.get())->cache) {
            SurfacePtr copy(SDL_DuplicateSurface(surface.get()));
            // Throwing here also frees the copies made so far, as entries owns them.
            if (!copy)
                raise_sdl_error("cannot copy a cached image");
            entries.emplace_back(key, std::move(copy));
        }
        Owned result = Owned::check(PyDict_New());
        for (auto &[k, surface] : entries) {
            // A length of 4 marks a key without an angle. The angle is left out of the tuple
            // instead of being shown as 0, which keeps it distinct from a key whose angle really
            // is 0.
            Owned key = Owned::check(
                k.length == 4 ? Py_BuildValue("(iikk)", k.w, k.h, (unsigned long)k.colour,
                                              (unsigned long)k.alpha)
                              : Py_BuildValue("(iikki)", k.w, k.h, (unsigned long)k.colour,
                                              (unsigned long)k.alpha, k.angle));
            // A Surface shape has frame -1 and gets no extra element. For a sprite, (32, 32, c,
            // 255, 90) with frame 3 becomes (32, 32, c, 255, 90, 3). A tuple of five thus ends in
            // an angle for a Surface shape and in a frame number for a sprite.
            if (k.frame >= 0) {
                Owned frame = Owned::check(Py_BuildValue("(i)", k.frame));
                key = Owned::check(PySequence_Concat(key.get(), frame.get()));
            }
            // The copy passes to the new Python surface, so a script may draw on it without
            // altering what particles are drawn from.
            Owned value = surface_new(std::move(surface));
            // The dict takes its own references to key and value. Its order follows the hash map
            // and says nothing about when an image was prepared.
            check(PyDict_SetItem(result.get(), key.get(), value.get()));
        }
        return result;
    });
}

} // namespace qv::part
