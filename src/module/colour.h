// Script colours read as the room drawing reads them.
#pragma once

#include "module/pyref.h"

#include <cstdint>

namespace qv {

// A script colour as a 32-bit value in the display's format: a non-sequence is int(o); a
// sequence of fewer than three items gives COLOR_WHITE; else r << Rshift + g << Gshift +
// b << Bshift, unmasked.
int32_t color_as_int(PyObject *o);

// A colour for pygame's fill and draw functions, made only of values whose reading runs no
// Python code: an exact float, dict, object or None, or an exact int of at most 64 bits, as it
// stands; another int as its low 32 bits, a str as an exact str, a sequence (one-item tuples
// taken as their item) as a tuple of its 3 or 4 channels, each int(item) or None where the
// item is no number, an empty tuple where it has another length or is no sequence of
// channels, and anything else as None. pygame draws or refuses that as it would the
// original, and never calls back into Python while it holds a surface's pixels.
Owned pygame_colour(PyObject *o);

} // namespace qv
