// Record comparison:
//
//   a <op> b     == int(a) <op> int(b)        (sprites: against anything with an int();
//                                              backgrounds, tiles, rooms: among themselves)
#include "records/compare.h"

#include "module/args.h"

using namespace qv;

namespace {

// The records numbered by an integer value (backgrounds, tiles, rooms) are those whose type
// compares through Object_AsInt_compare; any two of them compare through it. None of these
// types can be subclassed, so the slot names the type exactly.
bool is_int_valued(PyObject *o) {
    return Py_TYPE(o)->tp_richcompare == Object_AsInt_compare;
}

// int(o) for the three-way comparison; a failure writes the runtime's line, then its error
// stands (the old three-way slot could only answer "less than").
long compared_value(PyObject *o) {
    try {
        return long(int_value(o));
    } catch (const PyErrorSet &) {
        PySys_WriteStderr("XXX need to set an exception.\n");
        throw;
    }
}

} // namespace

PyObject *Object_AsInt_richcompare(PyObject *a, PyObject *b, int op) {
    return guard([&] {
        Owned left = Owned::check(PyNumber_Long(a));
        Owned right = Owned::check(PyNumber_Long(b));
        return Owned::check(PyObject_RichCompare(left.get(), right.get(), op));
    });
}

PyObject *Object_AsInt_compare(PyObject *a, PyObject *b, int op) {
    return guard([&]() -> PyObject * {
        if (!is_int_valued(a) || !is_int_valued(b))
            Py_RETURN_NOTIMPLEMENTED;
        long left = compared_value(a);
        long right = compared_value(b);
        Py_RETURN_RICHCOMPARE(left, right, op);
    });
}
