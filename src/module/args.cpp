#include "module/args.h"

#include "values/zelvar.h"

#include <cmath>

namespace qv {

namespace {

[[noreturn]] void raise_not_a_number(PyObject *o, const ArgSpec &spec, size_t i) {
    raise(PyExc_TypeError, "%s() argument '%s' must be a number, not %.200s", spec.function,
          spec.name(i), type_name(o));
}

[[noreturn]] void raise_out_of_range(PyObject *value, const ArgSpec &spec, size_t i) {
    raise(PyExc_OverflowError, "%s() argument '%s' is out of range: %R", spec.function,
          spec.name(i), value);
}

bool is_text(PyObject *o) {
    return PyUnicode_Check(o) || PyBytes_Check(o) || PyByteArray_Check(o);
}

// int(o) as a new int object: floats truncate toward zero, with NaN and infinities refused
// by name; text and objects without an integer conversion are not numbers.
Owned integer_of(PyObject *o, const ArgSpec &spec, size_t i) {
    o = unwrap_zelvar(o);
    if (PyLong_Check(o))
        return Owned::ref(o);
    if (PyFloat_Check(o)) {
        const double d = PyFloat_AS_DOUBLE(o);
        QV_REQUIRE(!std::isnan(d), PyExc_ValueError, "%s() argument '%s' must not be NaN",
                   spec.function, spec.name(i));
        if (std::isinf(d))
            raise_out_of_range(o, spec, i);
        return Owned::check(PyLong_FromDouble(d));
    }
    if (is_text(o) || !PyNumber_Check(o))
        raise_not_a_number(o, spec, i);
    Owned ref = Owned::ref(o); // the conversion runs Python code that may drop `o`
    return Owned::check(PyNumber_Long(ref.get()));
}

} // namespace

long long int_arg(PyObject *o, const ArgSpec &spec, size_t i, long long min, long long max) {
    Owned number = integer_of(o, spec, i);
    int overflow = 0;
    const long long value = PyLong_AsLongLongAndOverflow(number.get(), &overflow);
    if (value == -1 && PyErr_Occurred())
        throw_error();
    if (overflow != 0 || value < min || value > max)
        raise_out_of_range(number.get(), spec, i);
    return value;
}

uint32_t mask_arg(PyObject *o, const ArgSpec &spec, size_t i) {
    Owned number = integer_of(o, spec, i);
    const unsigned long long value = PyLong_AsUnsignedLongLongMask(number.get());
    if (value == static_cast<unsigned long long>(-1) && PyErr_Occurred())
        throw_error();
    return static_cast<uint32_t>(value);
}

double double_arg(PyObject *o, const ArgSpec &spec, size_t i) {
    o = unwrap_zelvar(o);
    if (PyFloat_CheckExact(o))
        return PyFloat_AS_DOUBLE(o);
    if (is_text(o) || !PyNumber_Check(o))
        raise_not_a_number(o, spec, i);
    Owned ref = Owned::ref(o);
    const double value = PyFloat_AsDouble(ref.get());
    if (value == -1.0 && PyErr_Occurred())
        throw_error();
    return value;
}

void check_arg_count(const ArgSpec &spec, Py_ssize_t given) {
    const size_t n = size_t(given);
    if (n >= spec.required && n <= spec.names.size())
        return;
    if (spec.required == spec.names.size())
        raise(PyExc_TypeError, "%s() takes exactly %zu argument%s (%zd given)", spec.function,
              spec.required, spec.required == 1 ? "" : "s", given);
    raise(PyExc_TypeError, "%s() takes from %zu to %zu arguments (%zd given)", spec.function,
          spec.required, spec.names.size(), given);
}

} // namespace qv
