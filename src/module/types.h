// Type registration shared by every type's add_<type>(module), and the entries of their
// attribute tables.
#pragma once

#include "module/pyref.h"

#include <structmember.h>

namespace qv {

// Readies `type` and adds it to `module` under `name` (one reference given to the module).
// Returns 0, or -1 with an exception set.
inline int add_type(PyObject *module, PyTypeObject *type, const char *name) {
    if (PyType_Ready(type) < 0)
        return -1;
    Py_INCREF(type);
    if (PyModule_AddObject(module, name, reinterpret_cast<PyObject *>(type)) < 0) {
        Py_DECREF(type);
        return -1;
    }
    return 0;
}

// One entry of a record's attribute table (`type` is T_INT, T_OBJECT, ...); the tables' macros
// spell the field once through it.
constexpr PyMemberDef member(const char *name, int type, Py_ssize_t offset,
                             const char *doc = nullptr) {
    return PyMemberDef{name, type, offset, 0, doc};
}

} // namespace qv
