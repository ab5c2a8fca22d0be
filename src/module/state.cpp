#include "module/state.h"

#include "module/names.h"
#include "module/surface.h"

namespace qv {

namespace {

// The module `name` of sys.modules; else, at import, a new empty one, and later the module
// imported, or null (keep the one held) when there is none to import.
Owned host_module(const char *name, bool importing) {
    PyObject *found = PyDict_GetItemString(PyImport_GetModuleDict(), name);
    if (found != nullptr)
        return Owned::ref(found);
    if (importing)
        return Owned::check(PyModule_New(name));
    Owned imported = Owned::steal(PyImport_ImportModule(name));
    if (!imported) {
        if (!PyErr_ExceptionMatches(PyExc_ModuleNotFoundError))
            throw_error();
        PyErr_Clear();
    }
    return imported;
}

} // namespace

void take_host_modules(bool importing) {
    Owned game = host_module("zel6", importing);
    Owned api = host_module("zelapi", importing);
    ModuleState &s = state();
    if (game)
        s.zel6 = std::move(game);
    if (api) {
        Owned dict = attr(api.get(), interned("__dict__"));
        s.zelapi = std::move(api);
        s.zelapi__dict__ = std::move(dict);
    }
}

void set_screen(PyObject *screen_obj, const char *what) {
    surface_of(screen_obj, what);
    // Releasing the old display can run its finaliser: the new one is read after it.
    ModuleState &s = state();
    s.g_screen_pyobj = Owned::ref(screen_obj);
    register_display(s.g_screen_pyobj.get());
    const SDL_PixelFormat *f = screen("set_SDL_screen")->format;
    s.COLOR_WHITE = int32_t(f->Rmask | f->Gmask | f->Bmask);
}

SDL_Surface *screen(const char *function) {
    ModuleState &s = state();
    QV_REQUIRE(s.g_screen_pyobj, PyExc_RuntimeError,
               "no display surface: call set_SDL_screen() first");
    // pygame may replace or drop the SDL surface of its display object (set_mode, quit), so
    // the pointer is taken afresh instead of trusting the one stored at registration.
    s.g_screen = display_surface_of(s.g_screen_pyobj.get(), function);
    return s.g_screen;
}

Pinned pin_display(PinFor use, const char *function) {
    screen(function); // the errors of a missing or closed display, naming the caller
    Pinned display = pin(state().g_screen_pyobj.get(), "display surface", use);
    state().g_screen = display.sdl();
    return display;
}

} // namespace qv
