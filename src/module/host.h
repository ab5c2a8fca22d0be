// The host runtime's callables and attributes, bound by RegisterInstancesDict.
#pragma once

#include "module/host_bindings.h"
#include "module/pyref.h"

namespace qv {

// The bound object, a reference of the caller's own: Python code the caller runs may rebind
// the host and release the binding's. RuntimeError naming it when it is not bound: before
// RegisterInstancesDict, or when the host lacked it at the last call.
Owned host(HostFn which);

// The four registry objects of RegisterInstancesDict, a reference to each held for the
// caller; RuntimeError before it.
struct Registry {
    Owned instances_dict;
    Owned objectinstancebase_type;
    Owned objectinstancezero_type;
    Owned particlesystem_type;
};
Registry registry();

// {"zel6.Room_Compile": bound object or None, ...}, for inspection of the host wiring.
Owned bindings_dict();

} // namespace qv

PyObject *RegisterInstancesDict(PyObject *self, PyObject *args);
