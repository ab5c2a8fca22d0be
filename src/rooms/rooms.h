// Room drawing: the frame entry (rooms.cpp), one view and the instance draw dispatch
// (view.cpp), the backgrounds and tiles (backgrounds.cpp), the self stack (selfstack.cpp) and the
// rectangle primitive of draw code (draw_rectangle.cpp).
#pragma once

#include "module/pyref.h"
#include "rooms/frame.h"

#include <cstdint>

namespace qv::rooms {

// Draws view `v` of `room` onto `surface_py` with the frame's drawing list `depthsorted` (a
// tuple). Errors are held in `frame`; false when an object's drawing failed.
bool Room_DrawView(Frame &frame, PyObject *room, PyObject *surface_py, int v,
                   PyObject *depthsorted);

// func(self) and func(self, a, b, c): new references; throw with the callee's error.
Owned invoke(PyObject *func, PyObject *self);
Owned invoke_4(PyObject *func, PyObject *self, PyObject *a, PyObject *b, PyObject *c);

// zelapi.py_self_stack.append(zelapi.self); zelapi.self = o.
void PushSelf(PyObject *o);
// zelapi.self = zelapi.py_self_stack.pop(); on an empty stack writes "Error in PyList_GetItem
// -1" to standard error and changes nothing.
void PopSelf();

// The first instance of object definition `o` or of its descendants, depth first; empty when
// there is none.
Owned GetFirstInstance(PyObject *o);

// Resolves the draw handler of instance `o` into o.py_Draw; false when that failed (the
// error, if any, is held in `frame`).
bool init_instance_drawfunc(Frame &frame, PyObject *o);

// A script colour as a 32-bit value in the display's format: a non-sequence is int(o); a
// sequence of fewer than three items gives COLOR_WHITE; else r << Rshift + g << Gshift +
// b << Bshift, unmasked.
int32_t color_as_int(PyObject *o);

// Room_DrawBackgrounds(room, surface, x, y): the room's colour, background slots and (with
// views on) tiles as the host's Python version draws them, at the scale zel6.view_xscale,
// zel6.view_yscale; throws with the error set.
void draw_room_backgrounds(PyObject *room, PyObject *surface, double x, double y);

// True when `fn` is quorvel's own Room_DrawBackgrounds function.
bool is_own_room_drawbackgrounds(PyObject *fn);

} // namespace qv::rooms

// Module functions.
PyObject *Room_Draw(PyObject *self, PyObject *args);
PyObject *Room_DrawBackgrounds(PyObject *self, PyObject *args);
PyObject *draw_rectangle(PyObject *self, PyObject *args);
// Testing hooks: color_as_int(o), and the clock of the frame counter (seconds, or None for
// the wall clock).
PyObject *color_as_int_fn(PyObject *self, PyObject *args);
PyObject *set_frame_clock_fn(PyObject *self, PyObject *args);
