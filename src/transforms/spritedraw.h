// Sprite drawing: a frame of a sprite scaled, rotated, tinted and faded through the sprite's
// scale cache, placed by its origin at a room point mapped through the current view.
#pragma once

#include "module/pyref.h"
#include "records/roomfields.h"

#include <cstdint>
#include <memory>

namespace qv {

// The scale cache keys of drawing passes, found again by their parts: a key drawn again is
// the tuple already built, so a cache hit allocates nothing. An open-addressed table (linear
// probing, at most half full, grown by doubling) holds every key of a pass. A table kept
// from pass to pass keeps, at the end of each, only the keys that something else (the scale
// cache) also holds, so it keeps no frame alive of its own.
class CacheKeys {
  public:
    // The key (frame, w, h, clockwise, colori, opacity), built when the table lacks it.
    Owned key(PyObject *frame, const long long (&parts)[5]);

    // Releases the keys that only this table holds (which can run Python code).
    void release_unshared();

    // Set while a pass draws with the table: a pass inside it takes a table of its own.
    bool busy = false;

  private:
    struct Slot {
        PyObject *frame = nullptr; // borrowed from `key`
        long long parts[5] = {};
        uint64_t hash = 0;
        Owned key; // null in an empty slot
    };
    size_t home(uint64_t hash) const { return size_t(hash >> 32) & (capacity_ - 1); }
    void grow();

    std::unique_ptr<Slot[]> slots_; // made on the first key
    size_t capacity_ = 0, count_ = 0;
};

// Builds a new scale cache key (frame, w, h, clockwise, colori, opacity).
Owned cache_key(PyObject *frame, const long long (&parts)[5]);

// draw_sprite_ext's colour as a colour value (red in the low byte): a number's low 24 bits,
// or the first three items of a sequence, each 0 to 255. Text is neither.
uint32_t colour_value(PyObject *o);

// The arguments of draw_sprite_ext after their conversion; `rgb` (the colour value) is
// taken from the colour object where the drawing needs it unless `has_rgb`.
struct SpriteValues {
    int subimg = 0;
    double x = 0, y = 0, xscale = 0, yscale = 0, angle = 0, alpha = 0;
    uint32_t rgb = 0;
    bool has_rgb = false;
};

// True when draw_sprite_values would draw nothing for lying wholly off the display, and
// would neither raise nor run Python code before it knew: decided without a reference or a
// call into Python, with the view mapping `view` onto a display of dw x dh. False when it
// cannot tell so.
bool sprite_wholly_off(PyObject *sprite, const SpriteValues &values, const ViewMap &view, int dw,
                       int dh);

// draw_sprite_ext of converted values: `sprite` and `colour` are the sprite and colour
// objects (borrowed; the colour goes to the cache builder); throws with the error set.
// `view_read`, when given, is the current view's mapping as read with no Python code run
// since.
void draw_sprite_values(PyObject *sprite, PyObject *colour, const SpriteValues &values,
                        CacheKeys *keys, const ViewMap *view_read = nullptr);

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
