// Ported from SDL2_rotozoom.c of SDL2_gfx 1.0.4 (the 32-bit zoom with and without
// interpolation, the 8-bit zoom, and the unsmoothed 32- and 8-bit rotation; the arithmetic
// of the interpolated zoom is in pixels/transform_kernels.cpp, with SIMD forms). Altered: the
// surfaces are read and written by index instead of by walking pointers, so that no read or
// write leaves a buffer (a mirrored 8-bit zoom stays in its rows), results carry no guard
// rows, and C's undefined conversions of out-of-range values are spelled out as x86-64
// performs them, so the bytes stay SDL2_gfx's there, and are the same on every CPU (ARM64
// saturates such a conversion: SDL2_gfx itself draws other bytes there for those factors).
//
// Copyright (C) 2001-2014 Andreas Schiffler
//
// This software is provided 'as-is', without any express or implied warranty. In no event
// will the authors be held liable for any damages arising from the use of this software.
//
// Permission is granted to anyone to use this software for any purpose, including commercial
// applications, and to alter it and redistribute it freely, subject to the following
// restrictions:
//
//  1. The origin of this software must not be misrepresented; you must not claim that you
//  wrote the original software. If you use this software in a product, an acknowledgment in
//  the product documentation would be appreciated but is not required.
//
//  2. Altered source versions must be plainly marked as such, and must not be misrepresented
//  as being the original software.
//
//  3. This notice may not be removed or altered from any source distribution.
#include "transforms/rotozoom.h"
#include "pixels/transform_kernels.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace qv::gfx {

namespace {

// The smallest zoom factor; smaller ones are raised to it.
constexpr double kValueLimit = 0.001;

// C's (int) of a double as x86-64 computes it: NaN and values outside int give INT_MIN (an
// ARM64 CPU saturates them to INT_MIN or INT_MAX instead, and gives 0 for NaN).
int to_int(double v) {
    if (!(v > -2147483649.0 && v < 2147483648.0))
        return INT_MIN;
    return int(v);
}

// Pixel `x` of row `y` of a surface with `Pixel`-sized pixels.
template <class Pixel>
Pixel *pixel_at(SDL_Surface *s, int x, int y) {
    return reinterpret_cast<Pixel *>(static_cast<uint8_t *>(s->pixels) + ptrdiff_t(y) * s->pitch) +
           x;
}

// The surface that is read: `src` itself when it has 8- or 32-bit pixels, else a new 32-bit
// RGBA copy (null if SDL cannot make it). Frees the copy and unlocks `src` when done.
class Readable {
  public:
    explicit Readable(SDL_Surface *src) : s_(src) {
        const int bits = src->format->BitsPerPixel;
        if (bits != 32 && bits != 8) {
            s_ = SDL_CreateRGBSurface(0, src->w, src->h, 32, 0x000000ffu, 0x0000ff00u, 0x00ff0000u,
                                      0xff000000u);
            copy_ = s_;
            if (s_ != nullptr)
                SDL_BlitSurface(src, nullptr, s_, nullptr);
        }
    }
    ~Readable() {
        if (locked_)
            SDL_UnlockSurface(s_);
        if (copy_ != nullptr)
            SDL_FreeSurface(copy_);
    }
    Readable(const Readable &) = delete;
    Readable &operator=(const Readable &) = delete;

    SDL_Surface *get() const { return s_; }
    bool is32() const { return s_->format->BitsPerPixel == 32; }
    // Locks the surface when SDL_MUSTLOCK says so; SDL2_gfx goes on when the lock fails.
    void lock() {
        if (SDL_MUSTLOCK(s_))
            locked_ = SDL_LockSurface(s_) == 0;
    }

  private:
    SDL_Surface *s_;
    SDL_Surface *copy_ = nullptr;
    bool locked_ = false;
};

// A new w x h surface in the layout of `src`: its 32-bit masks, or 8 bits with its palette.
SDL_Surface *result_like(SDL_Surface *src, int w, int h) {
    const SDL_PixelFormat *f = src->format;
    if (f->BitsPerPixel == 32)
        return SDL_CreateRGBSurface(0, w, h, 32, f->Rmask, f->Gmask, f->Bmask, f->Amask);
    SDL_Surface *dst = SDL_CreateRGBSurface(0, w, h, 8, 0, 0, 0, 0);
    if (dst != nullptr && f->palette != nullptr && dst->format->palette != nullptr) {
        const int n = std::min(f->palette->ncolors, dst->format->palette->ncolors);
        SDL_SetPaletteColors(dst->format->palette, f->palette->colors, 0, n);
    }
    return dst;
}

// The colour key of `s`, 0 when it has none.
uint32_t colorkey_of(SDL_Surface *s) {
    uint32_t key = 0;
    if (SDL_HasColorKey(s))
        SDL_GetColorKey(s, &key);
    return key;
}

int zoomed_side(int side, double zoom) {
    const int n = int(std::floor(double(side) * zoom + 0.5));
    return n < 1 ? 1 : n;
}

// The 16.16 source positions of destination columns (or rows) 0..dst_n: SDL2_gfx's running
// sum of one step, held at the last source position.
std::vector<int> positions(int src_n, int dst_n, bool smooth) {
    const int step = smooth ? to_int(65536.0 * float(src_n - 1) / float(dst_n - 1))
                            : to_int(65536.0 * float(src_n) / float(dst_n));
    const int64_t last = (int64_t(src_n) << 16) - 1;
    std::vector<int> pos(size_t(dst_n) + 1);
    int64_t p = 0;
    for (int i = 0; i <= dst_n; ++i) {
        pos[size_t(i)] = int(p);
        p += step;
        if (p > last)
            p = last;
    }
    return pos;
}

// The smoothed zoom runs in the pixel kernels of the current SIMD level; the unsmoothed one
// copies the pixel under each result pixel, by memcpy: a Surface made over a Python buffer
// may hold its 32-bit pixels at any address.
void zoom_rgba_smooth(SDL_Surface *src, SDL_Surface *dst, bool flipx, bool flipy) {
    const std::vector<int> px = positions(src->w, dst->w, true);
    const std::vector<int> py = positions(src->h, dst->h, true);
    std::vector<uint32_t> scratch(px::zoom_scratch_words(dst->w));
    px::transform_kernels().zoom_smooth(px::ZoomJob{
        .dst = px::Span{static_cast<uint32_t *>(dst->pixels), dst->pitch, dst->w, dst->h},
        .src = static_cast<const uint32_t *>(src->pixels),
        .src_pitch = src->pitch,
        .src_w = src->w,
        .src_h = src->h,
        .xpos = px.data(),
        .ypos = py.data(),
        .flipx = flipx,
        .flipy = flipy,
        .scratch = scratch.data(),
    });
}

void zoom_rgba(SDL_Surface *src, SDL_Surface *dst, bool flipx, bool flipy) {
    const std::vector<int> px = positions(src->w, dst->w, false);
    const std::vector<int> py = positions(src->h, dst->h, false);
    const int last_x = src->w - 1, last_y = src->h - 1;
    for (int y = 0; y < dst->h; ++y) {
        const int cy = py[size_t(y)] >> 16;
        const int row = flipy ? last_y - cy : cy;
        uint32_t *out = pixel_at<uint32_t>(dst, 0, y);
        for (int x = 0; x < dst->w; ++x) {
            const int cx = px[size_t(x)] >> 16;
            std::memcpy(out + x, pixel_at<uint32_t>(src, flipx ? last_x - cx : cx, row), 4);
        }
    }
}

// Source column (or row) of destination `i` of `dst_n` in the 8-bit zoom: SDL2_gfx counts
// whole source steps, floor(i * src_n / dst_n), from the far end when mirrored.
int zoomed_index_y(int i, int src_n, int dst_n, bool flip) {
    const int n = int(int64_t(i) * src_n / dst_n);
    return flip ? src_n - 1 - n : n;
}

void zoom_y(SDL_Surface *src, SDL_Surface *dst, bool flipx, bool flipy) {
    for (int y = 0; y < dst->h; ++y) {
        const uint8_t *in = pixel_at<uint8_t>(src, 0, zoomed_index_y(y, src->h, dst->h, flipy));
        uint8_t *out = pixel_at<uint8_t>(dst, 0, y);
        for (int x = 0; x < dst->w; ++x)
            out[x] = in[zoomed_index_y(x, src->w, dst->w, flipx)];
    }
}

// The rotation of both depths: each destination pixel takes the source pixel under it,
// stepping a 16.16 source position by (icos, isin) per pixel. `Pixel` is uint32_t or uint8_t.
template <class Pixel>
void transform(SDL_Surface *src, SDL_Surface *dst, int cx, int cy, int isin, int icos, bool flipx,
               bool flipy) {
    // SDL2_gfx's int arithmetic, wrapping as x86-64 does where it overflows.
    auto wrap = [](int64_t v) { return int32_t(uint32_t(uint64_t(v))); };
    const int xd = wrap(int64_t(src->w - dst->w) * 32768);
    const int yd = wrap(int64_t(src->h - dst->h) * 32768);
    const int ax = wrap(int64_t(cx) * 65536 - int64_t(icos) * cx);
    const int ay = wrap(int64_t(cy) * 65536 - int64_t(isin) * cx);
    for (int y = 0; y < dst->h; ++y) {
        const int dy = cy - y;
        int sdx = wrap(int64_t(ax) + int64_t(isin) * dy + xd);
        int sdy = wrap(int64_t(ay) - int64_t(icos) * dy + yd);
        Pixel *out = pixel_at<Pixel>(dst, 0, y);
        for (int x = 0; x < dst->w; ++x) {
            int sx = int16_t(sdx >> 16), sy = int16_t(sdy >> 16);
            if (flipx)
                sx = src->w - 1 - sx;
            if (flipy)
                sy = src->h - 1 - sy;
            if (sx >= 0 && sy >= 0 && sx < src->w && sy < src->h) // any source address
                std::memcpy(out + x, pixel_at<Pixel>(src, sx, sy), sizeof(Pixel));
            sdx = wrap(int64_t(sdx) + icos);
            sdy = wrap(int64_t(sdy) + isin);
        }
    }
}

// Half a side of the turned image, from the two turned half-sides along it: the farthest
// corner, rounded up, at least 1 (|-a + b| and |-a - b| are |a - b| and |a + b| exactly).
int half_extent(double a, double b) {
    return std::max(int(std::ceil(std::max(std::fabs(a + b), std::fabs(a - b)))), 1);
}

SDL_Surface *zoom_readable(Readable &rz, double zoomx, double zoomy, bool flipx, bool flipy,
                           bool smooth) {
    SDL_Surface *src = rz.get();
    SDL_Surface *dst = result_like(src, zoomed_side(src->w, std::max(zoomx, kValueLimit)),
                                   zoomed_side(src->h, std::max(zoomy, kValueLimit)));
    if (dst == nullptr)
        return nullptr;
    rz.lock();
    if (rz.is32() && smooth)
        zoom_rgba_smooth(src, dst, flipx, flipy);
    else if (rz.is32())
        zoom_rgba(src, dst, flipx, flipy);
    else
        zoom_y(src, dst, flipx, flipy);
    return dst;
}

} // namespace

SDL_Surface *zoomSurface(const PinnedSurface &src, double zoomx, double zoomy, bool smooth) {
    Readable rz(src.sdl());
    if (rz.get() == nullptr)
        return nullptr;
    return zoom_readable(rz, std::fabs(zoomx), std::fabs(zoomy), zoomx < 0, zoomy < 0, smooth);
}

SDL_Surface *rotozoomSurfaceXY(const PinnedSurface &src, double angle, double zoomx, double zoomy) {
    Readable rz(src.sdl());
    if (rz.get() == nullptr)
        return nullptr;
    const bool flipx = zoomx < 0, flipy = zoomy < 0;
    zoomx = std::max(std::fabs(zoomx), kValueLimit);
    zoomy = std::max(std::fabs(zoomy), kValueLimit);
    if (std::fabs(angle) <= kValueLimit)
        return zoom_readable(rz, zoomx, zoomy, flipx, flipy, false);

    SDL_Surface *s = rz.get();
    const double radians = angle * (M_PI / 180.0);
    const double sine = std::sin(radians) * zoomx, cosine = std::cos(radians) * zoomy;
    const double x = double(s->w / 2), y = double(s->h / 2);
    const double cx = cosine * x, cy = cosine * y, sx = sine * x, sy = sine * y;
    const int half_w = half_extent(cx, sy), half_h = half_extent(sx, cy);
    SDL_Surface *dst = result_like(s, 2 * half_w, 2 * half_h);
    if (dst == nullptr)
        return nullptr;
    const double inverse = 65536.0 / (zoomx * zoomx);
    const int isin = to_int(sine * inverse), icos = to_int(cosine * inverse);
    rz.lock();
    if (rz.is32()) {
        transform<uint32_t>(s, dst, half_w, half_h, isin, icos, flipx, flipy);
    } else {
        std::memset(dst->pixels, int(colorkey_of(s) & 0xff), size_t(dst->pitch) * size_t(dst->h));
        transform<uint8_t>(s, dst, half_w, half_h, isin, icos, flipx, flipy);
    }
    return dst;
}

} // namespace qv::gfx
