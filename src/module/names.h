// Attribute names as interned strings, made once and kept for the life of the process. Code
// that looks attributes up at every frame or every int() of a record passes a ready string
// instead of making one from C text each time; identical names are one object, so a name can
// also be recognised by identity. A name made afresh at each call is also memory kept: the
// interpreter's type attribute cache holds the last name looked up in each of its 4096 slots,
// and a class that changes (as the host's does with each instance it numbers) moves to others.
//
//   interned("x") is interned("x")      names().x is interned("x")
#pragma once

#include "module/pyref.h"

namespace qv {

// The names known in advance, one field each.
#define QV_NAMES(X)                                                                                \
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
    X(sprites)                                                                                     \
    X(rooms)                                                                                       \
    X(background_index)                                                                            \
    X(background_visible)                                                                          \
    X(background_x)                                                                                \
    X(background_y)                                                                                \
    X(background_xscale)                                                                           \
    X(background_yscale)                                                                           \
    X(background_htiled)                                                                           \
    X(background_vtiled)                                                                           \
    X(draw_bgcolor)                                                                                \
    X(bgcolor)                                                                                     \
    X(surf)                                                                                        \
    X(scaled_data_cache)                                                                           \
    X(subsurface)                                                                                  \
    X(scale)                                                                                       \
    X(get)                                                                                         \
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
    X(id)                                                                                          \
    X(name)                                                                                        \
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
    X(copy)                                                                                        \
    X(SCALECACHE_LIMIT)

struct Names {
#define QV_NAME_FIELD(n) PyObject *n;
    QV_NAMES(QV_NAME_FIELD)
#undef QV_NAME_FIELD
    PyObject *color_to_int; // "__color_to_int"
};

// `text` as an interned string (borrowed, kept); throws if the interpreter cannot make it.
// For names that are only known at run time, such as those of a type's member table.
PyObject *interned(const char *text);

// The names known in advance (made at import, so that later calls cannot fail; the first call
// throws if the interpreter cannot make them).
const Names &names();

// getattr(o, name), a new reference; throws with the interpreter's error.
Owned attr(PyObject *o, PyObject *name);
// setattr(o, name, value).
void set_attr(PyObject *o, PyObject *name, PyObject *value);

} // namespace qv
