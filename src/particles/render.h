// Drawing a particle: its type's shape scaled, tinted, faded and turned for this moment of its
// life, centred on its position, through the type's cache of prepared images.
//
// Paths, with (w, h) the target size and the cache key of each:
//   A resized                         (w, h, colour, alpha, trunc(angle) & 0xFF0)
//   B same size, alpha < 255          (w, h, colour, alpha, trunc(angle))
//   C same size, opaque, untinted     the shape itself, unrotated, no cache
//   D same size, opaque, tinted       (w, h, colour, 255), unrotated
// A sprite shape adds its frame to the key. Only the messages run Python code.
#pragma once

#include "module/surface.h"
#include "particles/particle.h"
#include "pixels/blit.h"

#include <optional>

namespace qv::part {

// The shape drawn for a particle of `t` at this point of its life: the Surface, or the frame
// of a sprite (first frame, or the frame for its age when animated). False when the shape is
// neither (nothing is drawn). `surface_type` is the host's pygame Surface type, or null.
struct Source {
    PinnedSurface surface = PinnedSurface::none(); // held by the particle's type
    int32_t frame;                                 // -1 for a Surface shape
};
bool resolve_source(const CParticle &p, PyTypeObject *surface_type, Source &out);

// What drawing particles takes from outside them: the pinned display, the host's pygame
// Surface type (or null), and per particle type met, its Surface shape pinned (pin_held: the
// type holds it) and whether
// additive drawing can add that surface as it is. Those are looked up once per type rather
// than once per particle; they hold while no Python code runs, so a caller makes a new
// context after render() reports that it wrote a message.
class DrawContext {
  public:
    DrawContext(const Pinned &display, PyTypeObject *surface_type)
        : display(display), screen(display.sdl()), surface_type(surface_type), adder(display) {}

    const Pinned &display;
    SDL_Surface *const screen; // display's
    PyTypeObject *const surface_type;
    const AdditiveBlitter adder; // the additive blits onto `screen`

    struct Shape {
        const ParticleType *type = nullptr;
        PyObject *shape = nullptr;                     // the type's shape when it was looked up
        PinnedSurface surface = PinnedSurface::none(); // none: the shape draws nothing
        int8_t as_is = -1; // 1 if additive drawing adds `surface` as it is; -1 unknown
    };
    // The entry of `t`, whose shape is set and is not a sprite (a sprite's frame depends on
    // the particle).
    Shape &shape_of(const ParticleType &t) {
        Shape &e = shapes_[(uintptr_t(&t) * 0x9E3779B97F4A7C15ull) >> 60];
        return e.type == &t && e.shape == t.shape ? e : look_up(e, t);
    }

  private:
    static constexpr size_t kSlots = 16; // direct-mapped by the top four bits of a hash
    Shape shapes_[kSlots];
    Shape &look_up(Shape &e, const ParticleType &t);
};

// Draws `p` on the context's display at its position plus (dx, dy). True when it wrote a
// message: sys.stdout and sys.stderr run Python code, after which the display must be taken
// afresh (and a new context made).
bool render(CParticle &p, int dx, int dy, DrawContext &ctx);

// The pixel format of prepared images with per-pixel alpha: the display's channels and alpha
// in its spare byte (ARGB8888 for an XRGB8888 display).
SurfacePtr rgba_copy(SDL_Surface *s, const SDL_PixelFormat *display);

} // namespace qv::part
