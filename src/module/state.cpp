#include "module/state.h"

#include "module/surface.h"

SDL_Surface *g_screen = nullptr;
PyObject *g_screen_pyobj = nullptr;
int32_t COLOR_WHITE = static_cast<int32_t>(0xFFFFFF00u);
double g_view_xscale = 0.0, g_view_yscale = 0.0;
int32_t current_fps = 0;
time_t this_second = -1;
PyTypeObject *g_cobject_type_pointer = nullptr;
PyObject *zel6 = nullptr, *zelapi = nullptr, *zelapi__dict__ = nullptr;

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
    if (game)
        replace_ref(zel6, game.get());
    if (api) {
        Owned dict = Owned::check(PyObject_GetAttrString(api.get(), "__dict__"));
        replace_ref(zelapi, api.get());
        replace_ref(zelapi__dict__, dict.get());
    }
}

void set_screen(PyObject *screen_obj, const char *what) {
    surface_of(screen_obj, what);
    // Releasing the old display can run its finaliser: the new one is read after it.
    replace_ref(g_screen_pyobj, screen_obj);
    register_display(g_screen_pyobj);
    const SDL_PixelFormat *f = screen("set_SDL_screen")->format;
    COLOR_WHITE = int32_t(f->Rmask | f->Gmask | f->Bmask);
}

SDL_Surface *screen(const char *function) {
    QV_REQUIRE(g_screen_pyobj != nullptr, PyExc_RuntimeError,
               "no display surface: call set_SDL_screen() first");
    // pygame may replace or drop the SDL surface of its display object (set_mode, quit), so
    // the pointer is taken afresh instead of trusting the one stored at registration.
    g_screen = display_surface_of(g_screen_pyobj, function);
    return g_screen;
}

Pinned pin_display(PinFor use, const char *function) {
    screen(function); // the errors of a missing or closed display, naming the caller
    Pinned display = pin(g_screen_pyobj, "display surface", use);
    g_screen = display.sdl();
    return display;
}

} // namespace qv
