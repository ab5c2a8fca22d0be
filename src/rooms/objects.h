// The host's object definitions (zel6.game.objects) and their instances.
#pragma once

#include "module/pyref.h"

namespace qv::rooms {

// The first instance of object definition `o` or of its descendants, depth first; empty when
// there is none.
Owned GetFirstInstance(PyObject *o);

} // namespace qv::rooms
