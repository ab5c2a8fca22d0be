// Floatlist8: eight doubles stored inline, one per view or background slot. As a bare value
// it stands for f[0] (int, float, text, ordering, arithmetic); room drawing reads and writes
// f[] directly.
#pragma once

#include "module/pyref.h"

struct Floatlist8 {
    PyObject_HEAD;
    double f[8];
};

extern PyTypeObject Floatlist8_Type;

int add_Floatlist8(PyObject *module);

namespace qv {

inline bool is_floatlist8(PyObject *o) {
    return Py_IS_TYPE(o, &Floatlist8_Type);
}

// A new list of eight zeros.
Owned floatlist8_new();

} // namespace qv
