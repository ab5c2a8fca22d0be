// Room_DrawView: one view of a room. The view follows its object, the view scale is set, the
// host draws the backgrounds (through a port-sized surface when the view is scaled or moved),
// and every object of the frame's drawing list is drawn in order: particle systems once per
// frame (in view 0), instances by their compiled draw code or by default sprite drawing, the
// handler resolved on first draw and kept in the instance's py_Draw.
//
// Errors are held in the frame as they happen and drawing goes on; each checkpoint writes its
// line while one is held.
#include "module/args.h"
#include "module/call.h"
#include "module/diagnostic.h"
#include "module/host.h"
#include "module/state.h"
#include "module/surface.h"
#include "module/names.h"
#include "module/truncate.h"
#include "records/roomfields.h"
#include "pixels/place_py.h"
#include "rooms/objects.h"
#include "rooms/frame_stats.h"
#include "rooms/instance.h"
#include "rooms/instance_errors.h"
#include "rooms/rooms.h"
#include "transforms/spritedraw.h"

#include <array>
#include <cmath>
#include <cstring>
#include <optional>

namespace qv::rooms {

namespace {

PyObject *py_int_one() {
    static PyObject *one = PyLong_FromLong(1); // a small int, never freed
    return one;
}

// o.py_Draw = value; the message is written when that fails.
bool set_py_draw(Frame &frame, PyObject *o, PyObject *value, const char *message) {
    if (frame.attempt([&] { set_attr(o, names().py_Draw, value); }))
        return true;
    diagnostic("%s", message);
    return false;
}

// Runs draw code with `o` as zelapi.self. False when the code raised (its error held).
bool run_draw_code(Frame &frame, PyObject *o, PyObject *code) {
    if (!frame.attempt([&] {
            QV_REQUIRE(PyCode_Check(code), PyExc_TypeError,
                       "draw code of %.200s must be a code object, not %.200s", type_name(o),
                       type_name(code));
            PushSelf(o);
        }))
        return false;
    bool ok = frame.attempt([&] {
        Owned ns = host_module(HostModule::zelapi_namespace); // held: the code may rebind the host
        Owned::check(PyEval_EvalCode(code, ns.get(), ns.get()));
    });
    if (!frame.attempt([] { PopSelf(); }))
        ok = false;
    return ok;
}

} // namespace

bool init_instance_drawfunc(Frame &frame, PyObject *o, bool &by_default) {
    const Names &n = names();
    by_default = false;
    Owned data;
    if (!frame.attempt([&] { data = attr(attr(o, n.object_index).get(), n.py_objectdata); }))
        return false;
    Owned events;
    if (!frame.attempt([&] { events = attr(data.get(), n.events); })) {
        // No draw event at all: default drawing.
        by_default =
            set_py_draw(frame, o, py_int_one(), "Error setting attribute string to number.\n");
        return by_default;
    }
    Py_ssize_t count = 0;
    if (!frame.attempt([&] { count = check(PyObject_Size(events.get())); }))
        return false;
    if (count < 9) {
        diagnostic("Events too small!\n");
        frame.fail("the object's events list has fewer than 9 items");
        by_default =
            set_py_draw(frame, o, py_int_one(), "Error setting attribute string to number.\n");
        return false;
    }
    Owned actions;
    Py_ssize_t nactions = 0;
    if (!frame.attempt([&] {
            actions = Owned::check(PySequence_GetItem(events.get(), 8));
            nactions = check(PyObject_Size(actions.get()));
        }))
        return false;
    if (nactions == 0) {
        by_default =
            set_py_draw(frame, o, py_int_one(), "Error setting attribute string to number.\n");
        return by_default;
    }
    Owned code;
    if (!frame.attempt([&] {
            Owned first = Owned::check(PySequence_GetItem(actions.get(), 0));
            code = attr(first.get(), n.python);
        }))
        return false;
    bool ok = set_py_draw(frame, o, code.get(), "Error setting attribute string to code.\n");
    if (!run_draw_code(frame, o, code.get())) {
        diagnostic("Code eval failed\n");
        ok = false;
    }
    return ok;
}

namespace {

// Moves view v after the first instance of object definition `view_object`[v], keeping the
// borders and the room's bounds. Returns the view's edges, moved or not.
void follow(Frame &frame, PyObject *room, int v, double &xview, double &yview) {
    const Names &n = names();
    const double object = view_value(room, n.view_object, v);
    if (std::isnan(object) || std::trunc(object) < 0)
        return;
    const Py_ssize_t f = Py_ssize_t(std::fmin(std::trunc(object), double(PY_SSIZE_T_MAX)));
    Owned inst;
    if (!frame.attempt([&] {
            Owned objects =
                attr(attr(host_module(HostModule::zel6).get(), n.game).get(), n.objects);
            Owned definition = Owned::check(PySequence_GetItem(objects.get(), f));
            inst = GetFirstInstance(definition.get());
        }))
        return;
    if (!inst)
        return;
    auto as_double = [](Owned value) {
        const double d = PyFloat_AsDouble(value.get());
        if (d == -1.0 && PyErr_Occurred())
            throw_error();
        return d;
    };
    double nx = as_double(attr(inst.get(), n.x)) - view_value(room, n.view_hborder, v);
    double ny = as_double(attr(inst.get(), n.y)) - view_value(room, n.view_vborder, v);
    const double wview = view_value(room, n.view_wview, v);
    const double hview = view_value(room, n.view_hview, v);
    const double width = as_double(attr(room, n.room_width));
    const double height = as_double(attr(room, n.room_height));
    if (nx < 0)
        nx = 0;
    else if (nx + wview > width)
        nx = width - wview;
    if (ny < 0)
        ny = 0;
    else if (ny + hview > height)
        ny = height - hview;
    set_view_value(room, n.view_xview, v, nx);
    set_view_value(room, n.view_yview, v, ny);
    xview = nx;
    yview = ny;
}

// A view slot's port surface, kept from frame to frame so that a steady frame makes none.
// It is handed out again only while it is what a fresh one would be: held by nothing else
// (no reference, no weak reference), unlocked, of the asked size in the format the display
// has now, with the state it was made with (no clip, colour key, modulation or RLE), its
// pixels cleared to zero as SDL_CreateRGBSurface clears them. Anything else makes a new one;
// a new display frees the old one when the slot is next drawn.
struct KeptPort {
    Owned surface;
    const PyObject *display = nullptr; // compared, never followed
};

std::array<KeptPort, 8> &kept_ports() {
    static auto *const ports = new std::array<KeptPort, 8>; // the process's, like state()
    return *ports;
}

// A port has 4-byte pixels with the display's channel masks.
bool port_format(const SDL_PixelFormat *port, const SDL_PixelFormat *display) {
    return port->BytesPerPixel == 4 && port->Rmask == display->Rmask &&
           port->Gmask == display->Gmask && port->Bmask == display->Bmask &&
           port->Amask == display->Amask;
}

// The blend mode a port is made with: with an alpha channel the port's alpha counts in the
// blit onto the target; without one the blit is a plain copy, which SDL's copy blitter does
// far faster.
SDL_BlendMode port_blend(const SDL_PixelFormat *display) {
    return display->Amask != 0 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE;
}

bool unshared(PyObject *o) {
    const Py_ssize_t off = Py_TYPE(o)->tp_weaklistoffset;
    return Py_REFCNT(o) == 1 && (off <= 0 || *reinterpret_cast<PyObject **>(
                                                 reinterpret_cast<char *>(o) + off) == nullptr);
}

bool as_made(PyObject *port, const SDL_Surface *display, int w, int h) {
    const SDL_Surface *s = live_surface(port);
    if (s == nullptr || s->w != w || s->h != h || s->locked != 0 || (s->flags & SDL_RLEACCEL) ||
        !port_format(s->format, display->format))
        return false;
    SDL_Surface *m = const_cast<SDL_Surface *>(s);
    SDL_BlendMode blend;
    Uint8 alpha = 0, r = 0, g = 0, b = 0;
    return s->clip_rect.x == 0 && s->clip_rect.y == 0 && s->clip_rect.w == w &&
           s->clip_rect.h == h && !SDL_HasColorKey(m) && SDL_GetSurfaceBlendMode(m, &blend) == 0 &&
           blend == port_blend(display->format) && SDL_GetSurfaceAlphaMod(m, &alpha) == 0 &&
           alpha == 255 && SDL_GetSurfaceColorMod(m, &r, &g, &b) == 0 && r == 255 && g == 255 &&
           b == 255;
}

// View `v`'s port surface of w x h in the display's format, cleared: the kept one when it is
// as made, else a new one (kept for the next frame).
Owned port_surface(int v, int w, int h) {
    const SDL_Surface *display = screen("Room_Draw");
    KeptPort &kept = kept_ports()[size_t(v)];
    PyObject *const shown = state().g_screen_pyobj.get();
    if (kept.surface && kept.display == shown && unshared(kept.surface.get()) &&
        as_made(kept.surface.get(), display, w, h)) {
        SDL_Surface *s = live_surface(kept.surface.get());
        if (s->pixels != nullptr)
            std::memset(s->pixels, 0, size_t(s->pitch) * size_t(h));
        return Owned::ref(kept.surface.get());
    }
    // Released first: a finaliser it runs may replace the display, which is read after it.
    {
        Owned old = std::move(kept.surface);
    }
    const SDL_PixelFormat *f = screen("Room_Draw")->format;
    SurfacePtr s(SDL_CreateRGBSurface(0, w, h, 32, f->Rmask, f->Gmask, f->Bmask, f->Amask));
    if (s)
        SDL_SetSurfaceBlendMode(s.get(), port_blend(f));
    Owned made = surface_new(std::move(s));
    kept.surface = Owned::ref(made.get());
    kept.display = state().g_screen_pyobj.get();
    return made;
}

// The view's backgrounds through the host: straight onto the target when the view shows the
// target unscaled at (0, 0), else onto a port-sized surface blitted at the port.
void draw_backgrounds(Frame &frame, PyObject *room, PyObject *surface_py, int v, double xview,
                      double yview) {
    // The per-view values first: a per-view list's __getitem__ may re-create the target.
    const Names &n = names();
    const double xport = view_value(room, n.view_xport, v);
    const double yport = view_value(room, n.view_yport, v);
    const double wview = view_value(room, n.view_wview, v);
    const double hview = view_value(room, n.view_hview, v);
    const double wport = view_value(room, n.view_wport, v);
    const double hport = view_value(room, n.view_hport, v);
    const SDL_Surface *target = surface_of(surface_py, kTargetName);
    const bool unscaled =
        xport == 0 && yport == 0 && double(target->w) == wview && double(target->h) == hview;
    Owned port; // the port surface's pygame wrapper, when one is used
    frame.attempt([&] {
        set_view_scale(unscaled ? 1.0 : wport / wview, unscaled ? 1.0 : hport / hview, unscaled);
    });
    frame.checkpoint("An error has occurred 638\n");
    if (!unscaled) {
        frame.attempt([&] {
            const int64_t w = trunc_i64(wport), h = trunc_i64(hport);
            QV_REQUIRE(w >= 0 && h >= 0 && w <= 65535 && h <= 65535, PyExc_ValueError,
                       "view %d port size %lld x %lld is out of range", v, (long long)w,
                       (long long)h);
            port = port_surface(v, int(w), int(h));
        });
    }
    PyObject *drawing = port ? port.get() : surface_py;
    if (unscaled || port) {
        frame.attempt([&] {
            Owned fn = host(HostFn::Room_DrawBackgrounds);
            if (is_own_room_drawbackgrounds(fn.get())) {
                draw_room_backgrounds(room, drawing, xview, yview);
                return;
            }
            Owned x = Owned::check(PyFloat_FromDouble(xview));
            Owned y = Owned::check(PyFloat_FromDouble(yview));
            invoke_4(fn.get(), room, drawing, x.get(), y.get());
        });
    }
    if (port) {
        // The host's drawing ran Python code: both surfaces are pinned after it.
        frame.attempt([&] {
            const Pinned from = pin(port.get(), "view port surface", PinFor::sdl);
            const Pinned to = pin(surface_py, kTargetName, PinFor::sdl);
            px::place_image(from, to, trunc_i64(xport), trunc_i64(yport), px::BlitAs::sdl);
        });
    }
}

// A host binding, held for the view: draw code may rebind the host (RegisterInstancesDict)
// and so release the old binding while the view still uses it. Null when it is not bound.
Owned held_binding(HostFn which) {
    try {
        return host(which);
    } catch (const PyErrorSet &) {
        PyErr_Clear(); // reported where it is needed
        return Owned();
    }
}

// A particle system draws itself with the view's offsets, when it draws automatically.
bool draw_particle_system(Frame &frame, PyObject *o, Owned &offsets, double xview, double yview) {
    const Names &n = names();
    Owned automatic;
    if (!frame.attempt([&] { automatic = attr(o, n.py_automatic_draw); }))
        return true; // missing: not a failure of the drawing, but the error stands
    bool on = false;
    if (!frame.attempt([&] { on = check(PyObject_IsTrue(automatic.get())) != 0; }))
        return false;
    if (!on)
        return true;
    return frame.attempt([&] {
        if (!offsets) {
            Owned ox = Owned::check(PyLong_FromDouble(std::trunc(-xview)));
            Owned oy = Owned::check(PyLong_FromDouble(std::trunc(-yview)));
            offsets = Owned::check(PyTuple_Pack(2, ox.get(), oy.get()));
        }
        Owned draw = attr(o, n.py_RealDraw);
        Owned::check(PyObject_Call(draw.get(), offsets.get(), nullptr));
    });
}

// The borrowed dictionary of a class, as its attribute lookup sees it.
Owned class_dict(PyTypeObject *type) {
#if PY_VERSION_HEX >= 0x030C0000
    return Owned::steal(PyType_GetDict(type));
#else
    return Owned::ref(type->tp_dict);
#endif
}

// True when some class of the type's method resolution order defines `name` as a data
// descriptor, which getattr takes before the instance's dictionary.
bool has_data_descriptor(PyTypeObject *type, PyObject *name) {
    PyObject *mro = type->tp_mro;
    if (mro == nullptr || !PyTuple_Check(mro))
        return true;
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(mro); ++i) {
        Owned dict = class_dict(reinterpret_cast<PyTypeObject *>(PyTuple_GET_ITEM(mro, i)));
        PyObject *found = dict ? PyDict_GetItemWithError(dict.get(), name) : nullptr;
        if (found == nullptr && PyErr_Occurred())
            throw_error();
        if (found != nullptr)
            return Py_TYPE(found)->tp_descr_set != nullptr;
    }
    return false;
}

// The names default drawing reads from an instance: its handler, then the nine arguments of
// draw_sprite_ext in order.
constexpr int kDrawNames = 10;
std::array<PyObject *, kDrawNames> draw_names() {
    const Names &n = names();
    return {n.py_Draw,      n.sprite_index, n.image_index, n.x,           n.y,
            n.image_xscale, n.image_yscale, n.image_angle, n.image_blend, n.image_alpha};
}

// Reads of the instances' attributes straight from their dictionaries, where that gives what
// getattr gives: the type looks attributes up generically, keeps a dictionary, and no class of
// its method resolution order defines a data descriptor under any of the names read. The
// answer for the last type asked is kept while the type's version tag stands: a change to the
// type or to one of its bases gives it a new tag.
class InstanceReads {
  public:
    // The instance's dictionary when reading it is equivalent, else null.
    Owned dict_of(PyObject *o) {
        if (!plain(Py_TYPE(o)))
            return Owned();
        return Owned::check(PyObject_GenericGetDict(o, nullptr));
    }

  private:
    bool plain(PyTypeObject *type) {
        if (type == type_ && version_ != 0 && type->tp_version_tag == version_)
            return plain_;
        bool plain = type->tp_getattro == PyObject_GenericGetAttr &&
                     (type->tp_dictoffset != 0 || PyType_HasFeature(type, Py_TPFLAGS_MANAGED_DICT));
        for (PyObject *name : draw_names())
            plain = plain && !has_data_descriptor(type, name);
        type_ = type;
        version_ = type->tp_version_tag;
        plain_ = plain;
        return plain;
    }

    PyTypeObject *type_ = nullptr; // compared, never followed
    unsigned int version_ = 0;
    bool plain_ = false;
};

// What a view's instances are drawn with: the bound sprite drawing (quorvel's own, called
// directly, or the host's), the view's cache keys and its instance reads.
struct Drawing {
    PyObject *draw_fn = nullptr;
    bool own = false;
    CacheKeys *keys = nullptr;
    InstanceReads reads;
    // The view's mapping and the display's size, kept over a run of instances left undrawn
    // without running Python code (which could move the view, change the room or replace
    // the display); read again after anything else.
    std::optional<ViewMap> view;
    int display_w = 0, display_h = 0;
    bool keep_view = false;
};

// True when the instance is drawn by default and its record shows it wholly off the display:
// left undrawn with nothing run, read or referenced beyond the instance and its sprite. The
// view's mapping is read, once per run of such instances, when it is not known; an error
// there leaves the decision to the full drawing, which meets it again.
bool leaves_undrawn(ZelInstance *inst, Drawing &with) {
    if (!with.own || argument_check() != nullptr || inst->fields[kPyDraw] != py_int_one() ||
        !record_current(inst) || !record_simple(inst))
        return false;
    if (!with.view) {
        try {
            with.view = current_view_or_identity();
            const SDL_Surface *display = screen("draw_sprite_ext");
            with.display_w = display->w;
            with.display_h = display->h;
        } catch (const PyErrorSet &) {
            PyErr_Clear();
            with.view.reset();
            return false;
        }
    }
    with.keep_view = sprite_wholly_off(inst->seen[kSpriteIndex], inst->record, *with.view,
                                       with.display_w, with.display_h);
    return with.keep_view;
}

// The value under `name` in `dict` (the instance's dictionary when reading it is equivalent,
// else null), or null.
Owned dict_value(PyObject *dict, PyObject *name) {
    if (dict == nullptr)
        return Owned();
    PyObject *value = PyDict_GetItemWithError(dict, name);
    if (value == nullptr && PyErr_Occurred())
        throw_error();
    return Owned::ref(value);
}

// getattr(o, name), read from `dict` when it holds the name.
Owned attr_of(PyObject *o, PyObject *dict, PyObject *name) {
    Owned value = dict_value(dict, name);
    return value ? std::move(value) : attr(o, name);
}

// getattr(o, name, None) as null: read from `dict` when it holds the name.
Owned optional_attr_of(PyObject *o, PyObject *dict, PyObject *name) {
    Owned value = dict_value(dict, name);
    if (value)
        return value;
    value = Owned::steal(PyObject_GetAttr(o, name));
    if (!value) {
        if (!PyErr_ExceptionMatches(PyExc_AttributeError))
            throw_error();
        PyErr_Clear();
    }
    return value;
}

// The bound sprite drawing of instance o's nine values `read(i)` gives (held while it runs);
// `sprite` is set to the sprite drawn. An error names the instance and the field at fault.
template <class Read>
void draw_read(PyObject *o, Drawing &with, Owned &sprite, Read &&read) {
    Owned values[9];
    PyObject *args[9] = {};
    try {
        for (int i = 0; i < 9; ++i) {
            values[i] = read(i);
            args[i] = values[i].get();
        }
        sprite = Owned::ref(args[0]);
        if (with.own)
            draw_sprite_ext(args, with.keys);
        else
            Owned::check(PyObject_Vectorcall(with.draw_fn, args, 9, nullptr));
    } catch (const PyErrorSet &) {
        name_the_instance(o, args);
        throw;
    }
}

// Default drawing: the host's draw_sprite_ext with the instance's nine drawing attributes,
// or quorvel's own sprite drawing directly when that is what the host has bound. `sprite` is
// set to the sprite drawn.
bool draw_default(Frame &frame, PyObject *o, PyObject *dict, Drawing &with, Owned &sprite) {
    return frame.attempt([&] {
        const auto attrs = draw_names();
        draw_read(o, with, sprite, [&](int i) { return attr_of(o, dict, attrs[i + 1]); });
    });
}

// Default drawing of a ZelInstance: from its record when every value is simple and the
// drawing is quorvel's own (and checks no arguments), else as draw_default with the values
// read from its fields.
bool draw_fields(Frame &frame, PyObject *o, ZelInstance *inst, Drawing &with, Owned &sprite) {
    return frame.attempt([&] {
        // The view's mapping, when the test for leaving the instance read it or found it, and
        // the record was current: nothing has run since.
        const bool view_current = with.view && record_current(inst);
        if (with.own && argument_check() == nullptr && refresh_record(inst)) {
            // Held: the drawing can run Python code, which may change the fields and record.
            const SpriteValues values = inst->record;
            Owned drawn[9];
            PyObject *args[9];
            for (int i = 0; i < 9; ++i) {
                drawn[i] = Owned::ref(inst->seen[i + 1]);
                args[i] = drawn[i].get();
            }
            sprite = Owned::ref(args[0]);
            try {
                draw_sprite_values(args[0], args[7], values, with.keys,
                                   view_current ? &*with.view : nullptr);
            } catch (const PyErrorSet &) {
                name_the_instance(o, args);
                throw;
            }
            return;
        }
        const auto attrs = draw_names();
        draw_read(o, with, sprite, [&](int i) {
            PyObject *field = inst->fields[i + 1];
            return field ? Owned::ref(field) : attr(o, attrs[i + 1]); // unset: getattr's error
        });
    });
}

// True for an exact int of value 0: the handler of an instance not yet set up.
bool is_int_zero(PyObject *o) {
    if (!PyLong_CheckExact(o))
        return false;
    int overflow;
    return PyLong_AsLongAndOverflow(o, &overflow) == 0 && overflow == 0;
}

// Default drawing through the bound draw_sprite_ext; false, with the error held, when the
// host has none.
bool draw_by_sprite(Frame &frame, PyObject *o, ZelInstance *fielded, PyObject *dict, Drawing &with,
                    stats::Drawn &how, Owned &key) {
    if (with.draw_fn == nullptr) {
        frame.attempt([] { host(HostFn::draw_sprite_ext); });
        return false;
    }
    how = stats::Drawn::sprite;
    if (fielded)
        return draw_fields(frame, o, fielded, with, key);
    return draw_default(frame, o, dict, with, key);
}

// One instance: resolve its handler on first draw, else run its code or draw it by default.
// `how` and `key` tell which, and by what (the sprite, the code object).
bool draw_instance(Frame &frame, PyObject *o, Drawing &with, stats::Drawn &how, Owned &key) {
    how = stats::Drawn::resolved;
    Owned dict, handler;
    ZelInstance *fielded = record_instance(o);
    if (!frame.attempt([&] {
            if (fielded) {
                handler = Owned::ref(fielded->fields[kPyDraw]);
                return;
            }
            dict = with.reads.dict_of(o);
            handler = optional_attr_of(o, dict.get(), names().py_Draw);
        }))
        return false;
    // The int 1 (one object in CPython) is what resolution sets: default drawing.
    const bool one = handler.get() == py_int_one();
    if (!one && (!handler || is_int_zero(handler.get()))) {
        bool by_default = false;
        const bool ok = init_instance_drawfunc(frame, o, by_default);
        if (!by_default)
            return ok;
        // Resolved to default drawing: drawn in this draw too, read afresh after the
        // resolution's Python code (which may even have changed the instance's class).
        fielded = record_instance(o);
        if (!fielded && !frame.attempt([&] { dict = with.reads.dict_of(o); }))
            return false;
        return draw_by_sprite(frame, o, fielded, dict.get(), with, how, key) && ok;
    }
    if (one || PyLong_CheckExact(handler.get()))
        return draw_by_sprite(frame, o, fielded, dict.get(), with, how, key);
    how = stats::Drawn::code;
    const bool ok = run_draw_code(frame, o, handler.get());
    key = std::move(handler);
    return ok;
}

// The drawing list holds its objects in depth order, which is no order in memory: each
// instance a view leaves undrawn is a wait for memory unless its lines were asked for while
// the instances before it were drawn. A hint only: it never faults, whatever the object.
constexpr Py_ssize_t kPrefetchAhead = 8;
void prefetch_instance(PyObject *o) {
    const char *p = reinterpret_cast<const char *>(o);
    for (size_t line = 0; line < sizeof(ZelInstance); line += 64)
        __builtin_prefetch(p + line);
}

// The cache keys of view `v`'s passes, kept from frame to frame so that a steady frame builds
// none; a pass inside another pass of the same view draws with a table of its own.
class ViewKeys {
  public:
    explicit ViewKeys(int v) : kept_((*tables())[size_t(v)]) {
        table_ = kept_.busy ? &own_ : &kept_;
        table_->busy = true;
    }
    ~ViewKeys() {
        table_->release_unshared();
        table_->busy = false;
    }
    ViewKeys(const ViewKeys &) = delete;
    ViewKeys &operator=(const ViewKeys &) = delete;
    CacheKeys *table() const { return table_; }

  private:
    static std::array<CacheKeys, 8> *tables() {
        static auto *const kept = new std::array<CacheKeys, 8>; // the process's, like state()
        return kept;
    }
    CacheKeys &kept_;
    CacheKeys own_;
    CacheKeys *table_;
};

} // namespace

bool Room_DrawView(Frame &frame, PyObject *room, PyObject *surface_py, int v,
                   PyObject *depthsorted) {
    const Names &n = names();
    double xview = 0, yview = 0;
    if (!frame.attempt([&] {
            surface_of(surface_py, kTargetName);
            xview = view_value(room, n.view_xview, v);
            yview = view_value(room, n.view_yview, v);
        }))
        return false;
    frame.attempt([&] { follow(frame, room, v, xview, yview); });
    frame.attempt([&] { set_current_view(room, v); });
    frame.checkpoint("An error has occurred 615\n");
    const bool timed = stats::recording();
    if (timed)
        stats::begin_view(v);
    uint64_t last = timed ? stats::ticks() : 0;
    if (!frame.attempt([&] { draw_backgrounds(frame, room, surface_py, v, xview, yview); }))
        return false;
    // Each phase's time runs from the end of the one before: one reading of the clock each.
    auto lap = [&] {
        const uint64_t now = stats::ticks(), spent = now - last;
        last = now;
        return spent;
    };
    if (timed)
        stats::add_backgrounds(lap());
    frame.checkpoint("660\n");
    const Py_ssize_t count = PyTuple_GET_SIZE(depthsorted);
    frame.checkpoint("660 a\n");
    frame.checkpoint("An error has occurred 661\n");

    Owned ps_binding = held_binding(HostFn::py_ParticleSystem);
    Owned draw_binding = held_binding(HostFn::draw_sprite_ext);
    PyObject *ps_type = ps_binding.get(), *draw_fn = draw_binding.get();
    const ViewKeys keys(v);
    Drawing with;
    with.keys = keys.table();
    with.draw_fn = draw_fn;
    with.own = draw_fn != nullptr && is_own_draw_sprite_ext(draw_fn);
    Owned offsets;
    bool ok = true;
    for (Py_ssize_t i = 0; i < count; ++i) {
        PyObject *o = PyTuple_GET_ITEM(depthsorted, i);
        if (i + kPrefetchAhead < count)
            prefetch_instance(PyTuple_GET_ITEM(depthsorted, i + kPrefetchAhead));
        if (!with.keep_view || frame.held()) // a checkpoint line runs sys.stderr's code
            with.view.reset();
        with.keep_view = false;
        // An instance left undrawn costs only the test, while no error is held (a held one
        // writes the checkpoint lines).
        if (ZelInstance *inst = record_instance(o);
            inst != nullptr && !frame.held() && leaves_undrawn(inst, with)) {
            if (timed)
                stats::add_object(stats::Drawn::sprite, inst->seen[kSpriteIndex], o, lap());
            continue;
        }
        frame.checkpoint("Error after GI %d\n", int(i));
        if (ps_type != nullptr && Py_TYPE(o) == reinterpret_cast<PyTypeObject *>(ps_type)) {
            if (v != 0)
                continue;
            if (!draw_particle_system(frame, o, offsets, xview, yview))
                ok = false;
            if (timed)
                stats::add_object(stats::Drawn::particles, nullptr, o, lap());
            frame.checkpoint("Error drawing PS\n");
        } else {
            if (o == Py_None) { // a hole in the list, not an instance whose lookup fails
                frame.attempt([&] {
                    raise(PyExc_TypeError,
                          "Room_Draw(): room.drawn_objects[%zd] must be an instance or a "
                          "particle system, not None",
                          i);
                });
                ok = false;
            } else {
                stats::Drawn how;
                Owned key;
                if (!draw_instance(frame, o, with, how, key))
                    ok = false;
                if (timed)
                    stats::add_object(how, key.get(), o, lap());
            }
            frame.checkpoint("Error drawing instance\n");
        }
        // Draw code that closed the display stops the frame with pygame's error.
        if (!with.keep_view && !frame.attempt([&] { surface_of(surface_py, kTargetName); }))
            return false;
    }
    frame.checkpoint("An error has occurred\n");
    return ok;
}

} // namespace qv::rooms
