#include "rooms/instance_errors.h"

#include "module/args.h"
#include "module/checks.h"
#include "module/names.h"

#include <string>

namespace qv::rooms {

namespace {

constexpr const char *kFields[9] = {"sprite_index", "image_index",  "x",           "y",
                                    "image_xscale", "image_yscale", "image_angle", "image_blend",
                                    "image_alpha"};

// getattr(o, name) or null, with no error left; `name` is one of names() (module/names.h says
// why a name made from C text at each failure would be memory kept).
Owned attr_or_null(PyObject *o, PyObject *name) {
    Owned value = Owned::steal(PyObject_GetAttr(o, name));
    if (!value)
        PyErr_Clear();
    return value;
}

bool is_text(PyObject *o) {
    return PyUnicode_Check(o) || PyBytes_Check(o) || PyByteArray_Check(o);
}

bool is_number(PyObject *o) {
    o = script_value_of(o);
    return !is_text(o) && PyNumber_Check(o);
}

// A sprite: `subimages` holding at least one frame.
bool is_sprite(PyObject *o) {
    Owned frames = attr_or_null(o, names().subimages);
    const Py_ssize_t count = frames ? PyObject_Size(frames.get()) : -1;
    if (count < 0)
        PyErr_Clear();
    return count > 0;
}

// A colour: a number, or a sequence whose first three items are numbers. The value a ZelVar
// stands for is held: the sequence's own code may empty the variable.
bool is_colour(PyObject *variable) {
    Owned held = Owned::ref(script_value_of(variable));
    PyObject *o = held.get();
    if (is_number(o))
        return true;
    if (is_text(o) || !PySequence_Check(o) || PySequence_Size(o) < 3) {
        PyErr_Clear();
        return false;
    }
    for (Py_ssize_t i = 0; i < 3; ++i) {
        Owned item = Owned::steal(PySequence_GetItem(o, i));
        if (!item || !is_number(item.get())) {
            PyErr_Clear();
            return false;
        }
    }
    return true;
}

// True when checked mode takes `o` in `unit`.
bool in_unit(PyObject *o, const char *field, Unit unit) {
    try {
        check_unit(o, "Room_Draw", field, unit);
        return true;
    } catch (const PyErrorSet &) {
        PyErr_Clear();
        return false;
    }
}

bool of_its_kind(int field, PyObject *value) {
    switch (field) {
    case 0:
        return is_sprite(value);
    case 7:
        return is_colour(value) && in_unit(value, kFields[field], Unit::colour_or_rgb);
    case 8:
        return is_number(value) && in_unit(value, kFields[field], Unit::opacity);
    default:
        return is_number(value);
    }
}

// ", image_xscale = '2'" for the first field of the wrong kind, else "".
Owned wrong_field(PyObject *const values[9]) {
    for (int i = 0; i < 9; ++i)
        if (values[i] == nullptr)
            return Owned();
    for (int i = 0; i < 9; ++i) {
        if (of_its_kind(i, values[i]))
            continue;
        Owned text = Owned::steal(PyUnicode_FromFormat(", %s = %R", kFields[i], values[i]));
        if (!text)
            PyErr_Clear();
        return text;
    }
    return Owned();
}

// "instance 100003 (<repr>) of object 'hero'", each part left out where it cannot be read.
Owned instance_text(PyObject *o) {
    Owned id = attr_or_null(o, names().id);
    Owned text = Owned::steal(id ? PyUnicode_FromFormat("instance %S (%R)", id.get(), o)
                                 : PyUnicode_FromFormat("instance %R", o));
    Owned object = attr_or_null(o, names().object_index);
    Owned name = object ? attr_or_null(object.get(), names().name) : Owned();
    if (text && name)
        text = Owned::steal(PyUnicode_FromFormat("%U of object %R", text.get(), name.get()));
    if (!text)
        PyErr_Clear();
    return text;
}

} // namespace

void name_the_instance(PyObject *o, PyObject *const values[9]) {
    PendingError error = PendingError::fetch();
    Owned where = instance_text(o);
    Owned field = wrong_field(values);
    error.restore();
    if (!where)
        return;
    if (field)
        add_context("Room_Draw(): %U%U", where.get(), field.get());
    else
        add_context("Room_Draw(): %U", where.get());
}

} // namespace qv::rooms
