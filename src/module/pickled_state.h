// Reading the state that __setstate__ is given (a value's or record's pickled state).
#pragma once

#include "module/pyref.h"

namespace qv {

// The items of a pickled state of `kind` objects as a new tuple, read from the item array
// (iterating a list or tuple subtype would run its __iter__), so they stay put while they are
// converted (a conversion may run Python code). TypeError unless a list or tuple.
Owned state_items(PyObject *state, const char *kind);

// state_items() of a state that must have exactly `size` items (ValueError otherwise),
// checked before any field changes.
Owned checked_state(PyObject *state, Py_ssize_t size, const char *kind);

// Item `i` of a checked state (borrowed), required to be a number: TypeError naming the item.
PyObject *state_number(PyObject *state, Py_ssize_t i, const char *kind);

// Item `i` of a checked state as a C int: int(item), floats truncated, OverflowError beyond
// the 32-bit range.
int seqi(PyObject *state, Py_ssize_t i, const char *kind);

} // namespace qv
