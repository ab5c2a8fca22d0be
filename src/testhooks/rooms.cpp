// The room hooks: a script colour as the room drawing reads it, and the clock of the frame
// counter.
#include "testhooks/hooks.h"

namespace qv::hooks {

namespace {

PyObject *color_as_int(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{"color_as_int", {"colour"}};
        PyObject *o = nullptr;
        parse_args(args, sig, o);
        int32_t value;
        // Success is reported apart from the colour, so a colour of -1 is not mistaken for a
        // failure.
        check_api(api().color_as_int(o, &value));
        // The value is signed: the bits 0xFF000000 come back as -16777216.
        return Owned::check(PyLong_FromLong(value));
    });
}

PyObject *set_frame_clock(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{"set_frame_clock", {"seconds"}};
        PyObject *o = nullptr;
        parse_args(args, sig, o);
        long seconds = 0;
        // None skips the conversion and leaves `seconds` at 0. The flag passed below keeps the
        // cases apart: 0 gives (true, 0), None gives (false, 0).
        if (o != Py_None)
            convert_arg(o, sig, 0, seconds);
        api().set_frame_clock(o != Py_None, seconds);
        return Owned::none();
    });
}

} // namespace

// Ends in an entry of nulls, which stops PyModule_AddFunctions.
PyMethodDef room_hooks[] = {
    {"color_as_int", color_as_int, METH_VARARGS,
     "color_as_int(colour, /)\n--\n\n"
     "A script colour as a value in the display's pixel format."},
    {"set_frame_clock", set_frame_clock, METH_VARARGS,
     "set_frame_clock(seconds, /)\n--\n\n"
     "The seconds the frame counter reads, or None for the wall clock."},
    {nullptr, nullptr, 0, nullptr},
};

} // namespace qv::hooks
