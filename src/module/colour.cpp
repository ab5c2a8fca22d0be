#include "module/colour.h"

#include "module/state.h"

namespace qv {

int32_t color_as_int(PyObject *o) {
    if (!PySequence_Check(o)) {
        Owned number = Owned::check(PyNumber_Long(o));
        return int32_t(PyLong_AsUnsignedLongMask(number.get()));
    }
    const Py_ssize_t size = PySequence_Size(o);
    if (size < 0)
        throw_error();
    if (size < 3)
        return state().COLOR_WHITE;
    const SDL_PixelFormat *f = screen("Room_Draw")->format;
    const int shifts[3] = {f->Rshift, f->Gshift, f->Bshift};
    uint32_t value = 0;
    for (int i = 0; i < 3; ++i) {
        Owned item = Owned::check(PySequence_GetItem(o, i));
        Owned number = Owned::check(PyNumber_Long(item.get()));
        const uint32_t c = uint32_t(PyLong_AsUnsignedLongMask(number.get()));
        if (c == uint32_t(-1) && PyErr_Occurred())
            throw_error();
        value += c << shifts[i];
    }
    return int32_t(value);
}

namespace {

Owned channel(PyObject *sequence, Py_ssize_t i) {
    Owned item = Owned::check(PySequence_GetItem(sequence, i));
    if (!PyNumber_Check(item.get()))
        return Owned::none();
    return Owned::check(PyNumber_Long(item.get()));
}

Owned channels(PyObject *sequence) {
    const Py_ssize_t size = PySequence_Size(sequence);
    if (size < 0)
        throw_error();
    if (size < 3 || size > 4)
        return Owned::check(PyTuple_New(0));
    Owned items[4];
    for (Py_ssize_t i = 0; i < size; ++i)
        items[i] = channel(sequence, i);
    Owned tuple = Owned::check(PyTuple_New(size));
    for (Py_ssize_t i = 0; i < size; ++i)
        PyTuple_SET_ITEM(tuple.get(), i, items[i].release());
    return tuple;
}

// An exact float, dict, object or None, or an exact int that fits a signed 64-bit integer
// (pygame 2 fails a wider one with its exception left set, so that is drawn by its low 32
// bits instead, as pygame-ce draws those up to 2**64).
bool is_inert_builtin(PyObject *o) {
    if (PyLong_CheckExact(o)) {
        int overflow = 0;
        PyLong_AsLongLongAndOverflow(o, &overflow);
        return overflow == 0;
    }
    return o == Py_None || PyFloat_CheckExact(o) || PyDict_CheckExact(o) ||
           Py_IS_TYPE(o, &PyBaseObject_Type);
}

} // namespace

Owned pygame_colour(PyObject *o) {
    // Exact built-in values run no code when pygame reads them: each pygame version draws or
    // refuses them in its own way, as it would for the host.
    if (is_inert_builtin(o))
        return Owned::ref(o);
    if (PyLong_Check(o))
        return Owned::check(PyLong_FromUnsignedLong(PyLong_AsUnsignedLongMask(o) & 0xFFFFFFFFul));
    if (PyUnicode_Check(o))
        return Owned::check(PyUnicode_FromObject(o));
    if (!PySequence_Check(o))
        return Owned::none();
    // pygame reads a one-item tuple as its item, which must then be a sequence of channels.
    while (PyTuple_Check(o) && PyTuple_GET_SIZE(o) == 1)
        o = PyTuple_GET_ITEM(o, 0);
    if (PyUnicode_Check(o) || !PySequence_Check(o))
        return Owned::check(PyTuple_New(0));
    return channels(o);
}

} // namespace qv
