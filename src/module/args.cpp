/*
 * Turns the Python objects of a call into C integers, masks and floating-point values, throwing an
 * error that names the function and argument when one does not fit. Arguments pass through the
 * replaceable script_value hook before their type is tested, except exact ints in int_arg, which
 * need no unwrapping. Integer conversions then share integer_of and differ in how they narrow its
 * result: int_arg refuses what lies outside its range, mask_arg keeps the low bits.
 */
#include "module/args.h"

#include <cfloat>
#include <cmath>

namespace qv {

namespace {

PyObject *itself(PyObject *o) {
    return o;
}

// Starts as the identity, so conversions work before set_script_value is called. It is called
// without a null test, so it must always hold a function.
ScriptValueFn script_value = itself;

[[noreturn]] void raise_not_a_number(PyObject *o, const Signature &sig, size_t i) {
    raise(PyExc_TypeError, "%s() argument '%s' must be a number, not %.200s", sig.function,
          sig.name(i), type_name(o));
}

// The value is not shown: the text of a huge int is itself refused past 4300 digits.
[[noreturn]] void raise_out_of_range(const Signature &sig, size_t i, long long min, long long max) {
    raise(PyExc_OverflowError, "%s() argument '%s' is out of range: it must lie in [%lld, %lld]",
          sig.function, sig.name(i), min, max);
}

bool is_text(PyObject *o) {
    return PyUnicode_Check(o) || PyBytes_Check(o) || PyByteArray_Check(o);
}

// Either slot is enough because int() falls back to nb_index when nb_int is absent. Looking at the
// slots runs no Python code.
bool has_integer_conversion(PyObject *o) {
    const PyNumberMethods *nb = Py_TYPE(o)->tp_as_number;
    return nb != nullptr && (nb->nb_int != nullptr || nb->nb_index != nullptr);
}

bool has_float_conversion(PyObject *o) {
    const PyNumberMethods *nb = Py_TYPE(o)->tp_as_number;
    return nb != nullptr && (nb->nb_float != nullptr || nb->nb_index != nullptr);
}

// int(o) as a new int object: floats truncate toward zero, with NaN and infinities refused
// by name; text and objects without an integer conversion are not integers.
Owned integer_of(PyObject *o, const Signature &sig, size_t i) {
    o = script_value(o);
    // An int, bool and other subclasses included, comes back as itself with a new reference.
    if (PyLong_Check(o))
        return Owned::ref(o);
    if (PyFloat_Check(o)) {
        // PyLong_FromDouble would refuse NaN and infinities too, but without naming the argument.
        // Finite values truncate, so 3.9 gives 3 and -3.9 gives -3; a large one such as 1e20
        // becomes a big int, and its range is left to the caller.
        const double d = PyFloat_AS_DOUBLE(o);
        QV_REQUIRE(!std::isnan(d), PyExc_ValueError, "%s() argument '%s' must not be NaN",
                   sig.function, sig.name(i));
        QV_REQUIRE(!std::isinf(d), PyExc_OverflowError, "%s() argument '%s' must be finite, not %s",
                   sig.function, sig.name(i), d > 0 ? "inf" : "-inf");
        return Owned::check(PyLong_FromDouble(d));
    }
    // Tested before the slots because a str subclass may define __int__ and would otherwise be
    // accepted as a number.
    if (is_text(o))
        raise_not_a_number(o, sig, i);
    if (!has_integer_conversion(o))
        raise(PyExc_TypeError, "%s() argument '%s' must be an integer, not %.200s", sig.function,
              sig.name(i), type_name(o));
    Owned ref = Owned::ref(o); // the conversion runs Python code that may drop `o`
    return Owned::check(PyNumber_Long(ref.get()));
}

} // namespace

void set_script_value(ScriptValueFn fn) {
    script_value = fn;
}

PyObject *script_value_of(PyObject *o) {
    return script_value(o);
}

ArgumentCheck g_argument_check = nullptr;

long long int_arg(PyObject *o, const Signature &sig, size_t i, long long min, long long max) {
    int overflow = 0;
    long long value;
    if (PyLong_CheckExact(o)) { // nearly every argument: no reference taken
        value = PyLong_AsLongLongAndOverflow(o, &overflow);
    } else {
        Owned number = integer_of(o, sig, i);
        value = PyLong_AsLongLongAndOverflow(number.get(), &overflow);
    }
    // -1 is both a valid value and the error mark, so only a pending exception tells them apart.
    // An overflow also gives -1 but sets no exception, and goes on to the next test.
    if (value == -1 && PyErr_Occurred())
        throw_error();
    // The overflow flag needs its own test: 2**70 leaves `value` at -1, which may well lie within
    // [min, max].
    if (overflow != 0 || value < min || value > max)
        raise_out_of_range(sig, i, min, max);
    return value;
}

uint32_t mask_arg(PyObject *o, const Signature &sig, size_t i) {
    Owned number = integer_of(o, sig, i);
    // The mask call wraps instead of overflowing: -1 ends as 0xFFFFFFFF and 2**32 + 5 as 5. Since
    // -1 wraps to the error mark itself, the pending exception decides here too.
    const unsigned long long value = PyLong_AsUnsignedLongLongMask(number.get());
    if (value == static_cast<unsigned long long>(-1) && PyErr_Occurred())
        throw_error();
    return static_cast<uint32_t>(value);
}

double double_arg(PyObject *o, const Signature &sig, size_t i) {
    o = script_value(o);
    if (PyFloat_Check(o))
        return PyFloat_AS_DOUBLE(o);
    if (PyLong_Check(o)) {
        const double value = PyLong_AsDouble(o);
        // Only the overflow error is replaced by one that names the argument; another exception
        // passes through unchanged.
        if (value == -1.0 && PyErr_Occurred()) {
            if (!PyErr_ExceptionMatches(PyExc_OverflowError))
                throw_error();
            PyErr_Clear();
            raise(PyExc_OverflowError, "%s() argument '%s' is too large for a float", sig.function,
                  sig.name(i));
        }
        return value;
    }
    if (is_text(o) || !has_float_conversion(o))
        raise_not_a_number(o, sig, i);
    Owned ref = Owned::ref(o);
    const double value = PyFloat_AsDouble(ref.get());
    if (value == -1.0 && PyErr_Occurred())
        throw_error();
    return value;
}

float float_arg(PyObject *o, const Signature &sig, size_t i) {
    const double d = double_arg(o, sig, i);
    // Past the float range the C++ conversion is undefined: such a value is taken as infinite.
    if (d > double(FLT_MAX))
        return HUGE_VALF;
    if (d < -double(FLT_MAX))
        return -HUGE_VALF;
    // NaN fails both comparisons above and arrives here, so it stays NaN. Infinities were already
    // returned by them.
    return float(d);
}

long long int_value(PyObject *o) {
    Owned number = Owned::check(PyNumber_Long(o));
    const long long value = PyLong_AsLongLong(number.get());
    if (value == -1 && PyErr_Occurred())
        throw_error();
    return value;
}

// Compares the count with both ends of the signature. With 2 required of 4 names, 2 to 4 arguments
// pass and 5 raise "takes from 2 to 4 arguments"; when every name is required the message gives
// the exact count instead.
void check_arg_count(const Signature &sig, Py_ssize_t given) {
    const size_t n = size_t(given);
    if (n >= sig.required && n <= sig.names.size())
        return;
    if (sig.required == sig.names.size())
        raise(PyExc_TypeError, "%s() takes exactly %zu argument%s (%zd given)", sig.function,
              sig.required, sig.required == 1 ? "" : "s", given);
    raise(PyExc_TypeError, "%s() takes from %zu to %zu arguments (%zd given)", sig.function,
          sig.required, sig.names.size(), given);
}

} // namespace qv
