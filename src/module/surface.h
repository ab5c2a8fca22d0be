// Checked access to the SDL surface inside a pygame Surface, and surface ownership helpers.
// pygame's C API is bound in one translation unit (pygame_bind.cpp); nothing else includes
// pygame's headers.
#pragma once

#include "module/pinned_surface.h"
#include "module/pyref.h"
#include "module/sdl.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace qv {

// Imports pygame.surface's C API and binds the SDL table (module/sdl.h) to the SDL that
// pygame loaded; false with an exception set on failure.
bool bind_pygame();

// True if `o` is a pygame Surface (or of a subclass), by its type.
bool is_surface(PyObject *o);

// The SDL surface of a pygame Surface. TypeError "`what` must be pygame.Surface, not X" for
// another object (the type named as the pygame in use names it); pygame.error for a Surface whose
// SDL surface is gone (display closed), and for the registered display once SDL has freed the
// surface it names.
SDL_Surface *surface_of(PyObject *o, const char *what);

// Makes `o` (held by the caller) the display whose SDL surface surface_of holds with an SDL
// reference and checks: pygame keeps naming a window surface that SDL freed behind its back.
void register_display(PyObject *o);

// The SDL surface of a pygame Surface, or null for another object or a Surface whose SDL
// surface is gone, and for the registered display (which surface_of checks); sets no
// error.
SDL_Surface *live_surface(PyObject *o);

// surface_of for the registered display: its pygame.error names `function` (when given) and
// the remedy, registering the new display with set_SDL_screen().
SDL_Surface *display_surface_of(PyObject *o, const char *function);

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
    SurfaceLock(SurfaceLock &&other) noexcept : s_(other.s_), locked_(other.locked_) {
        other.locked_ = false;
    }
    SurfaceLock(const SurfaceLock &) = delete;
    SurfaceLock &operator=(const SurfaceLock &) = delete;

  private:
    SDL_Surface *s_;
    bool locked_ = false;
};

// What a surface is pinned for: work by SDL or pygame, such as a blit or a conversion (any
// depth, left unlocked: they lock what they need), or pixels the module writes (4-byte
// pixels, locked).
enum class PinFor { sdl, pixels };

// A surface pinned for the pixel phase of a drawing call. Each drawing call gathers every
// Python value first (arguments, attributes, colours, host objects: anything that can run
// Python code, which may re-create a Surface's pixels, replace or quit the display, or rebind
// the host), then pins its surfaces, then touches pixels with no call in between that can run
// Python code. A Pinned holds the pygame Surface (one reference) and the SDL surface taken
// from it when pinned, checked for its use and locked for pixels; only pin() makes one, and
// the pixel code takes one (as the PinnedSurface it is, module/pinned_surface.h). Where Python
// code must run after pinning (draw code, a frame's copy(), a loader), the caller lets the
// Pinned go and pins again after it.
class Pinned : public PinnedSurface {
  public:
    PyObject *object() const { return obj_.get(); }
    Pinned(Pinned &&) = default;
    Pinned(const Pinned &) = delete;
    Pinned &operator=(const Pinned &) = delete;

  private:
    Pinned(Owned obj, SDL_Surface *s) : PinnedSurface(s), obj_(std::move(obj)) {}
    friend Pinned pin(PyObject *o, const char *what, PinFor use);

    Owned obj_;
    std::optional<SurfaceLock> lock_;
};

// Pins pygame Surface `o` for `use`: TypeError and pygame.error as surface_of, ValueError
// for pixels not 4 bytes wide when pinned for pixels.
Pinned pin(PyObject *o, const char *what, PinFor use);

// Pins pygame Surface `o` for SDL's work as pin() does, for a caller whose own records hold
// `o` for as long as it uses the pin (a particle type its shape, while particles are drawn):
// the pin takes no reference of its own, which the per-call drawing of one particle would
// pay for.
PinnedSurface pin_held(PyObject *o, const char *what);

// Blits the rectangle `area` of the pinned `src` onto the pinned `dst` at (x, y) as
// `dst.blit(src, (x, y), area)` does, through pygame's own blit (which blends per-pixel alpha
// with its own blitters, not always SDL's). Raises pygame.error when the blit fails.
void pygame_blit(const Pinned &dst, const Pinned &src, SDL_Rect area, int x, int y);

} // namespace qv
