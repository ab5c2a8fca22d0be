// Whole particle systems: a list of particles stepped (and drawn) in one call, dead ones
// removed in place, and bursts of new particles appended.
#include "particles/particles.h"

#include "module/args.h"
#include "module/state.h"
#include "particles/handles.h"
#include "particles/render.h"
#include "particles/target.h"
#include "records/beancounter.h"

#include <memory>
#include <optional>
#include <vector>

namespace qv::part {

namespace {

// The particles of a list as the call found them: one reference to each, and its record.
// Stepping goes over this snapshot, so Python code run while drawing (a message written to
// sys.stdout) may change the list without the loop reading a freed item.
struct Snapshot {
    std::vector<Owned> items;
    std::vector<CParticle *> records;
    std::vector<uint8_t> keep;
};

// TypeError unless `o` is a list of particles, every item checked before any is stepped.
void take_snapshot(PyObject *o, const char *function, Snapshot &snap) {
    QV_REQUIRE(PyList_Check(o), PyExc_TypeError,
               "%s() argument 'particles' must be list, not %.200s", function, type_name(o));
    const Py_ssize_t n = PyList_GET_SIZE(o);
    snap.items.reserve(size_t(n));
    snap.records.reserve(size_t(n));
    snap.keep.reserve(size_t(n));
    for (Py_ssize_t i = 0; i < n; ++i) {
        PyObject *item = PyList_GET_ITEM(o, i);
        QV_REQUIRE(is_particle(item), PyExc_TypeError,
                   "%s() argument 'particles' item %zd must be a particle, not %.200s", function, i,
                   type_name(item));
        snap.items.push_back(Owned::ref(item));
        snap.records.push_back(particle_record(item));
    }
}

// Removes from `list` the items stepped to death (those still at their index and not kept),
// keeping the order of the rest; returns the number left. The dead ones are moved behind the
// living ones first and then cut off in one slice deletion, which releases them safely even
// if that runs Python code.
Py_ssize_t drop_dead(PyObject *list, const Snapshot &snap) {
    const Py_ssize_t n = PyList_GET_SIZE(list);
    std::vector<PyObject *> dead;
    Py_ssize_t alive = 0;
    for (Py_ssize_t i = 0; i < n; ++i) {
        PyObject *item = PyList_GET_ITEM(list, i);
        const bool stepped = size_t(i) < snap.items.size() && snap.items[size_t(i)].get() == item;
        if (stepped && !snap.keep[size_t(i)])
            dead.push_back(item);
        else
            PyList_SET_ITEM(list, alive++, item);
    }
    if (dead.empty())
        return alive;
    for (size_t k = 0; k < dead.size(); ++k)
        PyList_SET_ITEM(list, alive + Py_ssize_t(k), dead[k]);
    check(PyList_SetSlice(list, alive, n, nullptr));
    return alive;
}

// Steps every particle of the list in order, drawing the living ones when `draw`, and drops
// the dead ones; the results of stepping (and drawing) each in turn.
Owned step_list(PyObject *args, const Signature &sig, bool draw) {
    // Gather: the arguments and the particles, each checked before any is stepped.
    PyObject *list = nullptr;
    int dx = 0, dy = 0;
    if (draw)
        parse_args(args, sig, list, dx, dy);
    else
        parse_args(args, sig, list);
    Snapshot snap;
    take_snapshot(list, sig.function, snap);
    // Pin: the display, and in the context over it each type's shape as it is met.
    std::optional<ParticleTarget> target;
    if (draw)
        target.emplace(sig.function);
    // Pixels: stepping and drawing run no Python code but the messages render() reports,
    // after which everything is pinned again.
    const size_t n = snap.records.size();
    for (size_t k = 0; k < n; ++k) {
        if (k + 4 < n) // the records lie apart in memory: fetch ahead of the stepping
            __builtin_prefetch(snap.records[k + 4]);
        CParticle &p = *snap.records[k];
        const int32_t ttl = step(p);
        snap.keep.push_back(ttl > 0);
        if (draw && ttl > 0 && render(p, dx, dy, target->context())) {
            target.reset(); // a message ran Python code: pinned again
            target.emplace(sig.function);
        }
    }
    target.reset(); // dropping the dead may run Python code
    return Owned::check(PyLong_FromSsize_t(drop_dead(list, snap)));
}

} // namespace

PyObject *particles_step_and_render(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{"particles_step_and_render", {"particles", "dx", "dy"}};
        return step_list(args, sig, true);
    });
}

PyObject *particles_step(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{"particles_step", {"particles"}};
        return step_list(args, sig, false);
    });
}

// More particles than this in one burst is a runaway count, not an effect: refused before
// memory runs out.
constexpr int kMaxBurst = 1 << 24;

PyObject *particles_burst(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{
            "particles_burst", {"handle", "x", "y", "n", "particles", "counter"}, 5};
        PyObject *handle = nullptr, *list = nullptr, *counter = Py_None;
        float x = 0, y = 0;
        int n = 0;
        parse_args(args, sig, handle, x, y, n, list, counter);
        Owned type = Owned::ref(type_capsule(handle, sig.function));
        QV_REQUIRE(PyList_Check(list), PyExc_TypeError,
                   "particles_burst() argument 'particles' must be list, not %.200s",
                   type_name(list));
        QV_REQUIRE(n >= 0 && n <= kMaxBurst, PyExc_ValueError,
                   "particles_burst() argument 'n' must be 0 to %d, not %d", kMaxBurst, n);
        Beancounter *bc = counter == Py_None
                              ? nullptr
                              : beancounter_of(counter, "particles_burst() argument 'counter'");
        Owned hold_list = Owned::ref(list), hold_counter = Owned::ref(counter);
        ParticleType *pt = record_of(type.get());
        for (int i = 0; i < n; ++i) {
            auto p = std::make_unique<CParticle>();
            particle_init(*p, type.get(), pt, x, y);
            if (bc != nullptr)
                attach_beancounter(*p, bc);
            Owned capsule = particle_capsule(std::move(p));
            check(PyList_Append(list, capsule.get()));
        }
        return Owned::none();
    });
}

} // namespace qv::part
