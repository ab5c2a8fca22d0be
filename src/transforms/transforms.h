// Module functions of the surface transforms, entered in the module's function table.
#pragma once

#include "module/pyref.h"

PyObject *py_flip_vh(PyObject *self, PyObject *args);
PyObject *py_flip_v(PyObject *self, PyObject *args);
PyObject *py_flip_h(PyObject *self, PyObject *args);
PyObject *py_scale(PyObject *self, PyObject *args);
PyObject *py_rotoscale(PyObject *self, PyObject *args);
PyObject *py_sprite_scalecache_add(PyObject *self, PyObject *args);
