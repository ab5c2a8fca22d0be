// The one translation unit that speaks pygame's C API. quorvel declares the little of it that
// it uses here, as pygame 2.1 to 2.6 and pygame-ce 2.5 lay it out alike (pygame-ce's wheels
// ship no C headers): the capsule "pygame.surface._PYGAME_C_API" holds a table of slots,
// slot 0 the Surface type, slot 1 pgSurface_New2 and slot 2 pgSurface_Blit; a Surface object
// holds its SDL surface right after the object header.
#include "module/surface.h"

namespace qv {

namespace {

struct pgSurfaceObject {
    PyObject_HEAD SDL_Surface *surf;
};

struct PygameApi {
    PyTypeObject *surface_type = nullptr;
    pgSurfaceObject *(*surface_new2)(SDL_Surface *s, int owner) = nullptr;
    int (*surface_blit)(pgSurfaceObject *dst, pgSurfaceObject *src, SDL_Rect *dstrect,
                        SDL_Rect *srcrect, int flags) = nullptr;
};

PygameApi g_pygame;
PyObject *g_pygame_error = nullptr; // pygame.error, one reference held

constexpr const char *kSurfaceApi = "pygame.surface._PYGAME_C_API";

// Reads pygame.surface's slot table; false with ImportError unless slot 0 is a type laid out
// as a Surface.
bool bind_surface_api(PyObject *surface_module) {
    Owned capsule = Owned::steal(PyObject_GetAttrString(surface_module, "_PYGAME_C_API"));
    if (!capsule)
        return false;
    auto **slots = static_cast<void **>(PyCapsule_GetPointer(capsule.get(), kSurfaceApi));
    if (slots == nullptr)
        return false;
    auto *type = static_cast<PyObject *>(slots[0]);
    if (type == nullptr || !PyType_Check(type) ||
        reinterpret_cast<PyTypeObject *>(type)->tp_basicsize <
            Py_ssize_t(sizeof(pgSurfaceObject)) ||
        slots[1] == nullptr || slots[2] == nullptr) {
        PyErr_SetString(PyExc_ImportError,
                        "pygame.surface's C API is not laid out as pygame 2 lays it out");
        return false;
    }
    g_pygame.surface_type = reinterpret_cast<PyTypeObject *>(type);
    g_pygame.surface_new2 = reinterpret_cast<decltype(g_pygame.surface_new2)>(slots[1]);
    g_pygame.surface_blit = reinterpret_cast<decltype(g_pygame.surface_blit)>(slots[2]);
    return true;
}

// Binds quorvel's SDL table to the SDL that pygame.surface was linked with, whatever that
// library is called (a pygame wheel bundles SDL under a private name); false with ImportError.
bool bind_sdl_of(PyObject *surface_module) {
    Owned path = Owned::steal(PyObject_GetAttrString(surface_module, "__file__"));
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

// The Surface type's name as the pygame in use spells it ("pygame.Surface" in pygame 2.1,
// "pygame.surface.Surface" in 2.6 and pygame-ce).
const char *surface_type_name() {
    return g_pygame.surface_type->tp_name;
}

} // namespace

bool bind_pygame() {
    Owned surface_module = Owned::steal(PyImport_ImportModule("pygame.surface"));
    if (!surface_module || !bind_surface_api(surface_module.get()) ||
        !bind_sdl_of(surface_module.get()))
        return false;
    Owned pygame = Owned::steal(PyImport_ImportModule("pygame"));
    if (!pygame)
        return false;
    g_pygame_error = PyObject_GetAttrString(pygame.get(), "error");
    return g_pygame_error != nullptr;
}

// By type, not isinstance(), which follows __class__: a ZelVar hands its value's class on,
// and any object can claim one, without being laid out as a Surface.
bool is_surface(PyObject *o) {
    return PyObject_TypeCheck(o, g_pygame.surface_type);
}

namespace {

// The registered display (borrowed: the module state holds it) and its SDL surface as last
// seen, with one SDL reference of the module's own on it. pygame leaves the pointer in its
// display Surface when SDL frees the window's surface behind pygame's back (a window resized
// or destroyed through pygame._sdl2.video's Window): the reference keeps that surface
// allocated, and its count falling to the module's alone shows that SDL no longer has it.
PyObject *g_display = nullptr;
SDL_Surface *g_display_surface = nullptr;

// SDL_FreeSurface ignores a window's surface while the window has it (SDL_DONTFREE): the
// module's reference is then dropped by hand, SDL's stays.
void release_display_surface() {
    if (g_display_surface == nullptr)
        return;
    if (g_display_surface->refcount > 1)
        --g_display_surface->refcount;
    else
        SDL_FreeSurface(g_display_surface);
    g_display_surface = nullptr;
}

// False when `s`, the display's surface, is the one held and SDL has let it go; a surface
// pygame put in the display since the last look is held in place of the old one.
bool display_surface_alive(SDL_Surface *s) {
    if (s == g_display_surface)
        return s->refcount > 1;
    release_display_surface();
    ++s->refcount;
    g_display_surface = s;
    return true;
}

// pygame.error for a display that was closed, naming `function` (when given) and the remedy.
[[noreturn]] void raise_display_closed(const char *function) {
    raise(g_pygame_error,
          "%s%sdisplay Surface quit: the display was closed; call set_SDL_screen() again "
          "with the display in use",
          function ? function : "", function ? "(): " : "");
}

} // namespace

void register_display(PyObject *o) {
    release_display_surface();
    g_display = o;
}

SDL_Surface *surface_of(PyObject *o, const char *what) {
    QV_REQUIRE(is_surface(o), PyExc_TypeError, "%s must be %s, not %.200s", what,
               surface_type_name(), type_name(o));
    SDL_Surface *s = reinterpret_cast<pgSurfaceObject *>(o)->surf;
    QV_REQUIRE(s != nullptr && (o != g_display || display_surface_alive(s)), g_pygame_error,
               "%s: display Surface quit", what);
    return s;
}

SDL_Surface *live_surface(PyObject *o) {
    // The display is left to surface_of, which alone knows whether SDL still has its surface.
    return is_surface(o) && o != g_display ? reinterpret_cast<pgSurfaceObject *>(o)->surf : nullptr;
}

SDL_Surface *display_surface_of(PyObject *o, const char *function) {
    if (is_surface(o)) {
        SDL_Surface *s = reinterpret_cast<pgSurfaceObject *>(o)->surf;
        if (s == nullptr || (o == g_display && !display_surface_alive(s)))
            raise_display_closed(function);
    }
    return surface_of(o, "display surface");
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
        pinned.lock_.emplace(pinned.sdl());
    return pinned;
}

PinnedSurface pin_held(PyObject *o, const char *what) {
    return PinnedSurface(surface_of(o, what));
}

void pygame_blit(const Pinned &dst, const Pinned &src, SDL_Rect area, int x, int y) {
    SDL_Rect at{x, y, area.w, area.h};
    if (g_pygame.surface_blit(reinterpret_cast<pgSurfaceObject *>(dst.object()),
                              reinterpret_cast<pgSurfaceObject *>(src.object()), &at, &area,
                              0) != 0) {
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
    PyObject *wrapped = reinterpret_cast<PyObject *>(g_pygame.surface_new2(s.get(), 1));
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
