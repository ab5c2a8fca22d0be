/*
 * Turns the argument of __setstate__ into a tuple, checks its length, then converts single items.
 * The tuple from checked_state() must outlive the item that state_number() lends out.
 */
#include "module/pickled_state.h"

#include "module/args.h"

#include <climits>

namespace qv {

// A list or tuple subtype is copied; an exact tuple may come back as itself with another
// reference, which serves as well because its items cannot be replaced.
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
    // The tuple macros check neither type nor index, so `state` must already be a tuple.
    QV_REQUIRE(i >= 0 && i < PyTuple_GET_SIZE(state), PyExc_IndexError,
               "%s.__setstate__() state has no item %zd", kind, i);
    PyObject *item = PyTuple_GET_ITEM(state, i);
    QV_REQUIRE(PyNumber_Check(item), PyExc_TypeError,
               "%s.__setstate__() state item %zd must be a number, not %.200s", kind, i,
               type_name(item));
    return item;
}

int seqi(PyObject *state, Py_ssize_t i, const char *kind) {
    // Read wide first, so that 2147483648 raises OverflowError instead of being narrowed by the
    // cast.
    long long value = int_value(state_number(state, i, kind));
    QV_REQUIRE(value >= INT_MIN && value <= INT_MAX, PyExc_OverflowError,
               "%s.__setstate__() state item %zd must fit a 32-bit int, not %lld", kind, i, value);
    return int(value);
}

} // namespace qv
