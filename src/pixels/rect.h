// Rectangle kernels over an already clipped span of 32-bit pixels: translucent and opaque
// fills, the layered vertical gradient rows, and the opaque gradients of the four-corner
// rectangle. Free of Python and SDL; the entry points clip, check and lock before calling.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qv::px {

// A clipped rectangle: w x h pixels from px, rows `pitch` bytes apart.
struct Span {
    uint32_t *px;
    ptrdiff_t pitch;
    int w, h;
};

inline uint32_t *row_of(const Span &s, int y) {
    return reinterpret_cast<uint32_t *>(reinterpret_cast<char *>(s.px) + y * s.pitch);
}

// Where the three 8-bit channels of a 32-bit format lie, and its alpha bits: SDL_MapRGB for
// such formats, r << rshift | g << gshift | b << bshift | amask.
struct ChannelMap {
    uint8_t rshift, gshift, bshift;
    uint32_t amask;
};

// A colour value (red in the low byte) as a pixel value of `f` (color_for_format).
inline uint32_t map_rgb(const ChannelMap &f, uint32_t color) {
    return ((color & 0xFFu) << f.rshift) | (((color >> 8) & 0xFFu) << f.gshift) |
           (((color >> 16) & 0xFFu) << f.bshift) | f.amask;
}

// p <- multalpha(p, 255 - a) + multalpha(color, a), a = alpha & 0xFF (blend_rect).
void blend_rect(const Span &s, uint32_t color, uint32_t alpha);

// p <- color.
void fill_rect(const Span &s, uint32_t color);

// One layer of a gradient rectangle with its folded weight (0 to 256). A gradient layer's
// row colour is map_rgb(blend(top, bottom, g)); a constant layer uses `top` as a pixel value.
struct GradientLayer {
    bool constant;
    uint32_t top, bottom;
    uint32_t weight;
};

struct Gradient {
    GradientLayer layers[5];
    int count;
    uint32_t bg_weight; // 0 to 256
};

// The gradient row loop: per row g = trunc(255 * pos), S = sum of scale256(layer colour,
// weight), then p <- scale256(p, bg_weight) + S; pos decreases by `step` per row, starting
// at `pos` on the span's first row.
void gradient_rect(const Span &s, const Gradient &g, const ChannelMap &f, float pos, float step);

// Opaque vertical gradient: each row set to map_rgb(blend(top, bottom, trunc(255 * pos))).
void vgradient_fill(const Span &s, uint32_t top, uint32_t bottom, const ChannelMap &f, float pos,
                    float step);

// Opaque horizontal gradient: each column set to map_rgb(blend(left, right, trunc(255 * pos))),
// pos decreasing by `step` per column from `pos` in the span's first column.
void hgradient_fill(const Span &s, uint32_t left, uint32_t right, const ChannelMap &f, float pos,
                    float step);

// The column weights of a horizontal gradient: w[i] = trunc(255 * pos) (gradient_weight),
// pos decreasing by `step` per column from `pos` in the first, accumulated as the rows are.
void column_weights(uint32_t *w, int n, float pos, float step);

// A rectangle with one colour value per corner, blended bilinearly. For a pixel whose row has
// weight wy and whose column weight wx, both trunc(255 * pos) as above:
//     left  = blend(tl, bl, wy),  right = blend(tr, br, wy)
//     pixel = map_rgb(blend(left, right, wx))
// so equal top and bottom pairs give the horizontal gradient and equal left and right pairs
// the vertical one, byte for byte (blend(c, c, w) == c). Opaque: p <- pixel. Translucent,
// with byte alpha a = alpha & 0xFF as the vertical gradient weighs it:
//     p <- scale256(p, (255 - alpha) & 0xFF) + scale256(pixel, a)
struct CornerGradient {
    uint32_t tl, tr, br, bl;
    bool opaque;
    uint32_t alpha;
};

// Draws `g` over the span: `wx` holds the s.w column weights, the row weight comes from pos,
// decreasing by `step` per row from `pos` on the first row.
void corner_gradient(const Span &s, const CornerGradient &g, const ChannelMap &f,
                     const uint32_t *wx, float pos, float step);

// pos after `count` rows (or columns) of `step`, accumulated in single precision as the
// drawing loop does; stops early once the sum no longer changes.
float advance_pos(float pos, float step, int64_t count);

} // namespace qv::px
