// C-level blits for the particle renderer and the sprite scale cache: per-pixel alpha
// scaling, saturating darkening, additive and flagged blits, and subtractive tinting. None
// is visible to Python; none fails (bad surfaces are left unchanged, never overrun).
#pragma once

#include "module/sdl.h"

#include <cstdint>

// Scales the per-pixel alpha of every pixel of the 32-bit `surf` (others are left unchanged) (row
// by row; the row padding is left alone) by (desiredalpha & 0xFF) / 256; the colour bits stay, all
// other bits become 0.
void Translucentify(SDL_Surface *surf, int desiredalpha);

// Each of the first `len` bytes of `buf` loses byte (i % 4) of `val`, saturating at 0.
void satusub(uint8_t *buf, int len, unsigned val);

// Adds `height` rows of `width` bytes of `src` (from byte offset `srcstart`) into `dst`
// (from `dststart`), each byte capped at 255. Rows outside either buffer draw nothing.
void additive_blit(SDL_Surface *src, SDL_Surface *dst, int srcstart, int dststart, int height,
                   int width);

// Adds all of `src` into `dst` with its top-left corner at (x, y), clipped to `dst` (not to
// its clip rectangle), each byte capped at 255: the additive path of flagged_blit, with
// positions that may lie anywhere. Both surfaces must have 4-byte pixels, else nothing is
// drawn.
void additive_blit_at(SDL_Surface *src, SDL_Surface *dst, int64_t x, int64_t y);

// additive_blit_at onto one target for many small images, such as a frame's particles: the
// target's format, pitch and lock are judged once, and each image then costs a clip and one
// kernel call. An image or a target that needs a lock goes through additive_blit_at itself.
// Valid while the target's pixels stay where they are (while no Python code runs).
class AdditiveBlitter {
  public:
    explicit AdditiveBlitter(SDL_Surface *dst);

    void blit(SDL_Surface *src, int64_t x, int64_t y) const {
        if (rows_ == nullptr || SDL_MUSTLOCK(src) || src->pixels == nullptr ||
            src->format->BytesPerPixel != 4 || src->pitch < 4 * src->w) {
            additive_blit_at(src, dst_, x, y);
            return;
        }
        const int64_t top = y > 0 ? y : 0, bottom = y + src->h < h_ ? y + src->h : h_;
        const int64_t left = x > 0 ? x : 0, right = x + src->w < w_ ? x + src->w : w_;
        if (bottom <= top || right <= left)
            return;
        rows_(pixels_ + top * pitch_ + 4 * left, size_t(pitch_),
              static_cast<const uint8_t *>(src->pixels) + (top - y) * src->pitch + 4 * (left - x),
              size_t(src->pitch), size_t(bottom - top), size_t(4 * (right - left)));
    }

  private:
    using AddSatRows = void (*)(uint8_t *, size_t, const uint8_t *, size_t, size_t, size_t);
    SDL_Surface *dst_;
    uint8_t *pixels_ = nullptr;
    int64_t w_ = 0, h_ = 0, pitch_ = 0;
    AddSatRows rows_ = nullptr; // the kernel, or null when the target needs the careful path
};

// Blits `src` onto the display `screensurf` at dst->x, dst->y, any int position: SDL's blit
// (never handed a position whose source lies wholly outside the clip rectangle) for `additive` 0,
// saturating byte addition clipped to the display for 1 and 128; any other mode is reported
// on standard output and blitted as for 0.
void flagged_blit(SDL_Surface *src, SDL_Surface *screensurf, SDL_Rect *dst, int additive);

// Blits all of `src` onto `dst` at (x, y), within dst's clip rectangle, blending as pygame's
// blit blends a per-pixel alpha source onto an opaque destination (alpha_over), for the
// layouts where pygame does so itself: `src` 32-bit with its alpha in the top byte and the
// colour channels of `dst` (4-byte, no alpha, 8-bit channels in the low bytes), blend mode
// BLEND, alpha and colour modulation off, no colour key, neither surface needing a lock.
// False, with nothing drawn, for any other pair.
bool alpha_over_blit(SDL_Surface *src, SDL_Surface *dst, int x, int y);

// Subtractive tint in place: each colour channel c becomes max(0, c + t - 255) with t the
// tint's channel (a colour value, red in the low byte); alpha is never touched. Surfaces
// without 4-byte pixels are left unchanged.
void Tint_Surface(SDL_Surface *surf, uint32_t tint);
