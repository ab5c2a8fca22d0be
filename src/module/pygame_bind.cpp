// The one translation unit that includes pygame's C headers: pygame defines its API slot
// tables as globals in every file that includes pygame.h.
#include "module/surface.h"

#include <pygame/pygame.h>

namespace qv {

namespace {
PyObject *g_pygame_error = nullptr; // pygame.error, one reference held
} // namespace

bool bind_pygame() {
    import_pygame_surface();
    if (PyErr_Occurred())
        return false;
    if (!PYGAMEAPI_IS_IMPORTED(surface)) {
        PyErr_SetString(PyExc_ImportError, "pygame.surface exports no C API");
        return false;
    }
    Owned pygame = Owned::steal(PyImport_ImportModule("pygame"));
    if (!pygame)
        return false;
    g_pygame_error = PyObject_GetAttrString(pygame.get(), "error");
    return g_pygame_error != nullptr;
}

// By type, not pgSurface_Check's isinstance(), which follows __class__: a ZelVar hands its
// value's class on, and any object can claim one, without being laid out as a Surface.
bool is_surface(PyObject *o) {
    return PyObject_TypeCheck(o, &pgSurface_Type);
}

SDL_Surface *surface_of(PyObject *o, const char *what) {
    QV_REQUIRE(is_surface(o), PyExc_TypeError, "%s must be pygame.Surface, not %.200s", what,
               type_name(o));
    SDL_Surface *s = pgSurface_AsSurface(o);
    QV_REQUIRE(s != nullptr, g_pygame_error, "display Surface quit");
    return s;
}

void require_32bit(const SDL_Surface *s, const char *what) {
    QV_REQUIRE(s->format->BytesPerPixel == 4, PyExc_ValueError,
               "%s must have 4-byte pixels, not %d-byte", what, int(s->format->BytesPerPixel));
}

SDL_Surface *surface32_of(PyObject *o, const char *what) {
    SDL_Surface *s = surface_of(o, what);
    require_32bit(s, what);
    return s;
}

Pinned pin(PyObject *o, const char *what, PinFor use) {
    Pinned pinned(Owned::ref(o),
                  use == PinFor::pixels ? surface32_of(o, what) : surface_of(o, what));
    if (use == PinFor::pixels)
        pinned.lock_.emplace(pinned.s_);
    return pinned;
}

void pygame_blit(const Pinned &dst, const Pinned &src, int x, int y) {
    const SDL_Surface *s = src.sdl();
    SDL_Rect area{0, 0, s->w, s->h};
    SDL_Rect at{x, y, s->w, s->h};
    if (pgSurface_Blit(reinterpret_cast<pgSurfaceObject *>(dst.object()),
                       reinterpret_cast<pgSurfaceObject *>(src.object()), &at, &area, 0) != 0) {
        if (!PyErr_Occurred())
            raise_sdl_error("blit failed");
        throw_error();
    }
}

void raise_sdl_error(const char *what) {
    raise(g_pygame_error, "%s: %s", what, SDL_GetError());
}

Owned surface_new(SurfacePtr s) {
    if (!s)
        raise_sdl_error("cannot create surface");
    PyObject *wrapped = reinterpret_cast<PyObject *>(pgSurface_New(s.get()));
    if (wrapped == nullptr)
        throw_error(); // s is still ours and is freed here
    s.release();
    return Owned::steal(wrapped);
}

SurfaceLock::SurfaceLock(SDL_Surface *s) : s_(s) {
    if (SDL_MUSTLOCK(s)) {
        if (SDL_LockSurface(s) != 0)
            raise_sdl_error("cannot lock surface");
        locked_ = true;
    }
    if (s->pixels == nullptr && s->w > 0 && s->h > 0) {
        if (locked_)
            SDL_UnlockSurface(s);
        raise(g_pygame_error, "surface has no pixels");
    }
}

} // namespace qv
