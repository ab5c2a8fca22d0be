// Checked access to the SDL surface inside a pygame Surface, and surface ownership helpers.
// pygame's C API is bound in one translation unit (pygame_bind.cpp); nothing else includes
// pygame's headers.
#pragma once

#include "module/pyref.h"
#include "module/sdl.h"

#include <cstdint>
#include <memory>

namespace qv {

// Imports pygame.surface's C API and binds the SDL table (module/sdl.h) to the SDL that
// pygame loaded; false with an exception set on failure.
bool bind_pygame();

// True if `o` is a pygame Surface (or of a subclass), by its type.
bool is_surface(PyObject *o);

// The SDL surface of a pygame Surface. TypeError "`what` must be pygame.Surface, not X" for
// another object (the type named as the pygame in use names it); pygame.error for a Surface whose
// SDL surface is gone (display closed).
SDL_Surface *surface_of(PyObject *o, const char *what);

// Like surface_of, and ValueError unless the pixels are 4 bytes wide.
SDL_Surface *surface32_of(PyObject *o, const char *what);

// ValueError unless `s` has 4-byte pixels.
void require_32bit(const SDL_Surface *s, const char *what);

struct SurfaceFree {
    void operator()(SDL_Surface *s) const { SDL_FreeSurface(s); }
};
// A temporary SDL surface, freed unless handed on with release().
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

// Wraps an SDL surface into a new pygame Surface that owns it (pygame's surface-creation
// entry). A null `s` raises pygame.error with SDL's message. On failure `s` is freed.
Owned surface_new(SurfacePtr s);

// Blits all of pygame Surface `src` onto pygame Surface `dst` at (x, y) as `dst.blit(src,
// (x, y))` does, through pygame's own blit (which blends per-pixel alpha with its own
// blitters, not always SDL's). Raises pygame.error when the blit fails.
void pygame_blit(PyObject *dst, PyObject *src, int x, int y);

// Raises pygame.error with SDL's last error, prefixed by `what`.
[[noreturn]] void raise_sdl_error(const char *what);

// Holds a surface lock for a scope, taken only when SDL_MUSTLOCK says so (an RLE-encoded
// surface has its pixels back only while locked). pygame.error when the lock fails or a
// surface with pixels has no buffer for them.
class SurfaceLock {
  public:
    explicit SurfaceLock(SDL_Surface *s);
    ~SurfaceLock() {
        if (locked_)
            SDL_UnlockSurface(s_);
    }
    SurfaceLock(const SurfaceLock &) = delete;
    SurfaceLock &operator=(const SurfaceLock &) = delete;

  private:
    SDL_Surface *s_;
    bool locked_ = false;
};

} // namespace qv
