// Owned references and Python errors as C++ values.
//
//   Owned    one strong reference, move-only, released on scope exit;
//   PyErrorSet  thrown when a Python exception is set; every slot and module function
//            catches it at the boundary (guard / guard_int) so no C++ exception ever
//            unwinds through CPython or SDL.
//
// Invariant at every entry point: it returns NULL (or -1) exactly when an exception is set.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdarg>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace qv {

// A Python exception is set; the thrower has already called PyErr_*.
struct PyErrorSet {};

[[noreturn]] inline void throw_error() {
    throw PyErrorSet{};
}

// Sets `type` with a printf-style message and throws.
[[noreturn]] inline void raise(PyObject *type, const char *fmt, ...) {
    va_list args;
    va_start(args, fmt);
    PyErr_FormatV(type, fmt, args);
    va_end(args);
    throw PyErrorSet{};
}

// Throws with `type` and the message unless `cond` holds.
#define QV_REQUIRE(cond, type, ...)                                                                \
    do {                                                                                           \
        if (!(cond))                                                                               \
            ::qv::raise((type), __VA_ARGS__);                                                      \
    } while (0)

// Throws when a C-API call signalled failure by returning -1 (a status, or a size).
inline int check(int rc) {
    if (rc == -1 && PyErr_Occurred())
        throw_error();
    return rc;
}
inline Py_ssize_t check(Py_ssize_t n) {
    if (n == -1 && PyErr_Occurred())
        throw_error();
    return n;
}

class Owned {
  public:
    Owned() = default;
    // Takes over a new reference; null stays null.
    static Owned steal(PyObject *p) { return Owned(p); }
    // Takes a new reference to a borrowed one.
    static Owned ref(PyObject *p) {
        Py_XINCREF(p);
        return Owned(p);
    }
    // Takes over a C-API result: null means an exception is set, and throws.
    static Owned check(PyObject *p) {
        if (p == nullptr)
            throw_error();
        return Owned(p);
    }
    static Owned none() { return ref(Py_None); }

    Owned(const Owned &) = delete;
    Owned &operator=(const Owned &) = delete;
    Owned(Owned &&other) noexcept : p_(other.p_) { other.p_ = nullptr; }
    Owned &operator=(Owned &&other) noexcept {
        PyObject *old = p_;
        p_ = other.p_;
        other.p_ = nullptr;
        Py_XDECREF(old);
        return *this;
    }
    ~Owned() { Py_XDECREF(p_); }

    PyObject *get() const { return p_; }
    // Hands the reference to the caller.
    PyObject *release() {
        PyObject *p = p_;
        p_ = nullptr;
        return p;
    }
    explicit operator bool() const { return p_ != nullptr; }

  private:
    explicit Owned(PyObject *p) : p_(p) {}
    PyObject *p_ = nullptr;
};

// Replaces a long-lived raw slot (module-wide state, record fields) with a new reference
// to `value` (may be null); the old value is released last, after the slot is consistent.
inline void replace_ref(PyObject *&slot, PyObject *value) {
    PyObject *old = slot;
    Py_XINCREF(value);
    slot = value;
    Py_XDECREF(old);
}

// The first of several errors, held aside while the work goes on: no call into Python may run
// with an exception pending. A held error not raised again is released with its holder.
class HeldError {
  public:
    HeldError() = default;
    HeldError(const HeldError &) = delete;
    HeldError &operator=(const HeldError &) = delete;
    ~HeldError() {
        Py_XDECREF(type_);
        Py_XDECREF(value_);
        Py_XDECREF(traceback_);
    }

    // Takes the pending exception: held if it is the first, else dropped.
    void hold() {
        if (type_ != nullptr) {
            PyErr_Clear();
            return;
        }
        PyErr_Fetch(&type_, &value_, &traceback_);
    }
    bool held() const { return type_ != nullptr; }
    // Sets the held error again and throws; does nothing when none is held.
    void raise_if_held() {
        if (type_ == nullptr)
            return;
        PyErr_Restore(type_, value_, traceback_);
        type_ = value_ = traceback_ = nullptr;
        throw_error();
    }

  private:
    PyObject *type_ = nullptr, *value_ = nullptr, *traceback_ = nullptr;
};

namespace detail {
inline void set_from_current_exception() {
    try {
        throw;
    } catch (const PyErrorSet &) {
        if (!PyErr_Occurred())
            PyErr_SetString(PyExc_SystemError, "quorvel: error signalled without an exception");
    } catch (const std::bad_alloc &) {
        PyErr_NoMemory();
    } catch (const std::exception &e) {
        PyErr_SetString(PyExc_RuntimeError, e.what());
    }
}
} // namespace detail

// Runs `body` (returning a new reference or Owned) at a Python entry point.
template <class F>
PyObject *guard(F &&body) noexcept {
    try {
        if constexpr (std::is_same_v<decltype(body()), Owned>)
            return body().release();
        else
            return body();
    } catch (...) {
        detail::set_from_current_exception();
        return nullptr;
    }
}

// Runs `body` at an entry point returning int (0 success, -1 error).
template <class F>
int guard_int(F &&body) noexcept {
    try {
        return body();
    } catch (...) {
        detail::set_from_current_exception();
        return -1;
    }
}

// The pending exception, taken out of the interpreter and normalised; restore() sets it again.
struct PendingError {
    Owned type, value, traceback;
    static PendingError fetch() {
        PyObject *t = nullptr, *v = nullptr, *tb = nullptr;
        PyErr_Fetch(&t, &v, &tb);
        PyErr_NormalizeException(&t, &v, &tb);
        if (tb != nullptr && v != nullptr)
            PyException_SetTraceback(v, tb);
        return {Owned::steal(t), Owned::steal(v), Owned::steal(tb)};
    }
    void restore() { PyErr_Restore(type.release(), value.release(), traceback.release()); }
};

// Puts `where` (printf-style, as PyUnicode_FromFormat) before the message of the pending
// exception, which keeps its type and its text ("where: text") and is chained as the new
// one's context, its traceback kept. Says where a lower layer's error happened, and what to do
// about it. An exception whose type cannot be made from one message (UnicodeDecodeError, a class
// whose
// __init__ wants more) is left as it was.
inline void add_context(const char *where, ...) {
    PendingError original = PendingError::fetch();
    va_list args;
    va_start(args, where);
    Owned prefix = Owned::steal(PyUnicode_FromFormatV(where, args));
    va_end(args);
    Owned text =
        prefix && original.value ? Owned::steal(PyObject_Str(original.value.get())) : Owned();
    if (!text) {
        original.restore();
        return;
    }
    PyErr_Format(original.type.get(), "%U: %U", prefix.get(), text.get());
    PendingError added = PendingError::fetch();
    if (!added.value || !PyErr_GivenExceptionMatches(added.value.get(), original.type.get())) {
        original.restore();
        return;
    }
    // The new error keeps the original's traceback: where in Python code it was raised.
    if (original.traceback) {
        PyException_SetTraceback(added.value.get(), original.traceback.get());
        added.traceback = std::move(original.traceback);
    }
    PyException_SetContext(added.value.get(), original.value.release()); // steals it
    added.restore();
}

// Runs `step`; when it fails, runs `then` (which may add to the error) and lets the error go.
template <class F, class G>
decltype(auto) on_failure(F &&step, G &&then) {
    try {
        return step();
    } catch (const PyErrorSet &) {
        then();
        throw;
    }
}

// Runs `step`; when it fails, its error is given the context `where` (add_context) and goes on.
template <class F>
decltype(auto) with_context(const char *where, F &&step) {
    return on_failure(step, [where] { add_context("%s", where); });
}

// The type name of an object, for messages of the form "... must be X, not %.200s".
inline const char *type_name(PyObject *o) {
    return Py_TYPE(o)->tp_name;
}

} // namespace qv
