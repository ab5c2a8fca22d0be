// InstanceList: a list subtype whose own operations store and find instances.
//
// Resolution of a value x, as append, insert, remove and item assignment do it:
//     v = x's first cell if type(x) is ZelVar else x
//     if type(v) in (base_type, zero_type, particlesystem_type): return v   # exact types
//     return instances_dict[int(v)]                                          # LookupError if
//     absent
// with the registry of RegisterInstancesDict (RuntimeError before it).
//
// remove(x) takes out the first item that *is* the resolved instance: no item's comparison is
// ever called, and the tail moves down in place (the allocation stays as it was).
//
// Invariant of this type's own operations: what they store is an instance, never an id or a
// ZelVar, with one reference held by the list. Everything else (extend, slices, l[i] = x in
// a script, which goes through the list's mapping slot) is the list's and stores as given.
#include "rooms/instancelist.h"

#include "module/args.h"
#include "module/host.h"
#include "module/types.h"
#include "values/zelvar.h"

#include <climits>
#include <cstring>

using namespace qv;

namespace {

bool is_registered_instance_type(PyTypeObject *type, const Registry &registry) {
    PyObject *t = reinterpret_cast<PyObject *>(type);
    return t == registry.objectinstancezero_type.get() ||
           t == registry.objectinstancebase_type.get() || t == registry.particlesystem_type.get();
}

// The instance `x` stands for, a new reference. `sig` and `i` name the argument in errors.
Owned resolve_instance(PyObject *x, const Signature &sig, size_t i) {
    Owned value = Owned::ref(unwrap_zelvar(x));
    if (is_registered_instance_type(Py_TYPE(value.get()), registry()))
        return value;
    const long long id = int_arg(value.get(), sig, i, LLONG_MIN, LLONG_MAX);
    // The conversion may have run Python code, even RegisterInstancesDict: the registry is
    // read after it, and the dictionary held while a key's __eq__ may run.
    Owned instances = registry().instances_dict;
    Owned key = Owned::check(PyLong_FromLongLong(id));
    Owned instance;
    if (PyDict_CheckExact(instances.get())) {
        instance = Owned::ref(PyDict_GetItemWithError(instances.get(), key.get()));
        if (!instance && PyErr_Occurred())
            throw_error();
    } else {
        instance = Owned::steal(PyObject_GetItem(instances.get(), key.get()));
        if (!instance) {
            if (!PyErr_ExceptionMatches(PyExc_KeyError))
                throw_error();
            PyErr_Clear();
        }
    }
    QV_REQUIRE(instance, PyExc_LookupError, "%s(): no instance with id %lld", sig.function, id);
    return instance;
}

// Index of the first item that is `o` itself, -1 when none is. Makes no calls into Python.
Py_ssize_t identity_index(PyObject *self, PyObject *o) {
    PyObject **items = reinterpret_cast<PyListObject *>(self)->ob_item;
    const Py_ssize_t n = PyList_GET_SIZE(self);
    for (Py_ssize_t i = 0; i < n; ++i)
        if (items[i] == o)
            return i;
    return -1;
}

// ---- the list's slots, handed over ----

void InstanceList_dealloc(PyObject *self) {
    PyList_Type.tp_dealloc(self);
}

// Visits every item, from the last to the first.
int InstanceList_traverse(PyObject *self, visitproc visit, void *arg) {
    for (Py_ssize_t i = PyList_GET_SIZE(self); --i >= 0;)
        Py_VISIT(PyList_GET_ITEM(self, i));
    return 0;
}

int InstanceList_clear(PyObject *self) {
    return PyList_Type.tp_clear(self);
}

// ---- sequence slots ----

Py_ssize_t InstanceList_length(PyObject *self) {
    return PyList_GET_SIZE(self);
}

// Item assignment from C (PySequence_SetItem): the value is resolved; deletion is the list's.
// Python code reaches the list's own assignment instead (see add_InstanceList).
int InstanceList_assitem(PyObject *self, Py_ssize_t i, PyObject *value) {
    if (value == nullptr)
        return PyList_Type.tp_as_sequence->sq_ass_item(self, i, nullptr);
    return guard_int([&] {
        static const Signature sig{"InstanceList.__setitem__", {"index", "value"}};
        QV_REQUIRE(i >= 0 && i < PyList_GET_SIZE(self), PyExc_IndexError,
                   "InstanceList assignment index out of range");
        Owned instance = resolve_instance(value, sig, 1);
        // The resolution may have run Python code that shortened the list.
        QV_REQUIRE(i < PyList_GET_SIZE(self), PyExc_IndexError,
                   "InstanceList assignment index out of range");
        PyObject **slot = &reinterpret_cast<PyListObject *>(self)->ob_item[i];
        PyObject *old = *slot;
        *slot = instance.release();
        Py_XDECREF(old); // last: its release may run Python code
        return 0;
    });
}

// ---- methods ----

PyObject *InstanceList_append(PyObject *self, PyObject *arg) {
    return guard([&] {
        static const Signature sig{"InstanceList.append", {"instance"}};
        Owned instance = resolve_instance(arg, sig, 0);
        check(PyList_Append(self, instance.get()));
        return Owned::none();
    });
}

// insert(index, instance) with the list's rules: a negative index counts from the end, and
// positions are clamped to the list.
PyObject *InstanceList_insert(PyObject *self, PyObject *args) {
    return guard([&] {
        static const Signature sig{"InstanceList.insert", {"index", "instance"}};
        long index = 0;
        PyObject *arg = nullptr;
        parse_args(args, sig, index, arg);
        Owned instance = resolve_instance(arg, sig, 1);
        check(PyList_Insert(self, index, instance.get()));
        return Owned::none();
    });
}

PyObject *InstanceList_remove(PyObject *self, PyObject *arg) {
    return guard([&] {
        static const Signature sig{"InstanceList.remove", {"instance"}};
        Owned instance = resolve_instance(arg, sig, 0);
        // Size and items are read after the resolution, which may have run Python code; the
        // scan and the shift below run none.
        const Py_ssize_t p = identity_index(self, instance.get());
        QV_REQUIRE(p >= 0, PyExc_LookupError, "InstanceList.remove(x): x not in list");
        PyObject **items = reinterpret_cast<PyListObject *>(self)->ob_item;
        const Py_ssize_t n = PyList_GET_SIZE(self);
        PyObject *removed = items[p];
        std::memmove(&items[p], &items[p + 1], size_t(n - p - 1) * sizeof(PyObject *));
        items[n - 1] = nullptr;
        Py_SET_SIZE(self, n - 1);
        Py_DECREF(removed); // the list is consistent again; `instance` keeps it alive
        return Owned::none();
    });
}

// (InstanceList, (), tuple of the items)
PyObject *InstanceList_reduce(PyObject *self, PyObject *) {
    return guard([&] {
        Owned items = Owned::check(PyList_AsTuple(self));
        return Py_BuildValue("O()O", Py_TYPE(self), items.get());
    });
}

// Replaces the whole content with the items of `state`, unresolved, as l[:] = state does;
// a state that cannot be assigned raises the slice assignment's error and changes nothing.
PyObject *InstanceList_setstate(PyObject *self, PyObject *state) {
    return guard([&] {
        check(PyList_SetSlice(self, 0, PY_SSIZE_T_MAX, state));
        return Owned::none();
    });
}

PySequenceMethods InstanceList_as_sequence = {
    .sq_length = InstanceList_length,
    .sq_ass_item = InstanceList_assitem,
};

PyMethodDef InstanceList_methods[] = {
    {"append", InstanceList_append, METH_O, "append($self, instance, /)\n--\n\nAdd an instance"},
    {"remove", InstanceList_remove, METH_O,
     "remove($self, instance, /)\n--\n\nRemove an instance."},
    {"insert", InstanceList_insert, METH_VARARGS,
     "insert($self, index, instance, /)\n--\n\nInsert an instance into the list."},
    {"__reduce__", InstanceList_reduce, METH_NOARGS, "__reduce__($self, /)\n--\n\n"},
    {"__setstate__", InstanceList_setstate, METH_O, "__setstate__($self, state, /)\n--\n\n"},
    {nullptr, nullptr, 0, nullptr},
};

} // namespace

// The base (list) is set when the type is registered, before it is readied.
PyTypeObject InstanceList_Type = {
    .ob_base = {PyObject_HEAD_INIT(nullptr) 0},
    .tp_name = "quorvel.InstanceList",
    .tp_basicsize = sizeof(PyListObject),
    .tp_dealloc = InstanceList_dealloc,
    .tp_as_sequence = &InstanceList_as_sequence,
    .tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC,
    .tp_doc = "InstanceList",
    .tp_traverse = InstanceList_traverse,
    .tp_clear = InstanceList_clear,
    .tp_methods = InstanceList_methods,
};

int add_InstanceList(PyObject *module) {
    Py_INCREF(&PyList_Type);
    InstanceList_Type.tp_base = &PyList_Type;
    if (PyType_Ready(&InstanceList_Type) < 0)
        return -1;
    // Readying made __setitem__ and __delitem__ wrappers of the sequence slot, which take int
    // indices only; without them l.__setitem__(...) is the list's, as l[i] = x and slices are.
    // The resolving slot stays for C code (PySequence_SetItem).
    PyObject *dict = InstanceList_Type.tp_dict;
    if (PyDict_DelItemString(dict, "__setitem__") < 0 ||
        PyDict_DelItemString(dict, "__delitem__") < 0)
        return -1;
    PyType_Modified(&InstanceList_Type);
    return add_type(module, &InstanceList_Type, "InstanceList");
}
