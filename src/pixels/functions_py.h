// The pixel operations' module functions, registered in the module's function table.
#pragma once

#include "module/pyref.h"

namespace qv::px {

PyObject *fill_translucent(PyObject *self, PyObject *args);
PyObject *fast_draw_gradient_v(PyObject *self, PyObject *args);
PyObject *fast_draw_gradients_vc(PyObject *self, PyObject *args);
PyObject *fast_draw_gradients_vv(PyObject *self, PyObject *args);
PyObject *fast_draw_gradients_vcv(PyObject *self, PyObject *args);
PyObject *fast_draw_gradients_vcvvc(PyObject *self, PyObject *args);
PyObject *fast_draw_rectangle_color(PyObject *self, PyObject *args);

} // namespace qv::px
