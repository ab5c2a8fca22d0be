// Calls into Python with a fixed number of arguments.
#pragma once

#include "module/pyref.h"

namespace qv {

// func(self) and func(self, a, b, c): new references; throw with the callee's error.
inline Owned invoke(PyObject *func, PyObject *self) {
    return Owned::check(PyObject_CallOneArg(func, self));
}

inline Owned invoke_4(PyObject *func, PyObject *self, PyObject *a, PyObject *b, PyObject *c) {
    PyObject *args[] = {self, a, b, c};
    return Owned::check(PyObject_Vectorcall(func, args, 4, nullptr));
}

} // namespace qv
