// The one translation unit that includes pygame's C headers: pygame defines its API slot
// tables as globals in every file that includes pygame.h.
#include "module/surface.h"

#include <pygame/pygame.h>

namespace qv {

namespace {
PyObject *g_pygame_error = nullptr; // pygame.error, one reference held

// Binds quorvel's SDL table to the SDL that pygame.surface was linked with, whatever that
// library is called (a pygame wheel bundles SDL under a private name); false with ImportError.
bool bind_pygames_sdl() {
    Owned surface_module = Owned::steal(PyImport_ImportModule("pygame.surface"));
    if (!surface_module)
        return false;
    Owned path = Owned::steal(PyObject_GetAttrString(surface_module.get(), "__file__"));
    if (!path)
        return false;
    const char *text = PyUnicode_AsUTF8(path.get());
    if (text == nullptr)
        return false;
    if (const char *failure = sdl::bind_through(text)) {
        PyErr_Format(PyExc_ImportError, "cannot use the SDL of pygame.surface (%s): %s", text,
                     failure);
        return false;
    }
    return true;
}

} // namespace

bool bind_pygame() {
    import_pygame_surface();
    if (PyErr_Occurred())
        return false;
    if (!PYGAMEAPI_IS_IMPORTED(surface)) {
        PyErr_SetString(PyExc_ImportError, "pygame.surface exports no C API");
        return false;
    }
    if (!bind_pygames_sdl())
        return false;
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

void pygame_blit(PyObject *dst, PyObject *src, int x, int y) {
    SDL_Surface *s = surface_of(src, "blit source");
    surface_of(dst, "blit destination");
    SDL_Rect area{0, 0, s->w, s->h};
    SDL_Rect at{x, y, s->w, s->h};
    if (pgSurface_Blit(reinterpret_cast<pgSurfaceObject *>(dst),
                       reinterpret_cast<pgSurfaceObject *>(src), &at, &area, 0) != 0) {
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
