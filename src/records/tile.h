// The tile record: one tile placed in a room, cut from the rectangle (tilex, tiley, w, h) of
// the background at background_idx in zel6.game.backgrounds and drawn at (x, y). Its number
// is its own id.
#pragma once

#include "module/pyref.h"

struct RoomTileData {
    PyObject_HEAD;
    int x, y, background_idx, tilex, tiley, w, h, layer_depth, id, locked;
};

extern PyTypeObject RoomTileData_Type;

int add_RoomTileData(PyObject *module);
