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

SDL_Surface *screen() {
    QV_REQUIRE(g_screen_pyobj != nullptr, PyExc_RuntimeError,
               "no display surface: call set_SDL_screen() first");
    // pygame may replace or drop the SDL surface of its display object (set_mode, quit), so
    // the pointer is taken afresh instead of trusting the one stored at registration.
    g_screen = surface_of(g_screen_pyobj, "display surface");
    return g_screen;
}

Pinned pin_display(PinFor use) {
    QV_REQUIRE(g_screen_pyobj != nullptr, PyExc_RuntimeError,
               "no display surface: call set_SDL_screen() first");
    Pinned display = pin(g_screen_pyobj, "display surface", use);
    g_screen = display.sdl();
    return display;
}

} // namespace qv
