// C-level blits: the placement of an image on a target (a plain copy, pygame's alpha blend,
// SDL's blit), and for the particle renderer and the sprite scale cache per-pixel alpha
// scaling, saturating darkening, additive and flagged blits, and subtractive tinting. None is
// visible to Python; none raises (bad surfaces are left unchanged, never overrun). Each takes
// its surfaces pinned (module/pinned_surface.h).
#pragma once

#include "module/pinned_surface.h"
#include "module/sdl.h"

#include <cstdint>
#include <optional>

namespace qv::px {

// Where a rectangle of an image lands on a target: the image's w x h pixels from (sx, sy)
// at (x, y) of the target, all within both surfaces.
struct Placement {
    int sx, sy, w, h;
    int x, y;
};

// The image rectangle (sx, sy, sw, sh) placed at (x, y) of `dst`, cut to the image and then
// to the target in 64 bits (so that no coordinate near the int range reaches SDL), each cut
// moving the other side with it; nullopt when nothing of it lies on the target.
std::optional<Placement> placement(const PinnedSurface &src, int64_t sx, int64_t sy, int64_t sw,
                                   int64_t sh, const PinnedSurface &dst, int64_t x, int64_t y);

// Copies the placement's pixels row by row within dst's clip rectangle, when that is what a
// blit does for the pair (SDL's, and pygame's, which hands such a pair to SDL): an opaque
// image of dst's own 4-byte format, without colour key or modulation, neither needing a
// lock. Its stores stay in the cache, where SDL's copy streams large rows past it (and the
// next drawing on those rows then reads them back from memory). Rows are moved, not copied:
// a subsurface may share its buffer with the target. False, with nothing drawn, for any
// other pair.
bool copy_blit(const PinnedSurface &src, const PinnedSurface &dst, const Placement &at);

// Blends the placement's pixels within dst's clip rectangle as pygame's blit blends a
// per-pixel alpha source onto an opaque destination (alpha_over), for the layouts where
// pygame does so itself: `src` 32-bit with its alpha in the top byte and the colour channels
// of `dst` (4-byte, no alpha, 8-bit channels in the low bytes), blend mode BLEND, alpha and
// colour modulation off, no colour key, neither surface needing a lock. False, with nothing
// drawn, for any other pair.
bool alpha_over_blit(const PinnedSurface &src, const PinnedSurface &dst, const Placement &at);

// SDL_UpperBlit of the placement; false when SDL reports a failure (SDL_GetError says which).
bool sdl_blit(const PinnedSurface &src, const PinnedSurface &dst, const Placement &at);

} // namespace qv::px

using qv::PinnedSurface;

// Scales the per-pixel alpha of every pixel of the 32-bit `surf` (others are left unchanged) (row
// by row; the row padding is left alone) by (desiredalpha & 0xFF) / 256; the colour bits stay, all
// other bits become 0.
void Translucentify(const PinnedSurface &surf, int desiredalpha);

// Each of the first `len` bytes of `buf` loses byte (i % 4) of `val`, saturating at 0.
void satusub(uint8_t *buf, int len, unsigned val);

// Adds `height` rows of `width` bytes of `src` (from byte offset `srcstart`) into `dst`
// (from `dststart`), each byte capped at 255. Rows outside either buffer draw nothing.
void additive_blit(const PinnedSurface &src, const PinnedSurface &dst, int srcstart, int dststart,
                   int height, int width);

// Adds all of `src` into `dst` with its top-left corner at (x, y), clipped to `dst` (not to
// its clip rectangle), each byte capped at 255: the additive path of flagged_blit, with
// positions that may lie anywhere. Both surfaces must have 4-byte pixels, else nothing is
// drawn.
void additive_blit_at(const PinnedSurface &src, const PinnedSurface &dst, int64_t x, int64_t y);

// additive_blit_at onto one target for many small images, such as a frame's particles: the
// target's format, pitch and lock are judged once, and each image then costs a clip and one
// kernel call. An image or a target that needs a lock is added under its lock, after the same
// clip. Valid while the target's pixels stay where they are (while no Python code runs).
class AdditiveBlitter {
  public:
    explicit AdditiveBlitter(const PinnedSurface &dst);

    void blit(const PinnedSurface &image, int64_t x, int64_t y) const {
        SDL_Surface *src = image.sdl();
        const Overlap o = overlap(src, x, y);
        if (o.bottom <= o.top || o.right <= o.left)
            return;
        if (pixels_ == nullptr || SDL_MUSTLOCK(src) || src->pixels == nullptr ||
            src->format->BytesPerPixel != 4 || src->pitch < 4 * src->w) {
            blit_locked(src, x, y);
            return;
        }
        add(pixels_, src, x, y, o);
    }

  private:
    // The target rows [top, bottom) and columns [left, right) that an image at (x, y) covers.
    struct Overlap {
        int64_t top, bottom, left, right;
    };
    Overlap overlap(const SDL_Surface *src, int64_t x, int64_t y) const {
        return {y > 0 ? y : 0, y + src->h < h_ ? y + src->h : h_, x > 0 ? x : 0,
                x + src->w < w_ ? x + src->w : w_};
    }
    // The saturating addition of the image's part in the overlap into the target's pixels
    // at `dst`.
    void add(uint8_t *dst, const SDL_Surface *src, int64_t x, int64_t y, const Overlap &o) const {
        rows_(dst + o.top * pitch_ + 4 * o.left, size_t(pitch_),
              static_cast<const uint8_t *>(src->pixels) + (o.top - y) * src->pitch +
                  4 * (o.left - x),
              size_t(src->pitch), size_t(o.bottom - o.top), size_t(4 * (o.right - o.left)));
    }
    // `add` for the surfaces that need a lock or a check of their layout.
    void blit_locked(SDL_Surface *src, int64_t x, int64_t y) const;

    using AddSatRows = void (*)(uint8_t *, size_t, const uint8_t *, size_t, size_t, size_t);
    SDL_Surface *dst_;
    uint8_t *pixels_ = nullptr; // the target's pixels, or null when they need the careful path
    int64_t w_, h_, pitch_;
    AddSatRows rows_; // the kernel
};

// Blits `src` onto the display `screensurf` at dst->x, dst->y, any int position: SDL's blit
// (never handed a position whose source lies wholly outside the clip rectangle) for `additive` 0,
// saturating byte addition clipped to the display for 1 and 128; any other mode is blitted as
// for 0 and then reported (report_blend_mode), unless the source lies below the display or
// wholly beside it.
void flagged_blit(const PinnedSurface &src, const PinnedSurface &screensurf, SDL_Rect *dst,
                  int additive);

// Writes the line of an unexpected blend mode (neither 0, 1 nor 128) to standard output
// (message_sink). Once the module is imported that runs Python code, which may replace the
// display or free surfaces: callers report after their last use of any.
void report_blend_mode(int mode);

// Subtractive tint in place: each colour channel c becomes max(0, c + t - 255) with t the
// tint's channel (a colour value, red in the low byte); alpha is never touched. Surfaces
// without 4-byte pixels are left unchanged.
void Tint_Surface(const PinnedSurface &surf, uint32_t tint);
