// quorvel_testhooks: the private hooks of the tests and benchmarks, an extension module of
// its own that is built beside the package and never installed. Its functions run quorvel's
// own compiled code, reached through the table quorvel exports (entry/testhooks_api.h).
#pragma once

#include "entry/testhooks_api.h"
#include "module/args.h"

namespace qv::hooks {

// quorvel's table, imported when this module is.
const TesthooksApi &api();

// Throws with the error set when an entry of the table returned -1.
inline void check_api(int rc) {
    if (rc < 0)
        throw_error();
}

// Argument `i` of `sig` as text: TypeError unless a str.
const char *text_arg(PyObject *o, const Signature &sig, size_t i);

// The function tables of the pixels, particles and rooms hooks.
extern PyMethodDef pixel_hooks[];
extern PyMethodDef particle_hooks[];
extern PyMethodDef room_hooks[];

} // namespace qv::hooks
