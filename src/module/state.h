// Module-wide state shared by every subsystem. Process-wide, unsynchronised: everything runs
// on the interpreter's thread under its lock.
#pragma once

#include "module/pyref.h"
#include "module/sdl.h"
#include "module/surface.h"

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

// Takes zel6 and zelapi as sys.modules holds them. At import (`importing`), a module not yet
// registered is stood in for by an empty module that is not entered in sys.modules, so that
// the runtime imported afterwards is its real module; RegisterInstancesDict takes the
// registered modules again (importing one that is missing), replacing such a stand-in.
void take_host_modules(bool importing);

// Registers `screen_obj` as the display (set_SDL_screen), COLOR_WHITE in its format; the
// TypeError of surface_of names it `what`.
void set_screen(PyObject *screen_obj, const char *what);

// The display's SDL surface. RuntimeError before set_SDL_screen, pygame.error once the
// display has been closed (the Surface object no longer holds an SDL surface, or SDL freed
// the one it holds), naming `function` (the caller) when given and saying to register the
// display again.
SDL_Surface *screen(const char *function = nullptr);

// The display pinned for `use` (see Pinned), with the errors of screen(function).
Pinned pin_display(PinFor use, const char *function = nullptr);

} // namespace qv
