// The state of one frame of room drawing: the first error that happened, held aside while
// drawing goes on, and the first failure that came without an exception of its own.
//
// No call into Python may run with an exception pending, so every failing call's exception
// is taken at once (hold); the checkpoint lines are written while one is held, and the frame
// raises the first held error when it ends, else a RuntimeError naming the first failure.
#pragma once

#include "module/diagnostic.h"
#include "module/pyref.h"

#include <string>

namespace qv::rooms {

class Frame {
  public:
    // Takes the pending exception: kept if it is the first, else dropped. With none pending
    // (a failure signalled without one), notes a failure instead.
    void hold() {
        if (!PyErr_Occurred()) {
            fail("a call failed without an exception");
            return;
        }
        error_.hold();
    }
    // Notes a failure that set no exception; the first one names the frame's RuntimeError.
    void fail(const char *what) {
        if (failure_.empty())
            failure_ = what;
    }
    bool held() const { return error_.held(); }

    // Writes the described diagnostic `line` (module/diagnostic.h) while an error is held.
    template <class... A>
    void checkpoint(const char *line, A... args) const {
        if (held())
            diagnostic(line, args...);
    }

    // Throws the held error, else a RuntimeError naming the first failure, if either exists.
    void raise_if_failed() {
        error_.raise_if_held();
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
    HeldError error_;
    std::string failure_;
};

} // namespace qv::rooms
