// Type registration shared by every type's add_<type>(module).
#pragma once

#include "module/pyref.h"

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

} // namespace qv
