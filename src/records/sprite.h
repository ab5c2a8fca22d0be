// The sprite record: one sprite resource of a game (size, origin, bounding box, authoring
// flags, name, frames and the cache of transformed frames).
//
//   subimages   list of pygame Surfaces, one per frame, in frame order
//   scalecache  dict of transformed frames; empty (null) after __reduce__ until reassigned
//               or unpickled, so readers must check it
//   int(s) == zel6.game.sprites.index-by-identity(s)
#pragma once

#include "module/pyref.h"

struct ZelSprite {
    PyObject_HEAD;
    int w, h, leftbound, rightbound, topbound, bottombound, xorigin, yorigin, transparent,
        precise_collision_checking, bounding_box_type, smooth_edges, preload_texture,
        use_video_memory, load_only_on_use;
    PyObject *name, *subimages, *scalecache;
};

extern PyTypeObject ZelSprite_Type;

int add_ZelSprite(PyObject *module);

// ZelSprite_from_surface(surface[, name]): a one-frame sprite holding a copy of `surface` in
// the display's pixel format.
PyObject *ZelSprite_from_surface(PyObject *self, PyObject *args);
