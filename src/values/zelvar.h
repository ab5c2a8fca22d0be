// ZelVar: the scripting layer's variable, a scalar that is at once a one- or two-dimensional
// array growing on assignment. Other subsystems unwrap script values through unwrap_zelvar.
#pragma once

#include "module/pyref.h"

#include <cstdint>

// members holds arraylen * array2Dlen cells; cell (i, j) is members[j * arraylen + i], so the
// first index varies fastest and a one-index subscript k is cell (k, 0). A cell is one owned
// reference or null (empty, reads as 0). members is null exactly when the variable has been
// cleared by the collector, and then both extents are 0.
struct ZelVar_Object {
    PyObject ob_base; // PyObject_HEAD
    int32_t magic;    // 0xC0FFEE55 from allocation on; nothing reads it
    int32_t arraylen;
    int32_t array2Dlen;
    PyObject **members;
};

extern PyTypeObject ZelVar_Type;

int add_ZelVar(PyObject *module);

namespace qv {

// The int 0 that an empty cell stands for (one reference held for the process).
extern PyObject *zelvar_zero;

// A script value as a plain value: the first cell of an exact ZelVar, else `o` itself.
// An empty first cell (a variable that was allocated but never initialised, or cleared by
// the collector) gives 0, what reading that cell gives. Never a ZelVar: cells never hold one.
// Borrowed, and only for as long as the cell is not rewritten: take a reference before
// running Python code that could reach the variable.
inline PyObject *unwrap_zelvar(PyObject *o) {
    if (Py_TYPE(o) != &ZelVar_Type)
        return o;
    auto *v = reinterpret_cast<ZelVar_Object *>(o);
    PyObject *first = v->members != nullptr ? v->members[0] : nullptr;
    return first != nullptr ? first : zelvar_zero;
}

} // namespace qv
