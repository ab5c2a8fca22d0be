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
        return COLOR_WHITE;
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

} // namespace qv
