// Integer conversion of script values.
//
// Scripts hand over ints, floats, bools and ZelVars where a C integer is wanted; like the
// runtime's old integer conversion, every number is accepted and floats truncate toward zero:
//     as_long(x) == int(x)        (ZelVar through its __int__)
#pragma once

#include "module/pyref.h"

#include <climits>

namespace qv {

// int(o) as a C long; TypeError for non-numbers, OverflowError past the C range.
inline long as_long(PyObject *o) {
    Owned number = Owned::check(PyNumber_Long(o));
    long value = PyLong_AsLong(number.get());
    if (value == -1 && PyErr_Occurred())
        throw_error();
    return value;
}

// int(o) as a C int, OverflowError outside [INT_MIN, INT_MAX].
inline int as_int(PyObject *o) {
    long value = as_long(o);
    QV_REQUIRE(value >= INT_MIN && value <= INT_MAX, PyExc_OverflowError,
               "integer %ld does not fit a C int", value);
    return static_cast<int>(value);
}

} // namespace qv
