// Colour and alpha arithmetic shared by every software pixel loop and the particle renderer.
//
// A colour value holds red in bits 0-7, green in 8-15, blue in 16-23; a pixel value is a
// 32-bit pixel of a surface whose three colour channels are its three low bytes, in either
// order. Every formula treats the bytes 0 and 2 alike and truncates (shifts by 8), and that
// rounding is part of the visible result:
//
//   multalpha(c, a)   = floor(c * (a & 0xFF) / 256)           per channel, top byte 0
//   blend(c, bg, w)   = floor((c * w + bg * (256 - w)) / 256)  per channel, 0 <= w <= 256
//
// The functions have internal linkage on purpose: the ISA-flagged kernel files include this
// header, and an inline copy compiled there with AVX2 code must never be the one the linker
// keeps for the portable callers.
#pragma once

#include "module/truncate.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qv::px {

using qv::trunc_int; // float to int toward zero, saturating, NaN 0

// A pixel of a surface read and written through memcpy: a Surface made over a Python buffer
// (pygame.image.frombuffer of a sliced memoryview) holds its 32-bit pixels at any address,
// where a uint32_t access is undefined. On x86 and ARM64 either compiles to one plain move.
static inline uint32_t load_pixel(const uint32_t *p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

static inline void store_pixel(uint32_t *p, uint32_t v) {
    std::memcpy(p, &v, sizeof v);
}

// The three low channels of `p` scaled by w / 256, 0 <= w <= 256; the top byte becomes 0.
// Both channel pairs fit one multiplication each: 0xFF00FF * 256 stays below 2^32.
static inline uint32_t scale256(uint32_t p, uint32_t w) {
    uint32_t rb = (((p & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
    uint32_t g = (((p & 0x0000FF00u) * w) >> 8) & 0x0000FF00u;
    return rb + g;
}

// multalpha(color, alpha): the channels scaled by byte alpha / 256 (only its low byte counts,
// so 255 turns 255 into 254 and 256 acts as 0).
static inline uint32_t multalpha(uint32_t color, uint32_t alpha) {
    return scale256(color, alpha & 0xFFu);
}

// blend(color, bg, alpha): weight alpha / 256 (0 to 256) for `color`, the rest for `bg`.
// Byte 1 is shifted per term, but its products keep 8 fraction bits below bit 8 until the
// final mask, so it rounds on the sum like the other two.
static inline uint32_t blend(uint32_t color, uint32_t bg, uint32_t alpha) {
    uint32_t negalpha = 256 - alpha;
    uint32_t c0 = ((color & 0xFFu) * alpha + (bg & 0xFFu) * negalpha) >> 8;
    uint32_t c1 =
        ((((color & 0xFF00u) * alpha) >> 8) + (((bg & 0xFF00u) * negalpha) >> 8)) & 0xFF00u;
    uint32_t c2 = (((color & 0xFF0000u) * alpha + (bg & 0xFF0000u) * negalpha) >> 8) & 0xFF0000u;
    return c0 + c1 + c2;
}

// The weight of interpolate_fmt and of the gradient rows: trunc(255 * pos) in single
// precision (255, not 256, so pos 1.0 still mixes in 1/256 of the end colour). Rounding in
// a long accumulated pos may take it a little below 0; the weight then stays at 0.
static inline uint32_t gradient_weight(float pos) {
    int32_t w = trunc_int(pos * 255.0f);
    return w < 0 ? 0u : w > 255 ? 255u : uint32_t(w);
}

// interpolate_unformatted(start, end, pos): blend on the 256 scale, pos 1.0 gives `start`.
static inline uint32_t interpolate_unformatted(uint32_t startcolor, uint32_t endcolor, float pos) {
    return blend(startcolor, endcolor, uint32_t(trunc_int(256.0f * pos)));
}

// DesiredAlpha over a particle type's three float alphas: linear from start (pos 1.0)
// through half (0.5) to end (0.0), as a byte alpha; a negative value gives 0.
static inline uint32_t desired_alpha(float startalpha, float halfalpha, float endalpha, float pos) {
    double v;
    if (pos > 0.5f) {
        float t = (pos - 0.5f) * 2.0f;
        v = double(t * startalpha) + double(halfalpha) * (1.0 - double(t));
    } else {
        float t = pos + pos;
        v = double(endalpha) * (1.0 - double(t)) + double(t * halfalpha);
    }
    double a = v * 255.0;
    if (!(a > 0.0))
        return 0;
    return a >= 4294967295.0 ? UINT32_MAX : uint32_t(a);
}

// DesiredTint: start (pos 1.0) through half (0.5) to end (0.0) colours, each half linear on
// the 256 scale; pos 0.5 gives `halfcolor` exactly.
static inline uint32_t desired_tint(uint32_t startcolor, uint32_t halfcolor, uint32_t endcolor,
                                    float pos) {
    if (pos > 0.5f) {
        float t = (pos - 0.5f) * 2.0f;
        return blend(startcolor, halfcolor, uint32_t(trunc_int(t * 256.0f)));
    }
    return blend(halfcolor, endcolor, uint32_t(trunc_int((pos + pos) * 256.0f)));
}

// A per-pixel alpha source pixel over an opaque destination, as pygame's blit blends it: per
// colour byte c (bytes 0 to 2), with a = s >> 24,
//     c <- floor((s_c * (a + 1) + d_c * (256 - a)) / 256)
// which equals pygame's ((s_c - d_c) * a + s_c) >> 8 + d_c; at most 255 * 257, so each
// channel fits 16 bits. The top byte becomes 0.
static inline uint32_t alpha_over(uint32_t d, uint32_t s) {
    const uint32_t a = s >> 24, ws = a + 1, wd = 256 - a;
    const uint32_t rb = (((s & 0x00FF00FFu) * ws + (d & 0x00FF00FFu) * wd) >> 8) & 0x00FF00FFu;
    const uint32_t g = ((((s >> 8) & 0xFFu) * ws + ((d >> 8) & 0xFFu) * wd)) & 0x0000FF00u;
    return rb | g;
}

// 1 when `bm` selects additive blending (1 and 128 are synonyms), else 0.
static inline int blend_mode_flatten(int bm) {
    return bm == 1 || bm == 128 ? 1 : 0;
}

// Saturating byte subtraction and addition, the one-byte forms of the tint and additive
// kernels.
static inline uint8_t sub_sat(uint8_t a, uint8_t b) {
    return a > b ? uint8_t(a - b) : uint8_t(0);
}
static inline uint8_t add_sat(uint8_t a, uint8_t b) {
    unsigned s = unsigned(a) + b;
    return s > 255 ? uint8_t(255) : uint8_t(s);
}

// The one-element forms of the kernels (kernels.h). The scalar reference applies them to
// every element and the SIMD variants to the head and tail of each row, so a row's edges
// are computed by the same formula as its body.

// blend_row:      p <- scale256(p, w) + add, 32-bit wrap.
static inline uint32_t blend_pixel(uint32_t p, uint32_t add, uint32_t w) {
    return scale256(p, w) + add;
}

// blend_src_row:  p <- scale256(p, w) + scale256(s, src_w), 32-bit wrap.
static inline uint32_t blend_src_pixel(uint32_t p, uint32_t s, uint32_t src_w, uint32_t w) {
    return scale256(p, w) + scale256(s, src_w);
}

// lerp_row:       blend(left, right, w) | set.
static inline uint32_t lerp_pixel(uint32_t left, uint32_t right, uint32_t w, uint32_t set) {
    return blend(left, right, w) | set;
}

// translucentify with the alpha in the top byte:
//   p <- (p & colormask) | (((p >> 8) * a) & alphamask)
// The whole shifted word is multiplied: bits 8-23 take part in the rounding.
static inline uint32_t translucentify_high(uint32_t p, uint32_t colormask, uint32_t alphamask,
                                           uint32_t a) {
    return (p & colormask) | (((p >> 8) * a) & alphamask);
}

// translucentify with the alpha anywhere below the top byte:
//   p <- (p & colormask) | ((((p & alphamask) * a) >> 8) & alphamask)
static inline uint32_t translucentify_low(uint32_t p, uint32_t colormask, uint32_t alphamask,
                                          uint32_t a) {
    return (p & colormask) | ((((p & alphamask) * a) >> 8) & alphamask);
}

// sub_sat over a buffer: byte b at offset i loses byte (i % 4) of val, saturating at 0.
static inline uint8_t sub_sat_repeated(uint8_t b, uint32_t val, size_t i) {
    return sub_sat(b, uint8_t(val >> (8 * (i & 3))));
}

} // namespace qv::px
