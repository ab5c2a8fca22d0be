/*
 * A Python type around a C int that C++ code changes in place through the header's inline
 * functions, while scripts read it with int() and pickling carries it from __reduce__ to
 * __setstate__.
 */
#include "records/beancounter.h"

#include "module/pickled_state.h"
#include "module/types.h"

using namespace qv;

namespace {

PyObject *Beancounter_int(PyObject *self) {
    return PyLong_FromLong(reinterpret_cast<Beancounter *>(self)->count);
}

// With no other number slot filled, counter + 1 raises TypeError; scripts must write int(counter)
// + 1.
PyNumberMethods Beancounter_as_number = {
    .nb_int = Beancounter_int,
};

// (Beancounter, (), (count,)): a saved or copied counter keeps its count.
PyObject *Beancounter_reduce(PyObject *self, PyObject *) {
    // Three format units build a 3-tuple: for count 3, unpickling calls Beancounter(), then
    // __setstate__((3,)).
    return Py_BuildValue("O()(i)", Py_TYPE(self), reinterpret_cast<Beancounter *>(self)->count);
}

PyObject *Beancounter_setstate(PyObject *self, PyObject *arg) {
    return guard([&] {
        Owned state = checked_state(arg, 1, "Beancounter");
        // seqi raises before the assignment, so a rejected state leaves the old count in place;
        // (2.9,) stores 2.
        reinterpret_cast<Beancounter *>(self)->count = seqi(state.get(), 0, "Beancounter");
        return Owned::none();
    });
}

PyMethodDef Beancounter_methods[] = {
    {"__reduce__", Beancounter_reduce, METH_NOARGS,
     "__reduce__($self, /)\n--\n\n(Beancounter, (), (count,))."},
    {"__setstate__", Beancounter_setstate, METH_O,
     "__setstate__($self, state, /)\n--\n\nSet the count from a state (count,)."},
    {nullptr, nullptr, 0, nullptr},
};

} // namespace

// PyType_GenericNew zeroes the object, so count starts at 0. Without Py_TPFLAGS_BASETYPE there are
// no subclasses, which the exact type test in beancounter_of relies on.
PyTypeObject Beancounter_Type = {
    .ob_base = {PyObject_HEAD_INIT(nullptr) 0},
    .tp_name = "quorvel.Beancounter",
    .tp_basicsize = sizeof(Beancounter),
    .tp_as_number = &Beancounter_as_number,
    .tp_flags = Py_TPFLAGS_DEFAULT,
    .tp_doc = "Beancounter()\n--\n\nA counter.",
    .tp_methods = Beancounter_methods,
    .tp_new = PyType_GenericNew,
};

int add_Beancounter(PyObject *module) {
    return add_type(module, &Beancounter_Type, "Beancounter");
}
