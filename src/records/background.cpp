// The background record.
//
//   b.__reduce__()           (BackgroundData, (), (name, transparent)); the image reloads
//                            through zel6.BackgroundData_load_images
//   int(b), float(b), str(b) position of b in zel6.game.backgrounds (str: "-1" if absent)
//   b <op> other             int(b) <op> int(other) among backgrounds, tiles and rooms
#include "records/background.h"

#include "module/types.h"
#include "module/pickled_state.h"
#include "records/compare.h"
#include "records/numbering.h"
#include "records/unpickle.h"

#include <cstddef>
#include <structmember.h>

using namespace qv;

namespace {

constexpr const char *kKind = "BackgroundData";

BackgroundData *as_background(PyObject *o) {
    return reinterpret_cast<BackgroundData *>(o);
}

// ---- allocation and collection ----

// name None, surf None, an empty cache, integers 0.
PyObject *BackgroundData_new(PyTypeObject *type, PyObject *, PyObject *) {
    return guard([&] {
        Owned self = Owned::check(type->tp_alloc(type, 0));
        BackgroundData *b = as_background(self.get());
        b->name = Owned::none().release();
        b->surf = Owned::none().release();
        b->scaled_data_cache = Owned::check(PyDict_New()).release();
        return self;
    });
}

int BackgroundData_traverse(PyObject *self, visitproc visit, void *arg) {
    BackgroundData *b = as_background(self);
    Py_VISIT(b->name);
    Py_VISIT(b->surf);
    Py_VISIT(b->scaled_data_cache);
    return 0;
}

int BackgroundData_clear(PyObject *self) {
    BackgroundData *b = as_background(self);
    Py_CLEAR(b->name);
    Py_CLEAR(b->surf);
    Py_CLEAR(b->scaled_data_cache);
    return 0;
}

void BackgroundData_dealloc(PyObject *self) {
    PyObject_GC_UnTrack(self);
    BackgroundData_clear(self);
    Py_TYPE(self)->tp_free(self);
}

// ---- number and text: the position in zel6.game.backgrounds ----

PyObject *BackgroundData_nb_int(PyObject *self) {
    return Game_Sequence_Index(self, "backgrounds");
}

PyObject *BackgroundData_nb_float(PyObject *self) {
    return Game_Sequence_Index_F(self, "backgrounds");
}

PyObject *BackgroundData_str(PyObject *self) {
    return Game_Sequence_Index_S(self, "backgrounds");
}

// ---- pickling ----

// The name and the transparency flag; image, size and cache are not pickled.
PyObject *BackgroundData_reduce(PyObject *self, PyObject *) {
    return guard([&] {
        BackgroundData *b = as_background(self);
        if (b->name == nullptr)
            raise_empty_field(self, "name");
        return Py_BuildValue("O()(Oi)", Py_TYPE(self), b->name, b->transparent);
    });
}

// Refills the record from its state, has the host load its image into surf, and enters the
// background into zelapi's namespace under its name. The state is checked before any field
// changes.
PyObject *BackgroundData_setstate(PyObject *self, PyObject *arg) {
    return guard([&] {
        Owned state = checked_state(arg, 2, kKind);
        PyObject *name = PyTuple_GET_ITEM(state.get(), 0);
        int transparent = seqi(state.get(), 1, kKind);
        Owned cache = Owned::check(PyDict_New());

        BackgroundData *b = as_background(self);
        b->transparent = transparent;
        replace_ref(b->name, name);
        replace_ref(b->scaled_data_cache, cache.get());
        replace_ref(b->surf, Py_None);

        Owned args = Owned::check(PyTuple_Pack(1, self));
        call_loader(HostFn::BackgroundData_load_images, args.get());
        publish_record(name, self);
        return Owned::none();
    });
}

PyNumberMethods BackgroundData_as_number = {
    .nb_int = BackgroundData_nb_int,
    .nb_float = BackgroundData_nb_float,
};

PyMethodDef BackgroundData_methods[] = {
    {"__reduce__", BackgroundData_reduce, METH_NOARGS, "__reduce__($self, /)\n--\n\n"},
    {"__setstate__", BackgroundData_setstate, METH_O,
     "__setstate__($self, state, /)\n--\n\nUnpickler"},
    {nullptr, nullptr, 0, nullptr},
};

PyMemberDef BackgroundData_members[] = {
    {"name", T_OBJECT_EX, offsetof(BackgroundData, name), 0, nullptr},
    {"surf", T_OBJECT_EX, offsetof(BackgroundData, surf), 0, nullptr},
    {"scaled_data_cache", T_OBJECT_EX, offsetof(BackgroundData, scaled_data_cache), 0, nullptr},
    {"w", T_INT, offsetof(BackgroundData, w), 0, nullptr},
    {"h", T_INT, offsetof(BackgroundData, h), 0, nullptr},
    {"transparent", T_INT, offsetof(BackgroundData, transparent), 0, nullptr},
    {nullptr, 0, 0, 0, nullptr},
};

} // namespace

PyTypeObject BackgroundData_Type = {
    .ob_base = {PyObject_HEAD_INIT(nullptr) 0},
    .tp_name = "quorvel.BackgroundData",
    .tp_basicsize = sizeof(BackgroundData),
    .tp_dealloc = BackgroundData_dealloc,
    .tp_as_number = &BackgroundData_as_number,
    .tp_str = BackgroundData_str,
    .tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC,
    .tp_doc = "BackgroundData()\n--\n\nZel-compatible backgrounds.",
    .tp_traverse = BackgroundData_traverse,
    .tp_clear = BackgroundData_clear,
    .tp_richcompare = Object_AsInt_compare,
    .tp_methods = BackgroundData_methods,
    .tp_members = BackgroundData_members,
    .tp_new = BackgroundData_new,
};

int add_BackgroundData(PyObject *module) {
    return add_type(module, &BackgroundData_Type, "BackgroundData");
}
