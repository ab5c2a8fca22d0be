// The tile record: ten integers; its number is its id.
//
//   t.__reduce__()            (RoomTileData, (), (x, y, background_idx, tilex, tiley, w, h,
//                                                 layer_depth, id, locked))
//   int(t), float(t), str(t)  t.id
//   t <op> other              int(t) <op> int(other) among backgrounds, tiles and rooms
#include "records/tile.h"

#include "module/types.h"
#include "module/pickled_state.h"
#include "records/compare.h"

#include <cstddef>
#include <iterator>
#include <structmember.h>

using namespace qv;

namespace {

constexpr const char *kKind = "RoomTileData";

// The fields in record order, which is the order of the pickled state.
constexpr int RoomTileData::*fields[] = {
    &RoomTileData::x,      &RoomTileData::y,           &RoomTileData::background_idx,
    &RoomTileData::tilex,  &RoomTileData::tiley,       &RoomTileData::w,
    &RoomTileData::h,      &RoomTileData::layer_depth, &RoomTileData::id,
    &RoomTileData::locked,
};
// Taken from the table, so the pickled length and both pickling loops follow when a field is
// added.
constexpr Py_ssize_t kFields = std::size(fields);

RoomTileData *as_tile(PyObject *o) {
    return reinterpret_cast<RoomTileData *>(o);
}

// Reads the id field without searching a list, so a tile in no room still has a number, and two
// tiles with the same id give equal numbers.
PyObject *RoomTileData_nb_int(PyObject *self) {
    return PyLong_FromLong(as_tile(self)->id);
}

// A double holds a 32-bit int exactly, so the float form loses nothing.
PyObject *RoomTileData_nb_float(PyObject *self) {
    return PyFloat_FromDouble(as_tile(self)->id);
}

PyObject *RoomTileData_str(PyObject *self) {
    return PyUnicode_FromFormat("%d", as_tile(self)->id);
}

// Unpickling calls the type with no arguments, which gives a zeroed tile, and then passes the
// state tuple to __setstate__. A tile with x 32 and y 64 has a state that starts (32, 64, ...).
PyObject *RoomTileData_reduce(PyObject *self, PyObject *) {
    return guard([&] {
        Owned state = Owned::check(PyTuple_New(kFields));
        // PyTuple_SET_ITEM steals the reference, hence release(). If creating an int fails
        // partway, the tuple is freed with its remaining slots null, which tuples allow.
        for (Py_ssize_t i = 0; i < kFields; ++i)
            PyTuple_SET_ITEM(state.get(), i,
                             Owned::check(PyLong_FromLong(as_tile(self)->*fields[i])).release());
        // "O" adds a reference of its own, so `state` still drops the one it holds.
        return Py_BuildValue("O()O", Py_TYPE(self), state.get());
    });
}

// Sets the ten fields from a state of ten integers, all read before any field changes.
PyObject *RoomTileData_setstate(PyObject *self, PyObject *arg) {
    return guard([&] {
        Owned state = checked_state(arg, kFields, kKind);
        int values[kFields];
        for (Py_ssize_t i = 0; i < kFields; ++i)
            values[i] = seqi(state.get(), i, kKind);
        // This loop only copies C ints and cannot fail, so an error in the loop above leaves the
        // tile with its old values.
        for (Py_ssize_t i = 0; i < kFields; ++i)
            as_tile(self)->*fields[i] = values[i];
        return Owned::none();
    });
}

PyNumberMethods RoomTileData_as_number = {
    .nb_int = RoomTileData_nb_int,
    .nb_float = RoomTileData_nb_float,
};

PyMethodDef RoomTileData_methods[] = {
    {"__reduce__", RoomTileData_reduce, METH_NOARGS, "__reduce__($self, /)\n--\n\n"},
    {"__setstate__", RoomTileData_setstate, METH_O, "__setstate__($self, state, /)\n--\n\n"},
    {nullptr, nullptr, 0, nullptr},
};

#define QV_TILE_MEMBER(field) member(#field, T_INT, offsetof(RoomTileData, field))

// The order here only affects how attributes are listed, unlike `fields`, whose order fixes the
// meaning of each pickled position.
PyMemberDef RoomTileData_members[] = {
    QV_TILE_MEMBER(x),           QV_TILE_MEMBER(y),
    QV_TILE_MEMBER(id),          QV_TILE_MEMBER(background_idx),
    QV_TILE_MEMBER(tilex),       QV_TILE_MEMBER(tiley),
    QV_TILE_MEMBER(w),           QV_TILE_MEMBER(h),
    QV_TILE_MEMBER(layer_depth), QV_TILE_MEMBER(locked),
    {nullptr, 0, 0, 0, nullptr},
};

#undef QV_TILE_MEMBER

} // namespace

// A tile holds only C ints and so cannot be part of a reference cycle; that is why it has no
// collector flag, traverse or dealloc of its own. PyType_GenericNew hands out zeroed memory, so a
// new tile has 0 in each field, id included. Having a comparison but no tp_hash makes tiles
// unhashable.
PyTypeObject RoomTileData_Type = {
    .ob_base = {PyObject_HEAD_INIT(nullptr) 0},
    .tp_name = "quorvel.RoomTileData",
    .tp_basicsize = sizeof(RoomTileData),
    .tp_as_number = &RoomTileData_as_number,
    .tp_str = RoomTileData_str,
    .tp_flags = Py_TPFLAGS_DEFAULT,
    .tp_doc = "RoomTileData()\n--\n\nZel-compatible room tile entries.",
    .tp_richcompare = Object_AsInt_compare,
    .tp_methods = RoomTileData_methods,
    .tp_members = RoomTileData_members,
    .tp_new = PyType_GenericNew,
};

int add_RoomTileData(PyObject *module) {
    return add_type(module, &RoomTileData_Type, "RoomTileData");
}
