// Record numbering and comparison, the unpicklers' shared readers, Floatlist8 and Beancounter.
//
//   int(record)  == index by identity of record in zel6.game.<list>, read afresh each call
//   a <op> b     == int(a) <op> int(b)        (sprites: against anything with an int();
//                                              backgrounds, tiles, rooms: among themselves)
//   fl <op> x    == Floatlist8(fl.f[0] <op> float(x), fl.f[1], ..., fl.f[7])
#include "records/common.h"

#include "module/args.h"
#include "module/debug.h"
#include "module/state.h"
#include "module/types.h"
#include "records/background.h"
#include "records/beancounter.h"
#include "records/floatlist8.h"
#include "records/tile.h"
#include "rooms/zelroom.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

using namespace qv;

// ---- record numbering ------------------------------------------------------------------

namespace {

// `name` as an interned string, made once: numbering runs at every int() of a record, and
// looking attributes up by a ready string saves making one from C text each time.
PyObject *attribute_name(const char *name) {
    static std::vector<std::pair<std::string, PyObject *>> names; // one reference each, kept
    for (const auto &[text, interned] : names)
        if (text == name)
            return interned;
    PyObject *interned = Owned::check(PyUnicode_InternFromString(name)).release();
    names.emplace_back(name, interned);
    return interned;
}

// zel6.game.<list_name>, a new reference; AttributeError when either step is missing.
Owned game_list(const char *list_name) {
    Owned game = Owned::check(PyObject_GetAttr(zel6, attribute_name("game")));
    return Owned::check(PyObject_GetAttr(game.get(), attribute_name(list_name)));
}

// Index of the first item of `list` that is `record` itself, -1 when none is. The scan makes
// no calls into Python, so the item array stays valid throughout.
Py_ssize_t identity_index(PyObject *list, PyObject *record) {
    PyObject **items = PySequence_Fast_ITEMS(list);
    Py_ssize_t n = PyList_GET_SIZE(list);
    for (Py_ssize_t i = 0; i < n; ++i)
        if (items[i] == record)
            return i;
    return -1;
}

} // namespace

namespace qv {

Py_ssize_t game_sequence_position(PyObject *record, const char *list_name) {
    Owned list = game_list(list_name);
    QV_REQUIRE(PyList_Check(list.get()), PyExc_TypeError, "zel6.game.%s must be a list, not %.200s",
               list_name, type_name(list.get()));
    Py_ssize_t i = identity_index(list.get(), record);
    QV_REQUIRE(i >= 0, PyExc_LookupError, "%.200s object is not in zel6.game.%s", type_name(record),
               list_name);
    return i;
}

} // namespace qv

PyObject *Game_Sequence_Index(PyObject *record, const char *list_name) {
    return guard([&] { return PyLong_FromSsize_t(game_sequence_position(record, list_name)); });
}

PyObject *Game_Sequence_Index_F(PyObject *record, const char *list_name) {
    return guard(
        [&] { return PyFloat_FromDouble(double(game_sequence_position(record, list_name))); });
}

PyObject *Game_Sequence_Index_S(PyObject *record, const char *list_name) {
    return guard([&] {
        Owned list = game_list(list_name);
        Py_ssize_t i = PyList_Check(list.get()) ? identity_index(list.get(), record) : -1;
        return PyUnicode_FromFormat("%zd", i);
    });
}

// ---- comparison ------------------------------------------------------------------------

namespace {

// The records numbered by an integer value; any two of them compare through it.
PyTypeObject *const int_valued_types[] = {&BackgroundData_Type, &RoomTileData_Type, &ZelRoom_Type};

bool is_int_valued(PyObject *o) {
    return std::any_of(std::begin(int_valued_types), std::end(int_valued_types),
                       [o](PyTypeObject *t) { return Py_IS_TYPE(o, t); });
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

// True or False for operator `op` from a three-way result c (-1, 0, 1).
PyObject *three_way_result(int c, int op) {
    Py_RETURN_RICHCOMPARE(c, 0, op);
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
        return three_way_result((left > right) - (left < right), op);
    });
}

// ---- unpickling helpers ----------------------------------------------------------------

namespace qv {

void raise_empty_field(PyObject *record, const char *field) {
    raise(PyExc_AttributeError, "'%.200s' object has no attribute '%s'", type_name(record), field);
}

Owned state_items(PyObject *state, const char *kind) {
    QV_REQUIRE(PyList_Check(state) || PyTuple_Check(state), PyExc_TypeError,
               "%s.__setstate__() state must be a tuple or list, not %.200s", kind,
               type_name(state));
    // A copy of the item array itself: iterating a list or tuple subtype runs its __iter__,
    // which may yield other items, or fewer than the size checked.
    return Owned::check(PyList_Check(state) ? PyList_AsTuple(state)
                                            : PyTuple_GetSlice(state, 0, PyTuple_GET_SIZE(state)));
}

Owned checked_state(PyObject *state, Py_ssize_t size, const char *kind) {
    Owned items = state_items(state, kind);
    Py_ssize_t n = PyTuple_GET_SIZE(items.get());
    QV_REQUIRE(n == size, PyExc_ValueError, "%s.__setstate__() state must have %zd items, not %zd",
               kind, size, n);
    return items;
}

PyObject *state_number(PyObject *state, Py_ssize_t i, const char *kind) {
    QV_REQUIRE(i >= 0 && i < PyTuple_GET_SIZE(state), PyExc_IndexError,
               "%s.__setstate__() state has no item %zd", kind, i);
    PyObject *item = PyTuple_GET_ITEM(state, i);
    QV_REQUIRE(PyNumber_Check(item), PyExc_TypeError,
               "%s.__setstate__() state item %zd must be a number, not %.200s", kind, i,
               type_name(item));
    return item;
}

int seqi(PyObject *state, Py_ssize_t i, const char *kind) {
    long long value = int_value(state_number(state, i, kind));
    QV_REQUIRE(value >= INT_MIN && value <= INT_MAX, PyExc_OverflowError,
               "%s.__setstate__() state item %zd must fit a 32-bit int, not %lld", kind, i, value);
    return int(value);
}

void call_loader(HostFn loader, PyObject *args) {
    Owned fn = Owned::ref(host(loader)); // the loader may rebind the host while it runs
    Owned result = Owned::steal(PyObject_CallObject(fn.get(), args));
    if (!result) {
        PySys_WriteStderr("An exception occurred!\n");
        throw_error();
    }
}

void publish_record(PyObject *name, PyObject *record) {
    if (!PyUnicode_Check(name))
        return;
    if (PyDict_SetItem(zelapi__dict__, name, record) < 0) {
        PySys_WriteStdout("Retnull\n");
        flush_stdout();
        throw_error();
    }
}

} // namespace qv

// ---- Floatlist8 ------------------------------------------------------------------------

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
    return three_way_result(y > x ? -1 : x > y ? 1 : 0, op);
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

// ---- Beancounter -----------------------------------------------------------------------

namespace {

PyObject *Beancounter_int(PyObject *self) {
    return PyLong_FromLong(reinterpret_cast<Beancounter *>(self)->count);
}

PyNumberMethods Beancounter_as_number = {
    .nb_int = Beancounter_int,
};

// (Beancounter, (), (count,)): a saved or copied counter keeps its count.
PyObject *Beancounter_reduce(PyObject *self, PyObject *) {
    return Py_BuildValue("O()(i)", Py_TYPE(self), reinterpret_cast<Beancounter *>(self)->count);
}

PyObject *Beancounter_setstate(PyObject *self, PyObject *arg) {
    return guard([&] {
        Owned state = checked_state(arg, 1, "Beancounter");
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
