// Room_DrawView: one view of a room. The view follows its object, the view scale is set, the
// host draws the backgrounds (through a port-sized surface when the view is scaled or moved),
// and every object of the frame's drawing list is drawn in order: particle systems once per
// frame (in view 0), instances by their compiled draw code or by default sprite drawing, the
// handler resolved on first draw and kept in the instance's py_Draw.
//
// Errors are held in the frame as they happen and drawing goes on; each checkpoint writes its
// line while one is held.
#include "module/host.h"
#include "module/state.h"
#include "module/surface.h"
#include "module/names.h"
#include "module/truncate.h"
#include "records/roomfields.h"
#include "rooms/clipped_blit.h"
#include "rooms/rooms.h"
#include "transforms/spritedraw.h"

#include <cmath>

namespace qv::rooms {

Owned invoke(PyObject *func, PyObject *self) {
    return Owned::check(PyObject_CallOneArg(func, self));
}

Owned invoke_4(PyObject *func, PyObject *self, PyObject *a, PyObject *b, PyObject *c) {
    PyObject *args[] = {self, a, b, c};
    return Owned::check(PyObject_Vectorcall(func, args, 4, nullptr));
}

Owned GetFirstInstance(PyObject *o) {
    const Names &n = names();
    Owned instances = attr(o, n.instances);
    const Py_ssize_t count = PyObject_Size(instances.get());
    if (count < 0)
        throw_error();
    if (count > 0)
        return Owned::check(PySequence_GetItem(instances.get(), 0));
    Owned children = Owned::check(PySequence_Tuple(attr(o, n.children).get()));
    // A definition that is its own descendant must not recurse without end.
    if (Py_EnterRecursiveCall(" in GetFirstInstance"))
        throw_error();
    struct Leave {
        ~Leave() { Py_LeaveRecursiveCall(); }
    } leave;
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(children.get()); ++i) {
        Owned found = GetFirstInstance(PyTuple_GET_ITEM(children.get(), i));
        if (found)
            return found;
    }
    return Owned();
}

int32_t color_as_int(PyObject *o) {
    if (!PySequence_Check(o)) {
        Owned number = Owned::check(PyNumber_Long(o));
        return int32_t(PyLong_AsUnsignedLongMask(number.get()));
    }
    const Py_ssize_t size = PySequence_Size(o);
    if (size < 0)
        throw_error();
    if (size < 3)
        return COLOR_WHITE;
    const SDL_PixelFormat *f = screen()->format;
    const int shifts[3] = {f->Rshift, f->Gshift, f->Bshift};
    uint32_t value = 0;
    for (int i = 0; i < 3; ++i) {
        Owned item = Owned::check(PySequence_GetItem(o, i));
        Owned number = Owned::check(PyNumber_Long(item.get()));
        const uint32_t c = uint32_t(PyLong_AsUnsignedLongMask(number.get()));
        if (c == uint32_t(-1) && PyErr_Occurred())
            throw_error();
        value += c << shifts[i];
    }
    return int32_t(value);
}

namespace {

PyObject *py_int_one() {
    static PyObject *one = PyLong_FromLong(1); // a small int, never freed
    return one;
}

// o.py_Draw = value; the message is written when that fails.
bool set_py_draw(Frame &frame, PyObject *o, PyObject *value, const char *message) {
    if (PyObject_SetAttr(o, names().py_Draw, value) == 0)
        return true;
    frame.hold();
    PySys_WriteStderr("%s", message);
    return false;
}

// Runs draw code with `o` as zelapi.self. False when the code raised (its error held).
bool run_draw_code(Frame &frame, PyObject *o, PyObject *code) {
    if (!PyCode_Check(code)) {
        PyErr_Format(PyExc_TypeError, "draw code of %.200s must be a code object, not %.200s",
                     type_name(o), type_name(code));
        frame.hold();
        return false;
    }
    if (!frame.attempt([&] { PushSelf(o); }))
        return false;
    Owned result = Owned::steal(PyEval_EvalCode(code, zelapi__dict__, zelapi__dict__));
    bool ok = bool(result);
    if (!ok)
        frame.hold();
    result = Owned();
    if (!frame.attempt([] { PopSelf(); }))
        ok = false;
    return ok;
}

} // namespace

bool init_instance_drawfunc(Frame &frame, PyObject *o) {
    const Names &n = names();
    Owned data;
    if (!frame.attempt([&] { data = attr(attr(o, n.object_index).get(), n.py_objectdata); }))
        return false;
    Owned events = Owned::steal(PyObject_GetAttr(data.get(), n.events));
    if (!events) {
        // No draw event at all: default drawing from the next draw on.
        frame.hold();
        return set_py_draw(frame, o, py_int_one(), "Error setting attribute string to number.\n");
    }
    const Py_ssize_t count = PyObject_Size(events.get());
    if (count < 0) {
        frame.hold();
        return false;
    }
    if (count < 9) {
        PySys_WriteStderr("Events too small!\n");
        frame.fail("the object's events list has fewer than 9 items");
        set_py_draw(frame, o, py_int_one(), "Error setting attribute string to number.\n");
        return false;
    }
    Owned actions = Owned::steal(PySequence_GetItem(events.get(), 8));
    const Py_ssize_t nactions = actions ? PyObject_Size(actions.get()) : -1;
    if (nactions < 0) {
        frame.hold();
        return false;
    }
    if (nactions == 0)
        return set_py_draw(frame, o, py_int_one(), "Error setting attribute string to number.\n");
    Owned code;
    if (!frame.attempt([&] {
            Owned first = Owned::check(PySequence_GetItem(actions.get(), 0));
            code = attr(first.get(), n.python);
        }))
        return false;
    bool ok = set_py_draw(frame, o, code.get(), "Error setting attribute string to code.\n");
    if (!run_draw_code(frame, o, code.get())) {
        PySys_WriteStderr("Code eval failed\n");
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
            Owned objects = attr(attr(zel6, n.game).get(), n.objects);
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

// zel6.view_xscale and view_yscale: the int 1 for an unscaled view, else the scales.
void publish_scale(bool unscaled) {
    const Names &n = names();
    Owned xs =
        unscaled ? Owned::ref(py_int_one()) : Owned::check(PyFloat_FromDouble(g_view_xscale));
    Owned ys =
        unscaled ? Owned::ref(py_int_one()) : Owned::check(PyFloat_FromDouble(g_view_yscale));
    set_attr(zel6, n.view_xscale, xs.get());
    set_attr(zel6, n.view_yscale, ys.get());
}

// The view's backgrounds through the host: straight onto the target when the view shows the
// target unscaled at (0, 0), else onto a port-sized surface blitted at the port.
void draw_backgrounds(Frame &frame, PyObject *room, PyObject *surface_py, int v, double xview,
                      double yview) {
    const Names &n = names();
    SDL_Surface *target = surface_of(surface_py, "Room_Draw() argument 'surface'");
    const double xport = view_value(room, n.view_xport, v);
    const double yport = view_value(room, n.view_yport, v);
    const double wview = view_value(room, n.view_wview, v);
    const double hview = view_value(room, n.view_hview, v);
    const double wport = view_value(room, n.view_wport, v);
    const double hport = view_value(room, n.view_hport, v);
    const bool unscaled =
        xport == 0 && yport == 0 && double(target->w) == wview && double(target->h) == hview;
    Owned port; // the port surface's pygame wrapper, when one is used
    if (unscaled) {
        g_view_xscale = g_view_yscale = 1.0;
    } else {
        g_view_xscale = wport / wview;
        g_view_yscale = hport / hview;
    }
    frame.attempt([&] { publish_scale(unscaled); });
    frame.checkpoint("An error has occurred 638\n");
    if (!unscaled) {
        frame.attempt([&] {
            const SDL_PixelFormat *f = screen()->format;
            const int64_t w = trunc_i64(wport), h = trunc_i64(hport);
            QV_REQUIRE(w >= 0 && h >= 0 && w <= 65535 && h <= 65535, PyExc_ValueError,
                       "view %d port size %lld x %lld is out of range", v, (long long)w,
                       (long long)h);
            SurfacePtr s(SDL_CreateRGBSurface(0, int(w), int(h), 32, f->Rmask, f->Gmask, f->Bmask,
                                              f->Amask));
            // Blended blits: with an alpha channel the port's alpha counts. Without one they
            // would be plain copies, which SDL's copy blitter does far faster.
            if (s && f->Amask != 0)
                SDL_SetSurfaceBlendMode(s.get(), SDL_BLENDMODE_BLEND);
            else if (s)
                SDL_SetSurfaceBlendMode(s.get(), SDL_BLENDMODE_NONE);
            port = surface_new(std::move(s));
        });
    }
    PyObject *drawing = port ? port.get() : surface_py;
    if (unscaled || port) {
        frame.attempt([&] {
            Owned x = Owned::check(PyFloat_FromDouble(xview));
            Owned y = Owned::check(PyFloat_FromDouble(yview));
            invoke_4(host(HostFn::Room_DrawBackgrounds), room, drawing, x.get(), y.get());
        });
    }
    if (port) {
        frame.attempt([&] {
            SDL_Surface *ps = surface_of(port.get(), "view port surface");
            SDL_Surface *t = surface_of(surface_py, "Room_Draw() argument 'surface'");
            blit_at(ps, t, trunc_i64(xport), trunc_i64(yport));
        });
    }
}

// The type of particle systems, or null when the host has none bound.
// A host binding, held for the view: draw code may rebind the host (RegisterInstancesDict)
// and so release the old binding while the view still uses it. Null when it is not bound.
Owned held_binding(HostFn which) {
    try {
        return Owned::ref(host(which));
    } catch (const PyErrorSet &) {
        PyErr_Clear(); // reported where it is needed
        return Owned();
    }
}

// A particle system draws itself with the view's offsets, when it draws automatically.
bool draw_particle_system(Frame &frame, PyObject *o, Owned &offsets, double xview, double yview) {
    const Names &n = names();
    Owned automatic = Owned::steal(PyObject_GetAttr(o, n.py_automatic_draw));
    if (!automatic) {
        frame.hold(); // missing: not a failure of the drawing, but the error stands
        return true;
    }
    const int on = PyObject_IsTrue(automatic.get());
    if (on < 0) {
        frame.hold();
        return false;
    }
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

// Default drawing: the host's draw_sprite_ext with the instance's nine drawing attributes,
// or quorvel's own sprite drawing directly when that is what the host has bound.
bool draw_default(Frame &frame, PyObject *o, PyObject *draw_fn, bool own) {
    const Names &n = names();
    return frame.attempt([&] {
        PyObject *const attrs[9] = {n.sprite_index, n.image_index,  n.x,           n.y,
                                    n.image_xscale, n.image_yscale, n.image_angle, n.image_blend,
                                    n.image_alpha};
        Owned values[9];
        PyObject *args[9];
        for (int i = 0; i < 9; ++i) {
            values[i] = attr(o, attrs[i]);
            args[i] = values[i].get();
        }
        if (own)
            draw_sprite_ext(args);
        else
            Owned::check(PyObject_Vectorcall(draw_fn, args, 9, nullptr));
    });
}

// True for an exact int of value 0: the handler of an instance not yet set up.
bool is_int_zero(PyObject *o) {
    if (!PyLong_CheckExact(o))
        return false;
    int overflow;
    return PyLong_AsLongAndOverflow(o, &overflow) == 0 && overflow == 0;
}

// One instance: resolve its handler on first draw, else run its code or draw it by default.
bool draw_instance(Frame &frame, PyObject *o, PyObject *draw_fn, bool own) {
    Owned handler = Owned::steal(PyObject_GetAttr(o, names().py_Draw));
    if (!handler) {
        if (!PyErr_ExceptionMatches(PyExc_AttributeError)) {
            frame.hold();
            return false;
        }
        PyErr_Clear();
    }
    if (!handler || is_int_zero(handler.get()))
        return init_instance_drawfunc(frame, o);
    if (PyLong_CheckExact(handler.get())) {
        if (draw_fn == nullptr) {
            frame.attempt([] { host(HostFn::draw_sprite_ext); });
            return false;
        }
        return draw_default(frame, o, draw_fn, own);
    }
    return run_draw_code(frame, o, handler.get());
}

} // namespace

bool Room_DrawView(Frame &frame, PyObject *room, PyObject *surface_py, int v,
                   PyObject *depthsorted) {
    const Names &n = names();
    double xview = 0, yview = 0;
    if (!frame.attempt([&] {
            surface_of(surface_py, "Room_Draw() argument 'surface'");
            xview = view_value(room, n.view_xview, v);
            yview = view_value(room, n.view_yview, v);
        }))
        return false;
    frame.attempt([&] { follow(frame, room, v, xview, yview); });
    frame.attempt([&] {
        Owned index = Owned::check(PyLong_FromLong(v));
        set_attr(room, n.view_current, index.get());
    });
    frame.checkpoint("An error has occurred 615\n");
    if (!frame.attempt([&] { draw_backgrounds(frame, room, surface_py, v, xview, yview); }))
        return false;
    frame.checkpoint("660\n");
    const Py_ssize_t count = PyTuple_GET_SIZE(depthsorted);
    frame.checkpoint("660 a\n");
    frame.checkpoint("An error has occurred 661\n");

    Owned ps_binding = held_binding(HostFn::py_ParticleSystem);
    Owned draw_binding = held_binding(HostFn::draw_sprite_ext);
    PyObject *ps_type = ps_binding.get(), *draw_fn = draw_binding.get();
    const bool own = draw_fn != nullptr && is_own_draw_sprite_ext(draw_fn);
    Owned offsets;
    bool ok = true;
    for (Py_ssize_t i = 0; i < count; ++i) {
        PyObject *o = PyTuple_GET_ITEM(depthsorted, i);
        frame.checkpoint("Error after GI %d\n", int(i));
        if (ps_type != nullptr && Py_TYPE(o) == reinterpret_cast<PyTypeObject *>(ps_type)) {
            if (v != 0)
                continue;
            if (!draw_particle_system(frame, o, offsets, xview, yview))
                ok = false;
            frame.checkpoint("Error drawing PS\n");
            continue;
        }
        if (!draw_instance(frame, o, draw_fn, own))
            ok = false;
        frame.checkpoint("Error drawing instance\n");
    }
    frame.checkpoint("An error has occurred\n");
    return ok;
}

} // namespace qv::rooms
