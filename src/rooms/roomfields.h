// Reading and writing a room's fields for the frame drawing. Any room object serves: fields
// are read as attributes, and the per-view lists may be Floatlist8 records (read in place) or
// any sequence of numbers.
//
//   view_value(room, view_xview, v)  == float(room.view_xview[v])
//   current_view()                   == the mapping of zelapi.room's view room.view_current
#pragma once

#include "module/pyref.h"
#include "module/sdl.h"

#include <cstdint>

namespace qv::rooms {

// Attribute names used by the frame drawing, interned once.
#define QV_ROOM_NAMES(X)                                                                           \
    X(view_enabled)                                                                                \
    X(drawn_objects)                                                                               \
    X(view_visible)                                                                                \
    X(tiles)                                                                                       \
    X(view_current)                                                                                \
    X(view_xview)                                                                                  \
    X(view_yview)                                                                                  \
    X(view_object)                                                                                 \
    X(view_hborder)                                                                                \
    X(view_vborder)                                                                                \
    X(view_wview)                                                                                  \
    X(view_hview)                                                                                  \
    X(view_xport)                                                                                  \
    X(view_yport)                                                                                  \
    X(view_wport)                                                                                  \
    X(view_hport)                                                                                  \
    X(room_width)                                                                                  \
    X(room_height)                                                                                 \
    X(DrawBackgrounds)                                                                             \
    X(Draw)                                                                                        \
    X(fps)                                                                                         \
    X(game)                                                                                        \
    X(backgrounds)                                                                                 \
    X(objects)                                                                                     \
    X(instances)                                                                                   \
    X(children)                                                                                    \
    X(x)                                                                                           \
    X(y)                                                                                           \
    X(view_xscale)                                                                                 \
    X(view_yscale)                                                                                 \
    X(py_automatic_draw)                                                                           \
    X(py_RealDraw)                                                                                 \
    X(py_Draw)                                                                                     \
    X(object_index)                                                                                \
    X(py_objectdata)                                                                               \
    X(events)                                                                                      \
    X(python)                                                                                      \
    X(sprite_index)                                                                                \
    X(image_index)                                                                                 \
    X(image_xscale)                                                                                \
    X(image_yscale)                                                                                \
    X(image_angle)                                                                                 \
    X(image_blend)                                                                                 \
    X(image_alpha)                                                                                 \
    X(self)                                                                                        \
    X(room)                                                                                        \
    X(alpha)                                                                                       \
    X(color)                                                                                       \
    X(fill)                                                                                        \
    X(subimages)                                                                                   \
    X(scalecache)                                                                                  \
    X(xorigin)                                                                                     \
    X(yorigin)                                                                                     \
    X(blit)                                                                                        \
    X(pop)                                                                                         \
    X(append)                                                                                      \
    X(SCALECACHE_LIMIT)

struct Names {
#define QV_ROOM_NAME_FIELD(n) PyObject *n;
    QV_ROOM_NAMES(QV_ROOM_NAME_FIELD)
#undef QV_ROOM_NAME_FIELD
    PyObject *color_to_int; // "__color_to_int"
};

// The interned names (made on first use; throws if the interpreter cannot make them).
const Names &names();

// getattr(o, name), a new reference; throws with the interpreter's error.
Owned attr(PyObject *o, PyObject *name);
// setattr(o, name, value).
void set_attr(PyObject *o, PyObject *name, PyObject *value);

// float(seq[v]) of a per-view list: Floatlist8 in place, else any sequence of numbers.
double list_value(PyObject *list, int v);
// seq[v] = value, as a float.
void set_list_value(PyObject *list, int v, double value);
// The per-view value `name`[v] of `room`.
double view_value(PyObject *room, PyObject *name, int v);
void set_view_value(PyObject *room, PyObject *name, int v, double value);

// room.view_current as an index of the per-view lists: IndexError outside 0 to 7.
int view_index(PyObject *room);

// Room to display coordinates of the view being drawn:
//     display = (room - view) * scale + port
struct ViewMap {
    double xview = 0, yview = 0, xport = 0, yport = 0, xscale = 1, yscale = 1;
};
// The mapping of zelapi.room's current view with the module's view scale (g_view_xscale,
// g_view_yscale); AttributeError when zelapi has no room.
ViewMap current_view();
// The same, or the identity when zelapi.room is missing or None.
ViewMap current_view_or_identity();

// Blits all of `src` (or its rectangle sx, sy, sw, sh) onto `dst` at (x, y) with SDL's
// blit, clipped beforehand in 64 bits so that no coordinate near the int range reaches SDL.
// Raises pygame.error when SDL reports a failure.
void blit_at(SDL_Surface *src, SDL_Surface *dst, int64_t x, int64_t y);
void blit_rect_at(SDL_Surface *src, int64_t sx, int64_t sy, int64_t sw, int64_t sh,
                  SDL_Surface *dst, int64_t x, int64_t y);

// Truncation toward zero of a double, saturated at +-2^40 so that sums of such values and
// ints never overflow (NaN gives 0).
int64_t trunc_i64(double v);

} // namespace qv::rooms
