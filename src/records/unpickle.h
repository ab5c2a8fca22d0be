// What the record unpicklers share beyond reading the state (module/pickled_state.h): the
// host's image loaders, and entering a record into the scripts' namespace.
#pragma once

#include "module/host.h"
#include "module/pyref.h"

namespace qv {

// The AttributeError that reading an empty object field of a record raises.
[[noreturn]] void raise_empty_field(PyObject *record, const char *field);

// Runs a host image loader for a record being unpickled. When the loader raises, writes
// "An exception occurred!" to standard error and lets the host's exception stand.
void call_loader(HostFn loader, PyObject *args);

// Enters an unpickled record into zelapi's namespace under its name, so scripts can refer
// to it by name. Only text names are entered: a module namespace with other keys breaks
// dir() and attribute lookup on Python 3. A failed store writes "Retnull" to standard output.
void publish_record(PyObject *name, PyObject *record);

} // namespace qv
