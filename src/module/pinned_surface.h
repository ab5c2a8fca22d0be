// The one way to pixel memory: an SDL surface that may be touched now. The blits and kernel
// entry points of pixels/ take a PinnedSurface (or a span cut from one) and nothing else, so
// they cannot be reached with a pointer taken before Python code ran, which can re-create a
// Surface's pixels, replace the display or free a surface.
//
// What makes one: pin() and pin_display() (module/surface.h, module/state.h), whose Pinned
// is a PinnedSurface of a pygame Surface checked for its use; pin_held(), the same checks for
// a Surface that one of the caller's records holds; and made_here(), for a surface the module
// has just made itself (a converted, scaled or prepared image that no Python code has seen).
// Free of Python: the kernels include it.
#pragma once

#include "module/sdl.h"

struct _object; // PyObject, named without Python

namespace qv {

class PinnedSurface {
  public:
    SDL_Surface *sdl() const { return s_; }

    // A surface the module made itself and has not yet handed to Python code.
    static PinnedSurface made_here(SDL_Surface *s) { return PinnedSurface(s); }
    // No surface, which nothing draws with: what a slot holds until a surface is pinned into
    // it (`if (slot)` tells which).
    static PinnedSurface none() { return PinnedSurface(nullptr); }
    explicit operator bool() const { return s_ != nullptr; }

    PinnedSurface(PinnedSurface &&) = default;
    PinnedSurface &operator=(PinnedSurface &&) = default;
    PinnedSurface(const PinnedSurface &) = delete;
    PinnedSurface &operator=(const PinnedSurface &) = delete;

  protected:
    explicit PinnedSurface(SDL_Surface *s) : s_(s) {}
    friend PinnedSurface pin_held(_object *o, const char *what);

  private:
    SDL_Surface *s_;
};

} // namespace qv
