// Sprite drawing: a frame of a sprite scaled, rotated, tinted and faded through the sprite's
// scale cache, placed by its origin at a room point mapped through the current view.
#pragma once

#include "module/pyref.h"

#include <memory>

namespace qv {

// The scale cache keys of one drawing pass, found again by their parts: a key drawn again is
// the tuple already built, so a cache hit allocates nothing. A slot holds the last key whose
// parts hash to it; the keys (and through them their frames) are held until the pass ends.
class CacheKeys {
  public:
    // The key (frame, w, h, clockwise, colori, opacity), built when no slot holds it.
    PyObject *key(PyObject *frame, const long long (&parts)[5]);

  private:
    struct Slot {
        PyObject *frame = nullptr; // borrowed from `key`
        long long parts[5] = {};
        Owned key;
    };
    static constexpr size_t kSlots = 512;
    std::unique_ptr<Slot[]> slots_; // made on the first key
};

// Builds a new scale cache key (frame, w, h, clockwise, colori, opacity).
Owned cache_key(PyObject *frame, const long long (&parts)[5]);

// draw_sprite_ext(sprite, subimg, x, y, xscale, yscale, angle, colour, alpha) onto the
// display, from nine borrowed values; throws with the error set. `keys`, when given, are the
// cache keys of the drawing pass the call is part of.
void draw_sprite_ext(PyObject *const args[9], CacheKeys *keys = nullptr);

// True when `fn` is quorvel's own draw_sprite_ext function.
bool is_own_draw_sprite_ext(PyObject *fn);

} // namespace qv

// The module function draw_sprite_ext(sprite, subimg, x, y, xscale, yscale, angle, colour,
// alpha), a fast call.
PyObject *py_draw_sprite_ext(PyObject *self, PyObject *const *args, Py_ssize_t nargs);
