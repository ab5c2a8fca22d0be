// Module-wide state shared by every subsystem. Process-wide, unsynchronised: everything runs
// on the interpreter's thread under its lock.
#pragma once

#include "module/pyref.h"
#include "module/sdl.h"

#include <cstdint>
#include <ctime>

// The display: the pygame Surface handed to set_SDL_screen (one reference held) and the SDL
// surface inside it. Read g_screen through qv::screen(), which re-reads it from the object.
extern SDL_Surface *g_screen;
extern PyObject *g_screen_pyobj;
// White in the display's pixel format (Rmask | Gmask | Bmask); 0xFFFFFF00 until a display.
extern int32_t COLOR_WHITE;
// Scale of the view being drawn, world to screen.
extern double g_view_xscale, g_view_yscale;
// Frames counted in the wall-clock second `this_second`.
extern int32_t current_fps;
extern time_t this_second;
// Type of particle and particle-type handles.
extern PyTypeObject *g_cobject_type_pointer;
// The host runtime's modules and zelapi's namespace, one reference each.
extern PyObject *zel6, *zelapi, *zelapi__dict__;

namespace qv {

// The display's SDL surface. RuntimeError before set_SDL_screen, pygame.error once the
// display has been closed (the Surface object no longer holds an SDL surface).
SDL_Surface *screen();

} // namespace qv
