// The state of one frame of room drawing: the first error that happened, held aside while
// drawing goes on, and the first failure that came without an exception of its own.
//
// No call into Python may run with an exception pending, so every failing call's exception
// is taken at once (hold); the checkpoint lines are written while one is held, and the frame
// raises the first held error when it ends, else a RuntimeError naming the first failure.
#pragma once

#include "module/pyref.h"

#include <string>

namespace qv::rooms {

class Frame {
  public:
    Frame() = default;
    Frame(const Frame &) = delete;
    Frame &operator=(const Frame &) = delete;
    ~Frame() {
        Py_XDECREF(type_);
        Py_XDECREF(value_);
        Py_XDECREF(traceback_);
    }

    // Takes the pending exception (there must be one): kept if it is the first, else dropped.
    void hold() {
        if (type_ != nullptr) {
            PyErr_Clear();
            return;
        }
        PyErr_Fetch(&type_, &value_, &traceback_);
        if (type_ == nullptr) // a failure signalled without an exception
            fail("a call failed without an exception");
    }
    // Notes a failure that set no exception; the first one names the frame's RuntimeError.
    void fail(const char *what) {
        if (failure_.empty())
            failure_ = what;
    }
    bool held() const { return type_ != nullptr; }

    // Writes `line` (a printf format) to standard error while an error is held.
    template <class... A>
    void checkpoint(const char *line, A... args) const {
        if (held())
            PySys_WriteStderr(line, args...);
    }

    // Throws the held error, else a RuntimeError naming the first failure, if either exists.
    void raise_if_failed() {
        if (type_ != nullptr) {
            PyErr_Restore(type_, value_, traceback_);
            type_ = value_ = traceback_ = nullptr;
            throw_error();
        }
        if (!failure_.empty())
            raise(PyExc_RuntimeError, "Room_Draw: %s", failure_.c_str());
    }

    // Runs `step`; an error it throws is held and gives false.
    template <class F>
    bool attempt(F &&step) {
        try {
            step();
            return true;
        } catch (...) {
            detail::set_from_current_exception();
            hold();
            return false;
        }
    }

  private:
    PyObject *type_ = nullptr, *value_ = nullptr, *traceback_ = nullptr;
    std::string failure_;
};

} // namespace qv::rooms
