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

// Testing and benchmarking hooks (underscore names): the SIMD level, the C-level blits on
// pygame Surfaces, and kernel timing without the interpreter in the loop.
PyObject *simd_level_fn(PyObject *self, PyObject *args);
PyObject *set_simd_level_fn(PyObject *self, PyObject *args);
PyObject *tint_surface_fn(PyObject *self, PyObject *args);
PyObject *translucentify_fn(PyObject *self, PyObject *args);
PyObject *satusub_fn(PyObject *self, PyObject *args);
PyObject *flagged_blit_fn(PyObject *self, PyObject *args);
PyObject *bench_kernel_fn(PyObject *self, PyObject *args);

} // namespace qv::px
