// The described diagnostic lines: what the module writes to sys.stderr beside an error, as
// the runtimes it serves have always written them.
//
// Each line is kept word for word, its odd spellings and numbers included ("ERror!", "An
// error has occurred 638"): the runtimes' logs, their players' reports and their tools match
// these lines, so none is ever reworded, merged or corrected. What the module itself has to
// say about an error goes into the exception's message instead, never into a new line here.
#pragma once

#include "module/pyref.h"

namespace qv {

// Writes `line` (a printf format of PySys_WriteStderr, at most 1000 bytes) to sys.stderr.
template <class... A>
void diagnostic(const char *line, A... args) {
    PySys_WriteStderr(line, args...);
}

// Runs `step`; when it fails, writes `line` beside its error, which goes on as it was.
template <class F>
decltype(auto) with_diagnostic(const char *line, F &&step) {
    return on_failure(step, [line] { diagnostic("%s", line); });
}

} // namespace qv
