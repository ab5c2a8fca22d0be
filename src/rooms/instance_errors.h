// Errors of an instance's default drawing, named: which instance (its id, the object itself
// and its object definition) and, where one of its drawing fields is of the wrong kind, which
// field and value. Read only once drawing failed, so a frame that draws pays nothing for it.
#pragma once

#include "module/pyref.h"

namespace qv::rooms {

// Puts before the pending error, which keeps its type and its words:
//     Room_Draw(): instance 100003 (<ObjectInstance ...>) of object 'hero', image_xscale = '2': ...
// `values` are the nine fields default drawing passes on (sprite_index to image_alpha), null
// from the one that could not be read; the field named is the first one of the wrong kind
// (or, in checked mode, outside its unit), none when a field could not be read.
void name_the_instance(PyObject *o, PyObject *const values[9]);

} // namespace qv::rooms
