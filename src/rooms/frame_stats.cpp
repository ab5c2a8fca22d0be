// The frame statistics: one record of the last frame, kept until the next outermost frame
// begins. Its references (sprites, code objects, the slowest instance) keep those objects
// alive until then.
#include "rooms/frame_stats.h"

#include "module/args.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qv::rooms::stats {

namespace {

struct Total {
    Owned key;
    long count = 0;
    uint64_t ticks = 0;
};

// Totals by key, in the order the keys were first met. A small table by address in front of
// the map finds the keys of a frame (a few sprites and code objects, met over and over) at
// the cost of one comparison.
struct Totals {
    std::unordered_map<PyObject *, size_t> index;
    std::vector<Total> items;
    static constexpr size_t kRecent = 64;
    std::array<std::pair<PyObject *, size_t>, kRecent> recent{};

    // A copy holding references of its own.
    Totals copy() const {
        Totals c;
        c.index = index;
        for (const Total &t : items)
            c.items.push_back(Total{Owned::ref(t.key.get()), t.count, t.ticks});
        return c;
    }

    void add(PyObject *key, uint64_t spent) {
        auto &seen = recent[(reinterpret_cast<uintptr_t>(key) >> 4) % kRecent];
        if (seen.first != key) {
            auto [at, fresh] = index.try_emplace(key, items.size());
            if (fresh)
                items.push_back(Total{Owned::ref(key)});
            seen = {key, at->second};
        }
        Total &t = items[seen.second];
        ++t.count;
        t.ticks += spent;
    }
};

struct View {
    int view;
    uint64_t backgrounds = 0, instances = 0, particles = 0;
};

struct Stats {
    bool on = false, have = false;
    int depth = 0; // frames being drawn, one inside another
    std::chrono::steady_clock::time_point start;
    uint64_t start_ticks = 0;
    double frame = 0, seconds_per_tick = 0;
    std::vector<View> views;
    Totals sprites, code;
    Owned slowest; // the instance whose draw code took longest
    uint64_t slowest_ticks = 0;

    // The old keys and instance are released last, once the statistics are consistent:
    // releasing them can run Python code, which may draw a frame.
    void clear() {
        Totals old_sprites = std::exchange(sprites, Totals());
        Totals old_code = std::exchange(code, Totals());
        Owned old_slowest = std::move(slowest);
        have = false;
        frame = seconds_per_tick = 0;
        views.clear();
        slowest_ticks = 0;
    }

    // The recorded frame, with references of its own: making the result allocates, and a
    // finaliser the collector runs then may draw a frame, which clears these statistics.
    Stats snapshot() const {
        Stats c;
        c.frame = frame;
        c.seconds_per_tick = seconds_per_tick;
        c.views = views;
        c.sprites = sprites.copy();
        c.code = code.copy();
        c.slowest = Owned::ref(slowest.get());
        c.slowest_ticks = slowest_ticks;
        return c;
    }

    double seconds(uint64_t t) const { return double(t) * seconds_per_tick; }
};

// Never freed: its references must not be released after the interpreter has gone.
Stats &the() {
    static Stats *s = new Stats;
    return *s;
}

} // namespace

bool recording() {
    const Stats &s = the();
    return s.on && s.depth == 1;
}

void begin_frame() {
    Stats &s = the();
    if (!s.on || s.depth++ > 0)
        return;
    s.clear();
    s.start = std::chrono::steady_clock::now();
    s.start_ticks = ticks();
}

void end_frame() {
    Stats &s = the();
    if (!s.on || s.depth == 0 || --s.depth > 0)
        return;
    const uint64_t spent = ticks() - s.start_ticks;
    s.frame = std::chrono::duration<double>(std::chrono::steady_clock::now() - s.start).count();
    s.seconds_per_tick = spent > 0 ? s.frame / double(spent) : 0;
    s.have = true;
}

void begin_view(int v) {
    the().views.push_back(View{v});
}

void add_backgrounds(uint64_t spent) {
    if (!the().views.empty())
        the().views.back().backgrounds += spent;
}

void add_object(Drawn how, PyObject *key, PyObject *o, uint64_t s) {
    Stats &st = the();
    if (st.views.empty())
        return;
    View &view = st.views.back();
    if (how == Drawn::particles) {
        view.particles += s;
        return;
    }
    view.instances += s;
    if (how == Drawn::sprite && key != nullptr)
        st.sprites.add(key, s);
    if (how != Drawn::code || key == nullptr)
        return;
    st.code.add(key, s);
    if (!st.slowest || s > st.slowest_ticks) {
        st.slowest_ticks = s;
        st.slowest = Owned::ref(o);
    }
}

} // namespace qv::rooms::stats

namespace {

using namespace qv;

// [(key, count, seconds)], the costliest first.
Owned totals_list(const rooms::stats::Stats &s, const rooms::stats::Totals &totals) {
    std::vector<const rooms::stats::Total *> order;
    for (const auto &t : totals.items)
        order.push_back(&t);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto *a, const auto *b) { return a->ticks > b->ticks; });
    Owned list = Owned::check(PyList_New(0));
    for (const auto *t : order) {
        Owned item =
            Owned::check(Py_BuildValue("(Old)", t->key.get(), t->count, s.seconds(t->ticks)));
        check(PyList_Append(list.get(), item.get()));
    }
    return list;
}

Owned stats_dict(const rooms::stats::Stats &s) {
    Owned views = Owned::check(PyList_New(0));
    for (const auto &v : s.views) {
        Owned item = Owned::check(Py_BuildValue(
            "{s:i,s:d,s:d,s:d}", "view", v.view, "backgrounds", s.seconds(v.backgrounds),
            "instances", s.seconds(v.instances), "particles", s.seconds(v.particles)));
        check(PyList_Append(views.get(), item.get()));
    }
    Owned slowest =
        s.slowest ? Owned::check(Py_BuildValue("(Od)", s.slowest.get(), s.seconds(s.slowest_ticks)))
                  : Owned::none();
    Owned sprites = totals_list(s, s.sprites), code = totals_list(s, s.code);
    return Owned::check(Py_BuildValue("{s:d,s:O,s:O,s:O,s:O}", "frame", s.frame, "views",
                                      views.get(), "sprites", sprites.get(), "draw_code",
                                      code.get(), "slowest", slowest.get()));
}

} // namespace

PyObject *set_frame_stats_fn(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{"set_frame_stats", {"on"}};
        PyObject *on = nullptr;
        parse_args(args, sig, on);
        const int wanted = check(PyObject_IsTrue(on));
        rooms::stats::Stats &s = rooms::stats::the();
        if (bool(wanted) != s.on) {
            s.clear();
            s.depth = 0;
            s.on = wanted;
        }
        return Owned::none();
    });
}

PyObject *frame_stats_fn(PyObject *, PyObject *) {
    return guard([&] {
        const rooms::stats::Stats &s = rooms::stats::the();
        return s.on && s.have ? stats_dict(s.snapshot()) : Owned::none();
    });
}
