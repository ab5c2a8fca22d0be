// Room drawing: the frame entry (rooms.cpp), one view and the instance draw dispatch
// (view.cpp), the backgrounds and tiles (backgrounds.cpp), the self stack (selfstack.cpp) and the
// rectangle primitive of draw code (draw_rectangle.cpp).
#pragma once

#include "module/pyref.h"
#include "rooms/frame.h"

#include <cstdint>
#include <ctime>
#include <optional>

namespace qv::rooms {

// The target of Room_Draw, as errors about it name it.
inline constexpr const char *kTargetName = "Room_Draw() argument 'surface'";

// Draws view `v` of `room` onto `surface_py` with the frame's drawing list `depthsorted` (a
// tuple). Errors are held in `frame`; false when an object's drawing failed.
bool Room_DrawView(Frame &frame, PyObject *room, PyObject *surface_py, int v,
                   PyObject *depthsorted);

// zelapi.py_self_stack.append(zelapi.self); zelapi.self = o.
void PushSelf(PyObject *o);
// zelapi.self = zelapi.py_self_stack.pop(); on an empty stack writes "Error in PyList_GetItem
// -1" to standard error and changes nothing.
void PopSelf();

// Resolves the draw handler of instance `o` into o.py_Draw; false when that failed (the
// error, if any, is held in `frame`). `by_default` is set when o.py_Draw became 1: the
// caller then draws the instance by default drawing in this same draw.
bool init_instance_drawfunc(Frame &frame, PyObject *o, bool &by_default);

// Fixes the clock of the frame counter at `seconds`, or returns it to the wall clock
// (nullopt), so that a test can count the frames of one second.
void set_frame_clock(std::optional<time_t> seconds);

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
