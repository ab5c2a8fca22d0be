/*
 * Reads and writes a room's per-view lists and combines the current view's offsets with the stored
 * scale into a ViewMap. Rooms that are ZelRoom objects holding Floatlist8 lists are read straight
 * from their C fields, while other rooms and lists go through Python attributes and the sequence
 * protocol. The scale comes from module state, which set_view_scale fills, so a ViewMap carries
 * whatever scale was stored last before it was built.
 */
#include "records/roomfields.h"

#include "module/names.h"
#include "module/state.h"
#include "records/floatlist8.h"
#include "records/zelroom.h"

namespace qv {

double list_value(PyObject *list, int v) {
    if (is_floatlist8(list)) {
        QV_REQUIRE(v >= 0 && v < 8, PyExc_IndexError, "view index %d is out of range", v);
        return reinterpret_cast<Floatlist8 *>(list)->f[v];
    }
    // Other sequences apply their own bounds, and a negative index counts from the end: -1 reads
    // the last item of a plain list, where a Floatlist8 raises IndexError.
    Owned item = Owned::check(PySequence_GetItem(list, v));
    const double value = PyFloat_AsDouble(item.get());
    // -1.0 is also a legitimate item, so only a pending error marks a failed conversion.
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
    PyObject *const ZelRoom::*const fields[] = {
        &ZelRoom::view_xview,   &ZelRoom::view_yview, &ZelRoom::view_object, &ZelRoom::view_hborder,
        &ZelRoom::view_vborder, &ZelRoom::view_wview, &ZelRoom::view_hview,  &ZelRoom::view_xport,
        &ZelRoom::view_yport,   &ZelRoom::view_wport, &ZelRoom::view_hport,
    };
    PyObject *const field_names[] = {n.view_xview,   n.view_yview, n.view_object, n.view_hborder,
                                     n.view_vborder, n.view_wview, n.view_hview,  n.view_xport,
                                     n.view_yport,   n.view_wport, n.view_hport};
    // Both arrays must keep the same order, since a match at i in one selects the field at i in
    // the other. Names match by pointer, so an equal string that is a different object finds
    // nothing and the caller falls back to the attribute.
    for (size_t i = 0; i < sizeof fields / sizeof fields[0]; ++i)
        if (field_names[i] == name)
            return r->*fields[i];
    return nullptr;
}

} // namespace

Owned view_list(PyObject *room, PyObject *name) {
    Owned list = attr(room, name);
    QV_REQUIRE(list.get() != Py_None, PyExc_TypeError,
               "room.%U is None, not a list of eight values: a room is set up by zel6.init_room "
               "before it is drawn",
               name);
    return list;
}

double view_value(PyObject *room, PyObject *name, int v) {
    if (is_zelroom(room)) {
        PyObject *list = zelroom_view_field(room, name);
        // An empty field or another list type drops to the attribute path below, which raises the
        // error or converts the item.
        if (list != nullptr && is_floatlist8(list))
            return list_value(list, v);
    }
    return list_value(view_list(room, name).get(), v);
}

void set_view_value(PyObject *room, PyObject *name, int v, double value) {
    // Changes the list the room already holds; the room's attribute is not rebound.
    set_list_value(view_list(room, name).get(), v, value);
}

void set_current_view(PyObject *room, int v) {
    Owned index = Owned::check(PyLong_FromLong(v));
    set_attr(room, names().view_current, index.get());
}

void set_view_scale(double xscale, double yscale, bool unscaled) {
    ModuleState &s = state();
    s.g_view_xscale = xscale;
    s.g_view_yscale = yscale;
    // Unscaled publishes the integer 1 for both attributes, whatever doubles were stored above;
    // otherwise 2.0 and 1.5 are published as those floats. Both objects exist before either
    // attribute is set, so a failed creation leaves zel6 unchanged.
    Owned xs = Owned::check(unscaled ? PyLong_FromLong(1) : PyFloat_FromDouble(xscale));
    Owned ys = Owned::check(unscaled ? PyLong_FromLong(1) : PyFloat_FromDouble(yscale));
    Owned zel6 = host_module(HostModule::zel6);
    set_attr(zel6.get(), names().view_xscale, xs.get());
    set_attr(zel6.get(), names().view_yscale, ys.get());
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
    // Checked while still a long: where long has 64 bits, 4294967296 would otherwise narrow to
    // view 0.
    QV_REQUIRE(v >= 0 && v < 8, PyExc_IndexError, "view_current %ld is out of range 0 to 7", v);
    return int(v);
}

namespace {

// The four lists of a ZelRoom's view mapping read in place, when all four are Floatlist8.
bool zelroom_view(PyObject *room, int v, ViewMap &m) {
    // The caller must pass v already checked to be 0 to 7, because f[v] is read without a test. On
    // false, m is untouched, so view_of fills all four offsets itself.
    if (!is_zelroom(room))
        return false;
    const ZelRoom *r = reinterpret_cast<const ZelRoom *>(room);
    PyObject *const lists[] = {r->view_xview, r->view_yview, r->view_xport, r->view_yport};
    for (PyObject *list : lists)
        if (list == nullptr || !is_floatlist8(list))
            return false;
    auto at = [v](PyObject *list) { return reinterpret_cast<const Floatlist8 *>(list)->f[v]; };
    m.xview = at(lists[0]);
    m.yview = at(lists[1]);
    m.xport = at(lists[2]);
    m.yport = at(lists[3]);
    return true;
}

ViewMap view_of(PyObject *room) {
    const Names &n = names();
    const int v = view_index(room);
    ViewMap m;
    if (!zelroom_view(room, v, m)) {
        m.xview = view_value(room, n.view_xview, v);
        m.yview = view_value(room, n.view_yview, v);
        m.xport = view_value(room, n.view_xport, v);
        m.yport = view_value(room, n.view_yport, v);
    }
    // After the reads, which can run Python code (a nested frame publishes its own scale).
    m.xscale = state().g_view_xscale;
    m.yscale = state().g_view_yscale;
    return m;
}

// zelapi.room, read from the module's namespace when zelapi is a plain module that holds it
// (what its attribute gives); else the attribute, null with the error set when it fails.
PyObject *zelapi_room() {
    Owned zelapi = host_module(HostModule::zelapi);
    if (PyModule_CheckExact(zelapi.get())) {
        PyObject *room = PyDict_GetItemWithError(PyModule_GetDict(zelapi.get()), names().room);
        // The dictionary only lends its reference, so a new one is taken to match what
        // PyObject_GetAttr returns below.
        if (room != nullptr)
            return Py_NewRef(room);
        if (PyErr_Occurred())
            return nullptr;
    }
    return PyObject_GetAttr(zelapi.get(), names().room);
}

} // namespace

ViewMap current_view() {
    Owned room = Owned::check(zelapi_room());
    return view_of(room.get());
}

// Gives a default ViewMap when zelapi.room is missing or None. Other lookup errors, and errors
// from reading the room's view, still propagate.
ViewMap current_view_or_identity() {
    Owned room = Owned::steal(zelapi_room());
    if (!room) {
        if (!PyErr_ExceptionMatches(PyExc_AttributeError))
            throw_error();
        PyErr_Clear();
        return ViewMap{};
    }
    if (room.get() == Py_None)
        return ViewMap{};
    return view_of(room.get());
}

} // namespace qv
