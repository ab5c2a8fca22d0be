// Beancounter: a shared counter that particles raise while they hold it and lower when they
// let it go; scripts read it as int(counter).
#pragma once

#include "module/pyref.h"

struct Beancounter {
    PyObject_HEAD;
    int count;
};

extern PyTypeObject Beancounter_Type;

int add_Beancounter(PyObject *module);

namespace qv {

// The counter `o`; TypeError "`what` must be quorvel.Beancounter, not X" for any other
// object (exact type: the type cannot be subclassed).
inline Beancounter *beancounter_of(PyObject *o, const char *what) {
    QV_REQUIRE(Py_IS_TYPE(o, &Beancounter_Type), PyExc_TypeError,
               "%s must be quorvel.Beancounter, not %.200s", what, type_name(o));
    return reinterpret_cast<Beancounter *>(o);
}

inline void beancounter_increment(Beancounter *b) {
    ++b->count;
}

inline void beancounter_decrement(Beancounter *b) {
    --b->count;
}

} // namespace qv
