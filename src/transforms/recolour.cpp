// Per-pixel-alpha copies and multiplying tints of 32-bit surfaces.
#include "transforms/recolour.h"
#include "pixels/pixel_math.h"

namespace qv {

namespace {

// Restores a surface's blend mode when the scope ends.
class BlendModeScope {
  public:
    BlendModeScope(SDL_Surface *s, SDL_BlendMode mode) : s_(s) {
        SDL_GetSurfaceBlendMode(s, &saved_);
        SDL_SetSurfaceBlendMode(s, mode);
    }
    ~BlendModeScope() { SDL_SetSurfaceBlendMode(s_, saved_); }
    BlendModeScope(const BlendModeScope &) = delete;
    BlendModeScope &operator=(const BlendModeScope &) = delete;

  private:
    SDL_Surface *s_;
    SDL_BlendMode saved_ = SDL_BLENDMODE_NONE;
};

// c' = (c * k + 127) / 255 for the channel under `mask`.
uint32_t scale_channel(uint32_t pixel, uint32_t mask, int shift, uint32_t k) {
    uint32_t c = (pixel & mask) >> shift;
    return (((c * k + 127) / 255) << shift) & mask;
}

} // namespace

SurfacePtr alpha_copy(const PinnedSurface &source, const SDL_PixelFormat *fallback) {
    SDL_Surface *s = source.sdl();
    const SDL_PixelFormat *f = s->format->BytesPerPixel == 4 ? s->format : fallback;
    uint32_t colour = f->Rmask | f->Gmask | f->Bmask;
    uint32_t alpha = s->format->BytesPerPixel == 4 && s->format->Amask ? s->format->Amask : ~colour;
    SurfacePtr n(SDL_CreateRGBSurface(0, s->w, s->h, 32, f->Rmask, f->Gmask, f->Bmask, alpha));
    if (!n)
        return n;
    // A plain copy (keyed pixels skipped), not a blend: blending onto the transparent ground
    // would darken every half-transparent pixel.
    SDL_FillRect(n.get(), nullptr, 0);
    BlendModeScope copy_mode(s, SDL_BLENDMODE_NONE);
    if (SDL_BlitSurface(s, nullptr, n.get(), nullptr) != 0)
        n.reset();
    return n;
}

void tint_multiply(const PinnedSurface &source, uint8_t r, uint8_t g, uint8_t b) {
    SDL_Surface *s = source.sdl();
    const SDL_PixelFormat *f = s->format;
    uint32_t key;
    bool keyed = SDL_GetColorKey(s, &key) == 0;
    uint32_t keep = ~(f->Rmask | f->Gmask | f->Bmask);
    uint32_t key_bits = ~f->Amask; // SDL matches the key on the colour bits only
    for (int y = 0; y < s->h; ++y) {
        uint32_t *row = reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(s->pixels) +
                                                     ptrdiff_t(y) * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            uint32_t p = px::load_pixel(row + x);
            if (keyed && (p & key_bits) == (key & key_bits))
                continue;
            p = (p & keep) | scale_channel(p, f->Rmask, f->Rshift, r) |
                scale_channel(p, f->Gmask, f->Gshift, g) | scale_channel(p, f->Bmask, f->Bshift, b);
            px::store_pixel(row + x, p);
        }
    }
}

} // namespace qv
