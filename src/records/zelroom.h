// The room record: the settings of the room being played, its per-view and per-background
// values (Floatlist8 objects, one double per view or slot 0 to 7), its tiles and the host's
// lists of instances. Room drawing reads the fields here directly.
//
// An object field holds one owned reference or is null (reads as None). The host is expected
// to store Floatlist8 objects in the view_ and background_ fields and RoomTileData objects in
// `tiles`, but nothing enforces it: code reading them as such checks the type first.
#pragma once

#include "module/pyref.h"

struct ZelRoom {
    PyObject_HEAD;
    int id;
    PyObject *name;
    int room_width, room_height;
    int snapx, snapy, isogrid;
    int room_speed, room_persistent;
    int bgcolor, draw_bgcolor;
    PyObject *room_caption;
    float frame_duration;
    PyObject *creation_code;
    PyObject *bg0, *bg1, *bg2, *bg3, *bg4, *bg5, *bg6, *bg7;
    int view_enabled, numviews;
    PyObject *view_xview, *view_yview, *view_object, *view_hborder, *view_vborder;
    PyObject *view_wview, *view_hview, *view_xport, *view_yport, *view_wport, *view_hport;
    PyObject *background_index;
    PyObject *initial_view_data;
    PyObject *background_x, *background_y, *background_visible;
    PyObject *background_width, *background_height;
    PyObject *background_xscale, *background_yscale;
    PyObject *background_hspeed, *background_vspeed;
    PyObject *background_blend, *background_alpha;
    PyObject *background_htiled, *background_vtiled;
    PyObject *view_visible;
    PyObject *instances, *tiles;
    int tile_w, tile_h, tile_hsep, tile_vsep, tile_hoffset, tile_voffset;
    int created;
    PyObject *all_objects, *drawn_objects, *deactivated_objects;
    PyObject *keypressed_objects, *keyreleased_objects;
    PyObject *mouse_leftpressed_objects, *mouse_rightpressed_objects;
    PyObject *collisioned_objects, *stepped_objects, *moving_objects, *alarmed_objects;
    PyObject *animated_objects, *key_objects, *mouse_objects;
    int view_current;
    PyObject *cached_bg, *cached_bg_scaled;
    PyObject *creation_code_compiled;
};

extern PyTypeObject ZelRoom_Type;

int add_ZelRoom(PyObject *module);

namespace qv {

inline bool is_zelroom(PyObject *o) {
    return Py_IS_TYPE(o, &ZelRoom_Type);
}

} // namespace qv
