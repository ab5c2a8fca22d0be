// The background record: one background resource (name, image, scaled-copy cache, size and
// transparency flag). Its number is its position in zel6.game.backgrounds.
#pragma once

#include "module/pyref.h"

struct BackgroundData {
    PyObject_HEAD;
    PyObject *name, *surf, *scaled_data_cache;
    int w, h, transparent;
};

extern PyTypeObject BackgroundData_Type;

int add_BackgroundData(PyObject *module);
