// The self stack: zelapi.self is the instance the scripting layer runs as; draw code runs
// with its instance pushed, and the previous one is restored afterwards.
//
//   PushSelf(o):  zelapi.py_self_stack.append(zelapi.self); zelapi.self = o
//   PopSelf():    zelapi.self = zelapi.py_self_stack[-1]; del zelapi.py_self_stack[-1]
#include "module/diagnostic.h"
#include "module/host.h"
#include "module/state.h"
#include "module/names.h"
#include "rooms/rooms.h"

namespace qv::rooms {

void PushSelf(PyObject *o) {
    const Names &n = names();
    // A zelapi without `self` yet saves None.
    Owned current = Owned::steal(PyObject_GetAttr(host_module(HostModule::zelapi).get(), n.self));
    if (!current) {
        if (!PyErr_ExceptionMatches(PyExc_AttributeError))
            throw_error();
        PyErr_Clear();
        current = Owned::none();
    }
    Owned stack = host(HostFn::py_self_stack);
    if (PyList_CheckExact(stack.get()))
        check(PyList_Append(stack.get(), current.get()));
    else
        Owned::check(PyObject_CallMethodOneArg(stack.get(), n.append, current.get()));
    set_attr(host_module(HostModule::zelapi).get(), n.self, o);
}

void PopSelf() {
    Owned stack = host(HostFn::py_self_stack);
    const Py_ssize_t size = check(PyObject_Size(stack.get()));
    if (size == 0) {
        diagnostic("Error in PyList_GetItem %d\n", int(size - 1));
        return;
    }
    Owned saved = Owned::check(PySequence_GetItem(stack.get(), size - 1));
    set_attr(host_module(HostModule::zelapi).get(), names().self, saved.get());
    check(PySequence_DelItem(stack.get(), size - 1));
}

} // namespace qv::rooms
