// Positional arguments of module functions and methods, converted as scripts pass them.
//
// An integer argument takes what the runtime's old integer formats took:
//     int_arg(x) == int(x)  for an int, a float (truncated toward zero) or any object with an
//                           integer conversion (ZelVar, records); a ZelVar gives its first cell
// Text is not a number (TypeError); NaN raises ValueError; an infinity or a value outside the
// C type raises OverflowError. Every message names the function and the argument:
//     parse_args(args, {"fill_translucent", {"surface", "x1", ...}}, surface, x1, ...);
// The output's type picks the conversion: PyObject * (borrowed, unconverted), int, long,
// uint32_t (an unsigned bit mask: the low 32 bits of the integer, never out of range),
// float and double (anything with a float conversion; a float output takes the nearest
// single-precision value, an infinity past its range).
//
// Values that are not arguments (a subscript key, a pickled state item, a compared record)
// convert through int_value, which is int() with int()'s own errors.
#pragma once

#include "module/pyref.h"

#include <climits>
#include <cstdint>
#include <initializer_list>

namespace qv {

// The name of a function and of its positional parameters, in order. `required` of them
// must be given; the rest are optional and leave their outputs untouched when absent.
struct Signature {
    const char *function;
    std::initializer_list<const char *> names;
    size_t required = names.size();

    const char *name(size_t i) const { return names.begin()[i]; }
};

// The plain value that a script value stands for, read before any conversion. The values
// layer installs its unwrapping of ZelVar (a variable stands for its first cell) when it is
// registered; until then a value stands for itself.
using ScriptValueFn = PyObject *(*)(PyObject * o);
void set_script_value(ScriptValueFn fn);

// The plain value that `o` stands for (a ZelVar's first cell), as the conversions read it.
PyObject *script_value_of(PyObject *o);

// Checked mode's test of a call's arguments (module/checks.h), run before they convert (it
// runs no Python code); installed while checked mode is on and null otherwise, so that it costs
// parse_args one predictable test.
using ArgumentCheck = void (*)(PyObject *const *args, Py_ssize_t given, const Signature &sig);
extern ArgumentCheck g_argument_check;
inline ArgumentCheck argument_check() {
    return g_argument_check;
}

// int(o) as a C integer within [min, max], with the errors above naming argument `i`.
long long int_arg(PyObject *o, const Signature &sig, size_t i, long long min, long long max);
// The low 32 bits of int(o).
uint32_t mask_arg(PyObject *o, const Signature &sig, size_t i);
// float(o); TypeError naming the argument for text and objects without a float conversion,
// OverflowError for an int past the double range.
double double_arg(PyObject *o, const Signature &sig, size_t i);
// float(o) as a single-precision float.
float float_arg(PyObject *o, const Signature &sig, size_t i);

// int(o) as a C long long for a value that is not an argument: the interpreter's int(), so a
// float truncates, a ZelVar gives int() of its first cell, and the errors are int()'s own
// (OverflowError past the C range). Callers check that `o` is a number first: int() would
// parse text.
long long int_value(PyObject *o);

inline void convert_arg(PyObject *o, const Signature &, size_t, PyObject *&out) {
    out = o;
}
inline void convert_arg(PyObject *o, const Signature &sig, size_t i, int &out) {
    out = int(int_arg(o, sig, i, INT_MIN, INT_MAX));
}
inline void convert_arg(PyObject *o, const Signature &sig, size_t i, long &out) {
    out = long(int_arg(o, sig, i, LONG_MIN, LONG_MAX));
}
inline void convert_arg(PyObject *o, const Signature &sig, size_t i, uint32_t &out) {
    out = mask_arg(o, sig, i);
}
inline void convert_arg(PyObject *o, const Signature &sig, size_t i, double &out) {
    out = double_arg(o, sig, i);
}
inline void convert_arg(PyObject *o, const Signature &sig, size_t i, float &out) {
    out = float_arg(o, sig, i);
}

// TypeError unless `given` lies within what `sig` accepts.
void check_arg_count(const Signature &sig, Py_ssize_t given);

// Converts the positional arguments of `args` (a tuple) into `out...`, one per name of
// `sig`; throws with the error set on the first argument that fails. Initialise every
// output: optional ones keep their value when absent.
template <class... Out>
void parse_args(PyObject *args, const Signature &sig, Out &...out) {
    const Py_ssize_t given = PyTuple_GET_SIZE(args);
    check_arg_count(sig, given);
    if (ArgumentCheck check = argument_check()) [[unlikely]]
        check(reinterpret_cast<PyTupleObject *>(args)->ob_item, given, sig);
    size_t i = 0;
    ((i < size_t(given) ? convert_arg(PyTuple_GET_ITEM(args, i), sig, i, out) : void(), ++i), ...);
}

} // namespace qv
