/*
 * Walks a definition and its children in preorder, through Python attributes, stopping at the
 * first whose instances are not empty.
 */
#include "rooms/objects.h"

#include "module/names.h"

namespace qv::rooms {

Owned GetFirstInstance(PyObject *o) {
    const Names &n = names();
    Owned instances = attr(o, n.instances);
    const Py_ssize_t count = check(PyObject_Size(instances.get()));
    if (count > 0)
        return Owned::check(PySequence_GetItem(instances.get(), 0));
    // The tuple keeps the children alive and their count fixed while the recursion runs Python
    // code.
    Owned children = Owned::check(PySequence_Tuple(attr(o, n.children).get()));
    // A definition that is its own descendant must not recurse without end.
    if (Py_EnterRecursiveCall(" in GetFirstInstance"))
        throw_error();
    // Declared only after a successful entry, so a return or throw below leaves exactly once.
    struct Leave {
        ~Leave() { Py_LeaveRecursiveCall(); }
    } leave;
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(children.get()); ++i) {
        Owned found = GetFirstInstance(PyTuple_GET_ITEM(children.get(), i));
        if (found)
            return found;
    }
    return Owned();
}

} // namespace qv::rooms
