/*
 * Gives room drawing its access to Python-side rooms and its clipped blits. Attributes are looked
 * up by interned names made once; per-view values come from lists indexed by view, with a direct
 * path for the native room and list types and the ordinary Python protocols for others. The view
 * functions combine these reads with the global scales into a ViewMap. Errors are thrown as C++
 * exceptions.
 */
#include "rooms/roomfields.h"

#include "module/state.h"
#include "module/surface.h"
#include "records/floatlist8.h"
#include "rooms/zelroom.h"

#include <algorithm>
#include <cmath>

namespace qv::rooms {

namespace {

Names make_names() {
    Names n{};
#define QV_ROOM_NAME_INIT(name) n.name = Owned::check(PyUnicode_InternFromString(#name)).release();
    QV_ROOM_NAMES(QV_ROOM_NAME_INIT)
#undef QV_ROOM_NAME_INIT
    n.color_to_int = Owned::check(PyUnicode_InternFromString("__color_to_int")).release();
    return n;
}

} // namespace

const Names &names() {
    static const Names n = make_names(); // kept for the life of the process
    return n;
}

Owned attr(PyObject *o, PyObject *name) {
    return Owned::check(PyObject_GetAttr(o, name));
}

void set_attr(PyObject *o, PyObject *name, PyObject *value) {
    check(PyObject_SetAttr(o, name, value));
}

double list_value(PyObject *list, int v) {
    if (is_floatlist8(list)) {
        QV_REQUIRE(v >= 0 && v < 8, PyExc_IndexError, "view index %d is out of range", v);
        return reinterpret_cast<Floatlist8 *>(list)->f[v];
    }
    Owned item = Owned::check(PySequence_GetItem(list, v));
    const double value = PyFloat_AsDouble(item.get());
    // -1.0 is also a legal value, so only a pending exception tells a failed conversion from it.
    if (value == -1.0 && PyErr_Occurred())
        throw_error();
    return value;
}

void set_list_value(PyObject *list, int v, double value) {
    if (is_floatlist8(list)) {
        QV_REQUIRE(v >= 0 && v < 8, PyExc_IndexError, "view index %d is out of range", v);
        reinterpret_cast<Floatlist8 *>(list)->f[v] = value;
        return;
    }
    Owned number = Owned::check(PyFloat_FromDouble(value));
    check(PySequence_SetItem(list, v, number.get()));
}

namespace {

// The per-view field `name` of a ZelRoom read in place (borrowed; null when empty or not a
// per-view field): the same object its attribute gives, without the attribute lookup.
PyObject *zelroom_view_field(PyObject *room, PyObject *name) {
    const Names &n = names();
    const ZelRoom *r = reinterpret_cast<const ZelRoom *>(room);
    // This array and field_names run in parallel: a field added to one needs its name at the same
    // position in the other.
    PyObject *const ZelRoom::*const fields[] = {
        &ZelRoom::view_xview,   &ZelRoom::view_yview, &ZelRoom::view_object, &ZelRoom::view_hborder,
        &ZelRoom::view_vborder, &ZelRoom::view_wview, &ZelRoom::view_hview,  &ZelRoom::view_xport,
        &ZelRoom::view_yport,   &ZelRoom::view_wport, &ZelRoom::view_hport,
    };
    PyObject *const field_names[] = {n.view_xview,   n.view_yview, n.view_object, n.view_hborder,
                                     n.view_vborder, n.view_wview, n.view_hview,  n.view_xport,
                                     n.view_yport,   n.view_wport, n.view_hport};
    // Names are compared by identity, so only the objects held by names() match; an equal string
    // from elsewhere gives null and the caller falls back to the attribute lookup.
    for (size_t i = 0; i < sizeof fields / sizeof fields[0]; ++i)
        if (field_names[i] == name)
            return r->*fields[i];
    return nullptr;
}

} // namespace

double view_value(PyObject *room, PyObject *name, int v) {
    if (is_zelroom(room)) {
        PyObject *list = zelroom_view_field(room, name);
        // The borrowed list is used only when it is a Floatlist8, whose read runs no Python code;
        // another sequence could run some and drop the list, so it is fetched below with a
        // reference.
        if (list != nullptr && is_floatlist8(list))
            return list_value(list, v);
    }
    Owned list = attr(room, name);
    return list_value(list.get(), v);
}

// Changes the list the room already holds, in place; the room's attribute itself is not assigned.
void set_view_value(PyObject *room, PyObject *name, int v, double value) {
    Owned list = attr(room, name);
    set_list_value(list.get(), v, value);
}

int view_index(PyObject *room) {
    long v;
    if (is_zelroom(room)) {
        v = reinterpret_cast<const ZelRoom *>(room)->view_current;
    } else {
        Owned value = attr(room, names().view_current);
        v = PyLong_AsLong(value.get());
        if (v == -1 && PyErr_Occurred())
            throw_error();
    }
    QV_REQUIRE(v >= 0 && v < 8, PyExc_IndexError, "view_current %ld is out of range 0 to 7", v);
    return int(v);
}

namespace {

ViewMap view_of(PyObject *room) {
    const Names &n = names();
    // Read once, so that all four values belong to the same view.
    const int v = view_index(room);
    ViewMap m;
    m.xview = view_value(room, n.view_xview, v);
    m.yview = view_value(room, n.view_yview, v);
    m.xport = view_value(room, n.view_xport, v);
    m.yport = view_value(room, n.view_yport, v);
    m.xscale = g_view_xscale;
    m.yscale = g_view_yscale;
    return m;
}

} // namespace

ViewMap current_view() {
    Owned room = attr(zelapi, names().room);
    return view_of(room.get());
}

ViewMap current_view_or_identity() {
    Owned room = Owned::steal(PyObject_GetAttr(zelapi, names().room));
    if (!room) {
        // Only a missing room, or None below, gives the default map; another error from the lookup
        // is passed on.
        if (!PyErr_ExceptionMatches(PyExc_AttributeError))
            throw_error();
        PyErr_Clear();
        return ViewMap{};
    }
    if (room.get() == Py_None)
        return ViewMap{};
    return view_of(room.get());
}

// Drops the fraction towards zero (-2.7 gives -2). NaN gives 0 and larger values stop at 2^40
// either way, because converting a double outside the integer's range is undefined; the limit also
// leaves room for later sums in 64 bits.
int64_t trunc_i64(double v) {
    if (!(v == v))
        return 0;
    constexpr double limit = double(int64_t(1) << 40);
    return int64_t(std::clamp(v, -limit, limit));
}

void blit_rect_at(SDL_Surface *src, int64_t sx, int64_t sy, int64_t sw, int64_t sh,
                  SDL_Surface *dst, int64_t x, int64_t y) {
    // Source rectangle cut to the source, moving the destination with its left and top cuts.
    if (sx < 0) {
        // With sx = -3, sw = 10 and x = 5, this leaves sx = 0, sw = 7 and x = 8.
        sw += sx;
        x -= sx;
        sx = 0;
    }
    if (sy < 0) {
        sh += sy;
        y -= sy;
        sy = 0;
    }
    // A start beyond the source makes the size negative, which the test before the blit catches.
    sw = std::min<int64_t>(sw, int64_t(src->w) - sx);
    sh = std::min<int64_t>(sh, int64_t(src->h) - sy);
    // Then to the destination.
    if (x < 0) {
        // With x = -4, sw = 10 and sx = 0, this leaves x = 0, sw = 6 and sx = 4; start and size
        // move together, so the source cut above still holds.
        sw += x;
        sx -= x;
        x = 0;
    }
    if (y < 0) {
        sh += y;
        sy -= y;
        y = 0;
    }
    sw = std::min<int64_t>(sw, int64_t(dst->w) - x);
    sh = std::min<int64_t>(sh, int64_t(dst->h) - y);
    if (sw <= 0 || sh <= 0)
        return;
    // Narrowing to int loses nothing here: what remains is non-empty and lies within both
    // surfaces. SDL takes the size from the source rectangle, hence the zeros in the destination.
    SDL_Rect s{int(sx), int(sy), int(sw), int(sh)};
    SDL_Rect d{int(x), int(y), 0, 0};
    if (SDL_UpperBlit(src, &s, dst, &d) < 0)
        raise_sdl_error("blit failed");
}

void blit_at(SDL_Surface *src, SDL_Surface *dst, int64_t x, int64_t y) {
    blit_rect_at(src, 0, 0, src->w, src->h, dst, x, y);
}

} // namespace qv::rooms
