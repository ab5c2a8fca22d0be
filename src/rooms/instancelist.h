// InstanceList: the list in which the host keeps game instances. Its append, insert, remove and
// C-level item assignment take an instance or anything naming one by its id, and always store
// or look for the instance itself; everything else is the list's own.
#pragma once

#include "module/pyref.h"

extern PyTypeObject InstanceList_Type;

int add_InstanceList(PyObject *module);
