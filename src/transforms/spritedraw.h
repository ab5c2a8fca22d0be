// Sprite drawing: a frame of a sprite scaled, rotated, tinted and faded through the sprite's
// scale cache, placed by its origin at a room point mapped through the current view.
#pragma once

#include "module/pyref.h"

namespace qv {

// draw_sprite_ext(sprite, subimg, x, y, xscale, yscale, angle, colour, alpha) onto the
// display, from nine borrowed values; throws with the error set.
void draw_sprite_ext(PyObject *const args[9]);

// True when `fn` is quorvel's own draw_sprite_ext function.
bool is_own_draw_sprite_ext(PyObject *fn);

} // namespace qv

// The module function draw_sprite_ext(sprite, subimg, x, y, xscale, yscale, angle, colour,
// alpha), a fast call.
PyObject *py_draw_sprite_ext(PyObject *self, PyObject *const *args, Py_ssize_t nargs);
