// Script colours read as the room drawing reads them.
#pragma once

#include "module/pyref.h"

#include <cstdint>

namespace qv {

// A script colour as a 32-bit value in the display's format: a non-sequence is int(o); a
// sequence of fewer than three items gives COLOR_WHITE; else r << Rshift + g << Gshift +
// b << Bshift, unmasked.
int32_t color_as_int(PyObject *o);

} // namespace qv
