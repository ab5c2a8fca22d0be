/*
 * Last steps of unpickling a record: the host loader runs on it, then it is stored by name, and a
 * Python error in either step leaves as a C++ throw.
 */
#include "records/unpickle.h"

#include "module/debug.h"
#include "module/state.h"

namespace qv {

void raise_empty_field(PyObject *record, const char *field) {
    raise(PyExc_AttributeError, "'%.200s' object has no attribute '%s'", type_name(record), field);
}

void call_loader(HostFn loader, PyObject *args) {
    Owned fn = host(loader); // held: the loader may rebind the host while it runs
    // Only success matters here; the loader's return value is dropped.
    Owned result = Owned::steal(PyObject_CallObject(fn.get(), args));
    if (!result) {
        PySys_WriteStderr("An exception occurred!\n");
        throw_error();
    }
}

void publish_record(PyObject *name, PyObject *record) {
    // A name of None, which a new sprite has, is skipped without an error.
    if (!PyUnicode_Check(name))
        return;
    // Replaces any entry already under this name.
    if (PyDict_SetItem(host_module(HostModule::zelapi_namespace).get(), name, record) < 0) {
        PySys_WriteStdout("Retnull\n");
        flush_stdout();
        throw_error();
    }
}

} // namespace qv
