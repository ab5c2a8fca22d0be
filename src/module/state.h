// Module-wide state shared by every subsystem, in one struct reached one way, state().
// Process-wide (single-phase init), unsynchronised: everything runs on the interpreter's
// thread under its lock. Every object in it is held, one reference each; a caller that runs
// Python code while it uses one takes a reference of its own (host_module(), host()), since
// that code may replace the state's.
#pragma once

#include "module/host_bindings.h"
#include "module/pyref.h"
#include "module/sdl.h"
#include "module/surface.h"

#include <array>
#include <cstdint>
#include <ctime>
#include <optional>

namespace qv {

struct ModuleState {
    // The display: the pygame Surface handed to set_SDL_screen and the SDL surface inside it
    // when last taken. Read the surface through screen(), which takes it afresh.
    Owned g_screen_pyobj;
    SDL_Surface *g_screen = nullptr;
    // White in the display's pixel format (Rmask | Gmask | Bmask); 0xFFFFFF00 until a display.
    int32_t COLOR_WHITE = static_cast<int32_t>(0xFFFFFF00u);
    // Frames counted in the wall-clock second `this_second`, by the wall clock or, for the
    // tests, a clock set to `fixed_clock`; and the frames being drawn one inside another.
    int32_t current_fps = 0;
    time_t this_second = -1;
    std::optional<time_t> fixed_clock;
    int nested_frames = 0;
    // Type of particle and particle-type handles.
    PyTypeObject *g_cobject_type_pointer = nullptr;
    // The host runtime's modules and zelapi's namespace.
    Owned zel6, zelapi, zelapi__dict__;
    // What RegisterInstancesDict bound (module/host.h): each host binding, null while
    // unbound, and the registry, null before the first call.
    std::array<Owned, size_t(HostFn::count)> bindings;
    Owned instances_dict, objectinstancebase_type, objectinstancezero_type, particlesystem_type;
    // The scale of the view being drawn, world to screen (rooms/viewstate.h keeps it with
    // the host's copies of it).
    double g_view_xscale = 0.0, g_view_yscale = 0.0;
};

// The state, made when the module is loaded (it holds nothing yet, so it needs no Python).
// Never destroyed: its references are the process's until it ends, and releasing them after
// the interpreter has gone would run into freed memory.
inline ModuleState *const g_module_state = new ModuleState;
inline ModuleState &state() {
    return *g_module_state;
}

// Takes zel6 and zelapi as sys.modules holds them. At import (`importing`), a module not yet
// registered is stood in for by an empty module that is not entered in sys.modules, so that
// the runtime imported afterwards is its real module; RegisterInstancesDict takes the
// registered modules again (importing one that is missing), replacing such a stand-in.
void take_host_modules(bool importing);

// Registers `screen_obj` as the display (set_SDL_screen), COLOR_WHITE in its format; the
// TypeError of surface_of names it `what`.
void set_screen(PyObject *screen_obj, const char *what);

// The host's module zel6, zelapi, or zelapi's namespace: a reference of the caller's own.
enum class HostModule { zel6, zelapi, zelapi_namespace };
inline Owned host_module(HostModule which) {
    const ModuleState &s = state();
    return Owned::ref(which == HostModule::zel6     ? s.zel6.get()
                      : which == HostModule::zelapi ? s.zelapi.get()
                                                    : s.zelapi__dict__.get());
}

// The display's SDL surface. RuntimeError before set_SDL_screen, pygame.error once the
// display has been closed (the Surface object no longer holds an SDL surface, or SDL freed
// the one it holds), naming `function` (the caller) when given and saying to register the
// display again.
SDL_Surface *screen(const char *function = nullptr);

// The display pinned for `use` (see Pinned), with the errors of screen(function).
Pinned pin_display(PinFor use, const char *function = nullptr);

} // namespace qv
