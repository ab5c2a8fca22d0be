// Reading and writing a room's per-view fields, for the frame and sprite drawing. Any room object
// serves: fields are read as attributes, and the per-view lists may be Floatlist8 records (read in
// place) or any sequence of numbers.
//
//   view_value(room, view_xview, v)  == float(room.view_xview[v])
//   current_view()                   == the mapping of zelapi.room's view room.view_current
#pragma once

#include "module/pyref.h"

namespace qv {

// float(seq[v]) of a per-view list: Floatlist8 in place, else any sequence of numbers.
double list_value(PyObject *list, int v);
// The per-view list `name` of `room` (TypeError naming the field and zel6.init_room while it
// is None: the room has not been set up).
Owned view_list(PyObject *room, PyObject *name);
// seq[v] = value, as a float.
void set_list_value(PyObject *list, int v, double value);
// The per-view value `name`[v] of `room`.
double view_value(PyObject *room, PyObject *name, int v);
void set_view_value(PyObject *room, PyObject *name, int v, double value);

// room.view_current as an index of the per-view lists: IndexError outside 0 to 7.
int view_index(PyObject *room);

// The view being drawn, kept here alone: the room's current view (room.view_current), the
// module's view scale (state().g_view_xscale, g_view_yscale) and the host's copy of that
// scale (zel6.view_xscale, view_yscale), which the host's own drawing reads.

// room.view_current = v.
void set_current_view(PyObject *room, int v);
// The module's view scale, then the host's copy: the floats, or for an unscaled view (both
// 1.0) the int 1, as the host's Python frame publishes them.
void set_view_scale(double xscale, double yscale, bool unscaled);

// Room to display coordinates of the view being drawn:
//     display = (room - view) * scale + port
struct ViewMap {
    double xview = 0, yview = 0, xport = 0, yport = 0, xscale = 1, yscale = 1;
};
// The mapping of zelapi.room's current view with the module's view scale; AttributeError
// when zelapi has no room.
ViewMap current_view();
// The same, or the identity when zelapi.room is missing or None.
ViewMap current_view_or_identity();

} // namespace qv
