// Floatlist8, eight doubles that stand for the first as a bare value:
//
//   fl <op> x    == Floatlist8(fl.f[0] <op> float(x), fl.f[1], ..., fl.f[7])
#include "records/floatlist8.h"

#include "module/pickled_state.h"
#include "module/types.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

using namespace qv;

namespace {

Floatlist8 *as_floatlist8(PyObject *o) {
    return reinterpret_cast<Floatlist8 *>(o);
}

// float(o); a Floatlist8 gives its f[0].
double float_of(PyObject *o) {
    if (PyFloat_CheckExact(o))
        return PyFloat_AS_DOUBLE(o);
    if (is_floatlist8(o))
        return as_floatlist8(o)->f[0];
    Owned value = Owned::check(PyNumber_Float(o));
    return PyFloat_AS_DOUBLE(value.get());
}

// A new list: f[0] is the list operand's f[0] combined with float(other operand), f[1..7]
// are the list operand's. The list operand is the left one when it is a list. With the list
// on the right, the operator keeps its written order (10 - fl is 10 - fl.f[0]).
template <class Op>
PyObject *Floatlist8_binary(PyObject *a, PyObject *b, Op op) {
    return guard([&] {
        bool list_left = is_floatlist8(a);
        double other = float_of(list_left ? b : a);
        const Floatlist8 *list = as_floatlist8(list_left ? a : b);
        Owned result = floatlist8_new();
        Floatlist8 *r = as_floatlist8(result.get());
        std::copy(std::begin(list->f), std::end(list->f), r->f);
        r->f[0] = list_left ? op(list->f[0], other) : op(other, list->f[0]);
        return result;
    });
}

PyObject *Floatlist8_add(PyObject *a, PyObject *b) {
    return Floatlist8_binary(a, b, [](double x, double y) { return x + y; });
}

PyObject *Floatlist8_sub(PyObject *a, PyObject *b) {
    return Floatlist8_binary(a, b, [](double x, double y) { return x - y; });
}

PyObject *Floatlist8_mul(PyObject *a, PyObject *b) {
    return Floatlist8_binary(a, b, [](double x, double y) { return x * y; });
}

// IEEE division: a zero divisor gives an infinity or NaN, no error.
PyObject *Floatlist8_div(PyObject *a, PyObject *b) {
    return Floatlist8_binary(a, b, [](double x, double y) { return x / y; });
}

// fl -= x changes f[0] of fl itself. There is no in-place add: fl += x rebinds to fl + x.
PyObject *Floatlist8_isub(PyObject *a, PyObject *b) {
    return guard([&]() -> PyObject * {
        if (!is_floatlist8(a))
            Py_RETURN_NOTIMPLEMENTED;
        double value = float_of(b);
        as_floatlist8(a)->f[0] -= value;
        return Owned::ref(a).release();
    });
}

// f[0] truncated toward zero; NaN raises ValueError and infinities OverflowError, as int()
// of a float does.
PyObject *Floatlist8_int(PyObject *self) {
    return PyLong_FromDouble(as_floatlist8(self)->f[0]);
}

PyObject *Floatlist8_float(PyObject *self) {
    return PyFloat_FromDouble(as_floatlist8(self)->f[0]);
}

// Integral values print as integers ("2"), others in C's "%f" form ("2.500000").
PyObject *Floatlist8_str(PyObject *self) {
    double x = as_floatlist8(self)->f[0];
    bool integral = x == std::floor(x);
    if (integral && x >= INT_MIN && x <= INT_MAX)
        return PyUnicode_FromFormat("%d", int(x));
    char text[400]; // "%.0f" of the largest double has 309 digits
    std::snprintf(text, sizeof text, integral ? "%.0f" : "%f", x);
    return PyUnicode_FromString(text);
}

// Two lists order by f[0]: c = -1 if b > a, 1 if a > b, else 0 (so NaN equals everything).
PyObject *Floatlist8_compare(PyObject *a, PyObject *b, int op) {
    if (!is_floatlist8(a) || !is_floatlist8(b))
        Py_RETURN_NOTIMPLEMENTED;
    double x = as_floatlist8(a)->f[0], y = as_floatlist8(b)->f[0];
    const int c = y > x ? -1 : x > y ? 1 : 0;
    Py_RETURN_RICHCOMPARE(c, 0, op);
}

Py_ssize_t Floatlist8_length(PyObject *) {
    return 8;
}

// The interpreter has already added 8 to a negative index; IndexError also ends iteration
// after the eighth value.
PyObject *Floatlist8_item(PyObject *self, Py_ssize_t i) {
    return guard([&] {
        QV_REQUIRE(size_t(i) < 8, PyExc_IndexError, "Floatlist8 index out of range");
        return PyFloat_FromDouble(as_floatlist8(self)->f[i]);
    });
}

int Floatlist8_ass_item(PyObject *self, Py_ssize_t i, PyObject *value) {
    return guard_int([&] {
        QV_REQUIRE(size_t(i) < 8, PyExc_IndexError, "Floatlist8 assignment index out of range");
        QV_REQUIRE(value != nullptr, PyExc_TypeError, "Floatlist8 items cannot be deleted");
        as_floatlist8(self)->f[i] = float_of(value);
        return 0;
    });
}

// (Floatlist8, (), (f[0], ..., f[7]))
PyObject *Floatlist8_reduce(PyObject *self, PyObject *) {
    return guard([&] {
        const double *f = as_floatlist8(self)->f;
        return Py_BuildValue("O()(dddddddd)", Py_TYPE(self), f[0], f[1], f[2], f[3], f[4], f[5],
                             f[6], f[7]);
    });
}

// Refills the eight values from a state of eight numbers, all read before any changes.
PyObject *Floatlist8_setstate(PyObject *self, PyObject *arg) {
    return guard([&] {
        Owned state = checked_state(arg, 8, "Floatlist8");
        double values[8];
        for (Py_ssize_t i = 0; i < 8; ++i) {
            values[i] = PyFloat_AsDouble(state_number(state.get(), i, "Floatlist8"));
            if (values[i] == -1.0 && PyErr_Occurred())
                throw_error();
        }
        std::copy(std::begin(values), std::end(values), as_floatlist8(self)->f);
        return Owned::none();
    });
}

PyNumberMethods Floatlist8_as_number = {
    .nb_add = Floatlist8_add,
    .nb_subtract = Floatlist8_sub,
    .nb_multiply = Floatlist8_mul,
    .nb_int = Floatlist8_int,
    .nb_float = Floatlist8_float,
    .nb_inplace_subtract = Floatlist8_isub,
    .nb_true_divide = Floatlist8_div,
};

PySequenceMethods Floatlist8_as_sequence = {
    .sq_length = Floatlist8_length,
    .sq_item = Floatlist8_item,
    .sq_ass_item = Floatlist8_ass_item,
};

PyMethodDef Floatlist8_methods[] = {
    {"__reduce__", Floatlist8_reduce, METH_NOARGS, "__reduce__($self, /)\n--\n\n"},
    {"__setstate__", Floatlist8_setstate, METH_O, "__setstate__($self, state, /)\n--\n\n"},
    {nullptr, nullptr, 0, nullptr},
};

} // namespace

PyTypeObject Floatlist8_Type = {
    .ob_base = {PyObject_HEAD_INIT(nullptr) 0},
    .tp_name = "quorvel.Floatlist8",
    .tp_basicsize = sizeof(Floatlist8),
    .tp_as_number = &Floatlist8_as_number,
    .tp_as_sequence = &Floatlist8_as_sequence,
    .tp_str = Floatlist8_str,
    .tp_flags = Py_TPFLAGS_DEFAULT,
    .tp_doc = "Floatlist8()\n--\n\nA list of 8 floats.",
    .tp_richcompare = Floatlist8_compare,
    .tp_methods = Floatlist8_methods,
    .tp_new = PyType_GenericNew,
};

namespace qv {

Owned floatlist8_new() {
    return Owned::check(PyType_GenericNew(&Floatlist8_Type, nullptr, nullptr));
}

} // namespace qv

int add_Floatlist8(PyObject *module) {
    return add_type(module, &Floatlist8_Type, "Floatlist8");
}
