// ZelInstance: the instance base type with its drawing attributes as fields and the draw
// record beside them.
//
// The fields are member slots, so that game code reads and writes self.x as fast as an
// attribute of the instance's dictionary (the interpreter specialises both). A write does
// not touch the record: the frame compares each field with the value its record entry was
// made from (held, so no other object can come to the same address) and converts again only
// what changed, before it draws.
#include "rooms/instance.h"

#include "module/args.h"
#include "module/names.h"
#include "module/types.h"

#include <array>
#include <climits>
#include <cstddef>

using namespace qv;

namespace {

ZelInstance *as_instance(PyObject *o) {
    return reinterpret_cast<ZelInstance *>(o);
}

// The names of the fields, by DrawField.
std::array<PyObject *, kDrawFields> field_names() {
    const Names &n = names();
    return {n.py_Draw,      n.sprite_index, n.image_index, n.x,           n.y,
            n.image_xscale, n.image_yscale, n.image_angle, n.image_blend, n.image_alpha};
}

// The type's own member descriptors, by DrawField, taken once it is ready.
std::array<PyObject *, kDrawFields> g_descriptors{};

// A number as draw_sprite_ext converts it to a double, when that runs no Python code and
// cannot fail: an exact float, or an exact int within the double range.
bool simple_double(PyObject *o, double &out) {
    if (PyFloat_CheckExact(o)) {
        out = PyFloat_AS_DOUBLE(o);
        return true;
    }
    if (!PyLong_CheckExact(o))
        return false;
    out = PyLong_AsDouble(o);
    if (out == -1.0 && PyErr_Occurred()) {
        PyErr_Clear(); // too large: the conversion of the full path raises it
        return false;
    }
    return true;
}

// The subimage: an exact int within the C int.
bool simple_int(PyObject *o, int &out) {
    if (!PyLong_CheckExact(o))
        return false;
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(o, &overflow);
    if (overflow != 0 || v < INT_MIN || v > INT_MAX)
        return false;
    out = int(v);
    return true;
}

// Converts field f's value into the record; false when it is not simple.
bool convert_field(ZelInstance *inst, int f, PyObject *o) {
    SpriteValues &r = inst->record;
    switch (f) {
    case kSpriteIndex:
        return true; // passed as it is
    case kImageIndex:
        return simple_int(o, r.subimg);
    case kX:
        return simple_double(o, r.x);
    case kY:
        return simple_double(o, r.y);
    case kImageXscale:
        return simple_double(o, r.xscale);
    case kImageYscale:
        return simple_double(o, r.yscale);
    case kImageAngle:
        return simple_double(o, r.angle);
    case kImageBlend:
        r.has_rgb = PyLong_CheckExact(o);
        if (r.has_rgb)
            r.rgb = colour_value(o); // an exact int's low 24 bits: no Python code, no error
        return r.has_rgb;
    case kImageAlpha:
        return simple_double(o, r.alpha);
    default:
        return false;
    }
}

} // namespace

namespace qv {

bool refresh_record(ZelInstance *inst) {
    Owned released[kDrawFields];
    for (int f = kSpriteIndex; f < kDrawFields; ++f) {
        PyObject *now = inst->fields[f];
        if (now == inst->seen[f])
            continue;
        released[f] = Owned::steal(inst->seen[f]);
        inst->seen[f] = Py_XNewRef(now);
        const bool simple = now != nullptr && convert_field(inst, f, now);
        inst->simple = simple ? inst->simple | (1u << f) : inst->simple & ~(1u << f);
    }
    for (Owned &old : released)
        old = Owned(); // may run a finaliser, which may change the fields again
    // The record stays what the values it holds give, whatever a finaliser changed since.
    return record_simple(inst);
}

ZelInstance *record_instance(PyObject *o) {
    static PyTypeObject *type = nullptr; // the last type asked, compared, never followed
    static unsigned int version = 0;
    static bool answer = false;
    PyTypeObject *t = Py_TYPE(o);
    if (t == &ZelInstance_Type)
        return as_instance(o);
    if (t != type || version == 0 || t->tp_version_tag != version) {
        bool ours =
            PyType_IsSubtype(t, &ZelInstance_Type) && t->tp_getattro == PyObject_GenericGetAttr;
        const auto fields = field_names();
        for (int f = 0; ours && f < kDrawFields; ++f)
            ours = _PyType_Lookup(t, fields[f]) == g_descriptors[f];
        type = t;
        version = PyType_HasFeature(t, Py_TPFLAGS_VALID_VERSION_TAG) ? t->tp_version_tag : 0;
        answer = ours;
    }
    return answer ? as_instance(o) : nullptr;
}

} // namespace qv

namespace {

// -- slots --------------------------------------------------------------------------------

// object's own allocation, which also lays out a subclass's managed dictionary (its values
// in line, as for a plain class); the arguments are the initialiser's.
PyObject *ZelInstance_new(PyTypeObject *type, PyObject *, PyObject *) {
    Owned none = Owned::steal(PyTuple_New(0));
    return none ? PyBaseObject_Type.tp_new(type, none.get(), nullptr) : nullptr;
}

int ZelInstance_init(PyObject *self, PyObject *args, PyObject *kwds) {
    if (PyTuple_GET_SIZE(args) != 0 || (kwds != nullptr && PyDict_GET_SIZE(kwds) != 0)) {
        PyErr_Format(PyExc_TypeError, "%.200s() takes no arguments", Py_TYPE(self)->tp_name);
        return -1;
    }
    return 0;
}

int ZelInstance_traverse(PyObject *self, visitproc visit, void *arg) {
    ZelInstance *inst = as_instance(self);
    for (PyObject *field : inst->fields)
        Py_VISIT(field);
    for (PyObject *seen : inst->seen)
        Py_VISIT(seen);
    return 0; // a subclass's traversal visits its dictionary and type
}

int ZelInstance_clear(PyObject *self) {
    ZelInstance *inst = as_instance(self);
    for (PyObject *&field : inst->fields)
        Py_CLEAR(field);
    for (PyObject *&seen : inst->seen)
        Py_CLEAR(seen);
    inst->simple = 0;
    return 0;
}

// A subclass's deallocation releases its type after this (the type is static).
void ZelInstance_dealloc(PyObject *self) {
    PyObject_GC_UnTrack(self);
    if (as_instance(self)->weakrefs != nullptr)
        PyObject_ClearWeakRefs(self);
    ZelInstance_clear(self);
    Py_TYPE(self)->tp_free(self);
}

// -- methods ------------------------------------------------------------------------------

// The instance's dictionary (a subclass's) with its set fields added: what it is saved and
// copied as.
PyObject *ZelInstance_getstate(PyObject *self, PyObject *) {
    return guard([&] {
        ZelInstance *inst = as_instance(self);
        Owned dict = Owned::steal(PyObject_GenericGetDict(self, nullptr));
        if (!dict) {
            if (!PyErr_ExceptionMatches(PyExc_AttributeError))
                throw_error();
            PyErr_Clear(); // ZelInstance itself keeps no dictionary
        }
        Owned state = Owned::check(dict ? PyDict_Copy(dict.get()) : PyDict_New());
        const auto fields = field_names();
        for (int f = 0; f < kDrawFields; ++f)
            if (inst->fields[f] != nullptr)
                check(PyDict_SetItem(state.get(), fields[f], inst->fields[f]));
        return state;
    });
}

// Sets every (name, value) of a state as an attribute: fields to their fields, the rest into
// a subclass's dictionary.
PyObject *ZelInstance_setstate(PyObject *self, PyObject *state) {
    return guard([&] {
        QV_REQUIRE(PyDict_Check(state), PyExc_TypeError,
                   "__setstate__() argument must be dict, not %.200s", type_name(state));
        Owned items = Owned::check(PyDict_Items(state));
        for (Py_ssize_t i = 0; i < PyList_GET_SIZE(items.get()); ++i) {
            PyObject *item = PyList_GET_ITEM(items.get(), i);
            check(PyObject_SetAttr(self, PyTuple_GET_ITEM(item, 0), PyTuple_GET_ITEM(item, 1)));
        }
        return Owned::none();
    });
}

PyMethodDef ZelInstance_methods[] = {
    {"__getstate__", ZelInstance_getstate, METH_NOARGS,
     "__getstate__($self, /)\n--\n\nThe instance's attributes as a dict, its fields among "
     "them."},
    {"__setstate__", ZelInstance_setstate, METH_O,
     "__setstate__($self, state, /)\n--\n\nSet each attribute of a dict made by "
     "__getstate__."},
    {nullptr, nullptr, 0, nullptr},
};

#define FIELD(name, f)                                                                             \
    member(name, T_OBJECT_EX, offsetof(ZelInstance, fields) + (f) * sizeof(PyObject *))

PyMemberDef ZelInstance_members[] = {
    FIELD("py_Draw", kPyDraw),
    FIELD("sprite_index", kSpriteIndex),
    FIELD("image_index", kImageIndex),
    FIELD("x", kX),
    FIELD("y", kY),
    FIELD("image_xscale", kImageXscale),
    FIELD("image_yscale", kImageYscale),
    FIELD("image_angle", kImageAngle),
    FIELD("image_blend", kImageBlend),
    FIELD("image_alpha", kImageAlpha),
    {nullptr, 0, 0, 0, nullptr},
};

#undef FIELD

} // namespace

PyTypeObject ZelInstance_Type = {
    .ob_base = {PyObject_HEAD_INIT(nullptr) 0},
    .tp_name = "quorvel.ZelInstance",
    .tp_basicsize = sizeof(ZelInstance),
    .tp_dealloc = ZelInstance_dealloc,
    .tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE | Py_TPFLAGS_HAVE_GC,
    .tp_doc = "ZelInstance()\n--\n\nA base type for instances: the drawing attributes "
              "(py_Draw, sprite_index, image_index, x, y, image_xscale, image_yscale, "
              "image_angle, image_blend, image_alpha) are fields that Room_Draw reads "
              "directly.",
    .tp_traverse = ZelInstance_traverse,
    .tp_clear = ZelInstance_clear,
    .tp_weaklistoffset = offsetof(ZelInstance, weakrefs),
    .tp_methods = ZelInstance_methods,
    .tp_members = ZelInstance_members,
    .tp_init = ZelInstance_init,
    .tp_new = ZelInstance_new,
};

int add_ZelInstance(PyObject *module) {
    if (add_type(module, &ZelInstance_Type, "ZelInstance") < 0)
        return -1;
    const auto fields = field_names();
    for (int f = 0; f < kDrawFields; ++f)
        g_descriptors[f] = _PyType_Lookup(&ZelInstance_Type, fields[f]);
    return 0;
}
