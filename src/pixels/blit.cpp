// The C-level blits over the dispatched kernels.
#include "pixels/blit.h"

#include "pixels/color.h"
#include "pixels/kernels.h"
#include "module/messages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace qv::px;

namespace {

// Holds a surface lock for a scope when SDL_MUSTLOCK requires one; `ok` is false when the
// lock could not be taken, and the pixels must then be left alone.
class PixelAccess {
  public:
    explicit PixelAccess(SDL_Surface *s) : s_(s) {
        if (SDL_MUSTLOCK(s))
            locked_ = ok_ = SDL_LockSurface(s) == 0;
    }
    ~PixelAccess() {
        if (locked_)
            SDL_UnlockSurface(s_);
    }
    PixelAccess(const PixelAccess &) = delete;
    PixelAccess &operator=(const PixelAccess &) = delete;
    bool ok() const { return ok_ && s_->pixels != nullptr; }

  private:
    SDL_Surface *s_;
    bool locked_ = false;
    bool ok_ = true;
};

size_t buffer_bytes(const SDL_Surface *s) {
    return size_t(s->pitch) * size_t(s->h);
}

// Row y of a surface with 4-byte pixels. Whole-surface operations go row by row over its w
// pixels: a subsurface's rows lie inside its parent's, and pitch * h bytes from its first
// pixel run over the parent's pixels beside it and past the parent's end.
uint32_t *pixel_row(SDL_Surface *s, int y) {
    return reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(s->pixels) +
                                        ptrdiff_t(y) * s->pitch);
}

// Runs `row(pixels)` over the rows of a surface with 4-byte pixels, under its lock where it
// needs one; any other surface, or one whose lock fails, is left unchanged.
template <class Row>
void for_each_row(SDL_Surface *s, Row row) {
    if (s->format->BytesPerPixel != 4)
        return;
    PixelAccess access(s);
    if (!access.ok())
        return;
    for (int y = 0; y < s->h; ++y)
        row(pixel_row(s, y));
}

// SDL_UpperBlit at dst's position. SDL 2.26 adds the source size to the position in int
// arithmetic, which overflows near +-2^31 and writes out of bounds; a source that lies wholly
// outside the destination's clip rectangle is therefore not handed to SDL (nothing of it
// would be drawn), and within that range SDL's sums stay small.
void upper_blit(SDL_Surface *src, SDL_Surface *dst_surface, SDL_Rect *dst) {
    const SDL_Rect &c = dst_surface->clip_rect;
    const int64_t x = dst->x, y = dst->y;
    if (x >= int64_t(c.x) + c.w || x + src->w <= c.x || y >= int64_t(c.y) + c.h ||
        y + src->h <= c.y) {
        dst->w = dst->h = 0; // as SDL reports a blit that draws nothing
        return;
    }
    SDL_UpperBlit(src, nullptr, dst_surface, dst);
}

// True when `rows` rows of `width` bytes from byte `start`, `pitch` apart, lie in `s`.
bool rows_inside(const SDL_Surface *s, int64_t start, int64_t rows, int64_t width) {
    if (start < 0 || rows < 0 || width < 0 || width > s->pitch)
        return false;
    return rows == 0 || start + (rows - 1) * s->pitch + width <= int64_t(buffer_bytes(s));
}

// True when `s` has 4-byte pixels and rows at least as long as them: the layout that byte-wise
// addition of whole rows needs.
bool has_byte_rows(const SDL_Surface *s) {
    return s->format->BytesPerPixel == 4 && s->pitch >= 4 * s->w;
}

void add_rows(SDL_Surface *src, SDL_Surface *dst, int srcstart, int dststart, int height,
              int width) {
    kernels().add_sat_rows(static_cast<uint8_t *>(dst->pixels) + dststart, size_t(dst->pitch),
                           static_cast<const uint8_t *>(src->pixels) + srcstart, size_t(src->pitch),
                           size_t(height), size_t(width));
}

} // namespace

void Translucentify(const PinnedSurface &pinned, int desiredalpha) {
    SDL_Surface *surf = pinned.sdl();
    const SDL_PixelFormat *f = surf->format;
    const Kernels &k = kernels();
    for_each_row(surf, [&](uint32_t *row) {
        k.translucentify(row, size_t(surf->w), f->Rmask | f->Gmask | f->Bmask, f->Amask,
                         uint32_t(desiredalpha) & 0xFFu, f->Ashift > 23);
    });
}

void satusub(uint8_t *buf, int len, unsigned val) {
    if (len > 0)
        kernels().sub_sat(buf, size_t(len), val);
}

void additive_blit(const PinnedSurface &pinned_src, const PinnedSurface &pinned_dst, int srcstart,
                   int dststart, int height, int width) {
    SDL_Surface *src = pinned_src.sdl(), *dst = pinned_dst.sdl();
    if (!rows_inside(src, srcstart, height, width) || !rows_inside(dst, dststart, height, width))
        return;
    PixelAccess src_access(src), dst_access(dst);
    if (src_access.ok() && dst_access.ok())
        add_rows(src, dst, srcstart, dststart, height, width);
}

void additive_blit_at(const PinnedSurface &src, const PinnedSurface &dst, int64_t x, int64_t y) {
    AdditiveBlitter(dst).blit(src, x, y);
}

AdditiveBlitter::AdditiveBlitter(const PinnedSurface &dst)
    : dst_(dst.sdl()), w_(dst_->w), h_(dst_->h), pitch_(dst_->pitch),
      rows_(kernels().add_sat_rows) {
    if (!SDL_MUSTLOCK(dst_) && has_byte_rows(dst_))
        pixels_ = static_cast<uint8_t *>(dst_->pixels);
}

void AdditiveBlitter::blit_locked(SDL_Surface *src, int64_t x, int64_t y) const {
    // Byte-wise addition needs the same 4-byte layout on both sides, and rows at least as
    // long as their pixels; then the clipped rows lie inside both buffers.
    if (!has_byte_rows(src) || !has_byte_rows(dst_))
        return;
    PixelAccess src_access(src), dst_access(dst_);
    if (src_access.ok() && dst_access.ok())
        add(static_cast<uint8_t *>(dst_->pixels), src, x, y, overlap(src, x, y));
}

void report_blend_mode(int mode) {
    char line[64];
    std::snprintf(line, sizeof line, "Error: Unexpected additive blend mode %d\n", mode);
    qv::message_sink().out(line);
}

void flagged_blit(const PinnedSurface &pinned_src, const PinnedSurface &pinned_screen,
                  SDL_Rect *dst, int additive) {
    SDL_Surface *src = pinned_src.sdl(), *screensurf = pinned_screen.sdl();
    if (additive == 0) {
        upper_blit(src, screensurf, dst);
        return;
    }
    const int64_t x = dst->x, y = dst->y, W = screensurf->w, H = screensurf->h;
    if (y >= H || x >= W || std::min<int64_t>(x + src->w, W) <= std::max<int64_t>(x, 0))
        return;
    if (blend_mode_flatten(additive)) {
        additive_blit_at(pinned_src, pinned_screen, x, y);
        return;
    }
    upper_blit(src, screensurf, dst);
    report_blend_mode(additive);
}

void Tint_Surface(const PinnedSurface &pinned, uint32_t tint) {
    SDL_Surface *surf = pinned.sdl();
    const uint32_t subtractor =
        color_for_format(0xFFFFFFu - tint, surf->format) & ~surf->format->Amask;
    const Kernels &k = kernels();
    for_each_row(surf, [&](uint32_t *row) {
        k.sub_sat(reinterpret_cast<uint8_t *>(row), size_t(surf->w) * 4, subtractor);
    });
}

namespace qv::px {

namespace {

// True when `s` carries its pixels as they are: blend mode `mode`, alpha and colour
// modulation off, no colour key.
bool unmodulated(SDL_Surface *s, SDL_BlendMode mode) {
    SDL_BlendMode m;
    Uint8 alpha, r, g, b;
    return !SDL_HasColorKey(s) && SDL_GetSurfaceBlendMode(s, &m) == 0 && m == mode &&
           SDL_GetSurfaceAlphaMod(s, &alpha) == 0 && alpha == 255 &&
           SDL_GetSurfaceColorMod(s, &r, &g, &b) == 0 && (r & g & b) == 255;
}

// Both surfaces' pixels at hand without a lock, in two buffers or one shared.
bool pixels_at_hand(const SDL_Surface *src, const SDL_Surface *dst) {
    return !SDL_MUSTLOCK(src) && !SDL_MUSTLOCK(dst) && src->pixels != nullptr &&
           dst->pixels != nullptr;
}

// The rows of a placement that lie in dst's clip rectangle: target rows [top, bottom) and
// columns [left, right), empty when right <= left or bottom <= top.
struct Clipped {
    int64_t top, bottom, left, right;
};

// Cuts the run [start, start + size) of one surface to [0, limit), moving `other`, where the
// run starts on the other surface, with a cut at its front.
void cut(int64_t &start, int64_t &size, int64_t &other, int64_t limit) {
    if (start < 0) {
        size += start;
        other -= start;
        start = 0;
    }
    size = std::min(size, limit - start);
}

Clipped within_clip(const SDL_Surface *dst, const Placement &at) {
    const SDL_Rect &clip = dst->clip_rect;
    return {std::max<int64_t>(at.y, clip.y),
            std::min<int64_t>(int64_t(at.y) + at.h, int64_t(clip.y) + clip.h),
            std::max<int64_t>(at.x, clip.x),
            std::min<int64_t>(int64_t(at.x) + at.w, int64_t(clip.x) + clip.w)};
}

// Pixel `left` of target row `row` and the image pixel placed on it.
uint8_t *target_at(SDL_Surface *dst, int64_t row, int64_t left) {
    return static_cast<uint8_t *>(dst->pixels) + row * dst->pitch + 4 * left;
}

const uint8_t *image_at(const SDL_Surface *src, const Placement &at, int64_t row, int64_t left) {
    return static_cast<const uint8_t *>(src->pixels) + (at.sy + row - at.y) * src->pitch +
           4 * (at.sx + left - at.x);
}

} // namespace

std::optional<Placement> placement(const PinnedSurface &image, int64_t sx, int64_t sy, int64_t sw,
                                   int64_t sh, const PinnedSurface &target, int64_t x, int64_t y) {
    const SDL_Surface *src = image.sdl(), *dst = target.sdl();
    cut(sx, sw, x, src->w); // to the image
    cut(sy, sh, y, src->h);
    cut(x, sw, sx, dst->w); // then to the target
    cut(y, sh, sy, dst->h);
    if (sw <= 0 || sh <= 0)
        return std::nullopt;
    return Placement{int(sx), int(sy), int(sw), int(sh), int(x), int(y)};
}

bool copy_blit(const PinnedSurface &image, const PinnedSurface &target, const Placement &at) {
    SDL_Surface *src = image.sdl(), *dst = target.sdl();
    if (src->format->format != dst->format->format || src->format->BytesPerPixel != 4 ||
        !pixels_at_hand(src, dst) || src->pixels == dst->pixels ||
        !unmodulated(src, SDL_BLENDMODE_NONE))
        return false;
    const Clipped c = within_clip(dst, at);
    for (int64_t row = c.top; row < c.bottom && c.left < c.right; ++row)
        std::memmove(target_at(dst, row, c.left), image_at(src, at, row, c.left),
                     size_t(4 * (c.right - c.left)));
    return true;
}

bool alpha_over_blit(const PinnedSurface &image, const PinnedSurface &target, const Placement &at) {
    SDL_Surface *src = image.sdl(), *dst = target.sdl();
    const SDL_PixelFormat *sf = src->format, *df = dst->format;
    if (sf->BytesPerPixel != 4 || sf->Amask != 0xFF000000u || df->Amask != 0 ||
        !has_byte_channels(df) || sf->Rmask != df->Rmask || sf->Gmask != df->Gmask ||
        sf->Bmask != df->Bmask || !pixels_at_hand(src, dst) || src->pixels == dst->pixels ||
        !unmodulated(src, SDL_BLENDMODE_BLEND))
        return false;
    const Clipped c = within_clip(dst, at);
    if (c.right <= c.left)
        return true;
    kernels().alpha_over_rows(target_at(dst, c.top, c.left), size_t(dst->pitch),
                              image_at(src, at, c.top, c.left), size_t(src->pitch),
                              size_t(c.bottom - c.top), size_t(c.right - c.left));
    return true;
}

bool sdl_blit(const PinnedSurface &image, const PinnedSurface &target, const Placement &at) {
    SDL_Rect s{at.sx, at.sy, at.w, at.h};
    SDL_Rect d{at.x, at.y, 0, 0};
    return SDL_UpperBlit(image.sdl(), &s, target.sdl(), &d) >= 0;
}

} // namespace qv::px
