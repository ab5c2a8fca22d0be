// Rectangle kernels: the row loops of the fills and gradients over the dispatched kernels.
#include "pixels/rect.h"

#include "pixels/kernels.h"
#include "pixels/pixel_math.h"

#include <cstring>
#include <vector>

namespace qv::px {

namespace {

// Runs `row(px, n)` over every row; a span without row padding is one long row.
template <class Row>
void for_each_row(const Span &s, Row row) {
    if (s.w <= 0 || s.h <= 0)
        return;
    if (s.pitch == ptrdiff_t(s.w) * 4) {
        row(s.px, size_t(s.w) * size_t(s.h));
        return;
    }
    for (int y = 0; y < s.h; ++y)
        row(row_of(s, y), size_t(s.w));
}

// Runs `row(px, n, value)` over the rows, each row's value computed from its gradient
// weight (pos decreasing by `step` per row), only when the weight changes; in a span without
// row padding, consecutive rows of one weight (a gradient has at most 256) are one call.
template <class Value, class Row>
void for_each_row_value(const Span &s, float pos, float step, Value value, Row row) {
    if (s.w <= 0 || s.h <= 0)
        return;
    const bool contiguous = s.pitch == ptrdiff_t(s.w) * 4;
    int start = 0;
    uint32_t weight = gradient_weight(pos), current = value(weight);
    for (int y = 1; y <= s.h; ++y) {
        pos -= step;
        const uint32_t next = y < s.h ? gradient_weight(pos) : 0;
        if (y < s.h && next == weight && contiguous)
            continue;
        row(row_of(s, start), size_t(s.w) * size_t(y - start), current);
        if (y < s.h && next != weight)
            current = value(next);
        start = y;
        weight = next;
    }
}

uint32_t row_source(const Gradient &g, const ChannelMap &f, uint32_t weight) {
    uint32_t sum = 0;
    for (int i = 0; i < g.count; ++i) {
        const GradientLayer &layer = g.layers[i];
        uint32_t c =
            layer.constant ? layer.top : map_rgb(f, blend(layer.top, layer.bottom, weight));
        sum += scale256(c, layer.weight);
    }
    return sum;
}

// Fills the rows of a span with `row(fill, px, n)`, `fill` the row kernel for its size: stores
// past the caches for a span much larger than a core's caches, where they write at memory
// speed instead of reading each line in first (as SDL_FillRect streams every row of 64 bytes
// or more); plain stores below, which leave the pixels in the cache for the drawing that
// follows.
template <class Rows>
void fill_rows(const Span &s, Rows rows) {
    constexpr size_t kStreamBytes = size_t(4) << 20;
    const Kernels &k = kernels();
    if (s.w <= 0 || s.h <= 0 || size_t(s.w) * size_t(s.h) * 4 < kStreamBytes) {
        rows(k.fill_row);
        return;
    }
    rows(k.stream_fill_row);
    k.stream_fence();
}

} // namespace

void blend_rect(const Span &s, uint32_t color, uint32_t alpha) {
    const uint32_t add = multalpha(color, alpha);
    const uint32_t negalpha = 255 - (alpha & 0xFFu);
    const Kernels &k = kernels();
    for_each_row(s, [&](uint32_t *px, size_t n) { k.blend_row(px, n, add, negalpha); });
}

void fill_rect(const Span &s, uint32_t color) {
    fill_rows(s, [&](auto fill) {
        for_each_row(s, [&](uint32_t *px, size_t n) { fill(px, n, color); });
    });
}

void gradient_rect(const Span &s, const Gradient &g, const ChannelMap &f, float pos, float step) {
    const Kernels &k = kernels();
    for_each_row_value(
        s, pos, step, [&](uint32_t weight) { return row_source(g, f, weight); },
        [&](uint32_t *px, size_t n, uint32_t add) { k.blend_row(px, n, add, g.bg_weight); });
}

void vgradient_fill(const Span &s, uint32_t top, uint32_t bottom, const ChannelMap &f, float pos,
                    float step) {
    fill_rows(s, [&](auto fill) {
        for_each_row_value(
            s, pos, step, [&](uint32_t weight) { return map_rgb(f, blend(top, bottom, weight)); },
            [&](uint32_t *px, size_t n, uint32_t colour) { fill(px, n, colour); });
    });
}

void hgradient_fill(const Span &s, uint32_t left, uint32_t right, const ChannelMap &f, float pos,
                    float step) {
    if (s.w <= 0 || s.h <= 0)
        return;
    uint32_t *first = row_of(s, 0);
    for (int x = 0; x < s.w; ++x) {
        store_pixel(first + x, map_rgb(f, blend(left, right, gradient_weight(pos))));
        pos -= step;
    }
    for (int y = 1; y < s.h; ++y)
        std::memcpy(row_of(s, y), first, size_t(s.w) * 4);
}

void column_weights(uint32_t *w, int n, float pos, float step) {
    for (int i = 0; i < n; ++i) {
        w[i] = gradient_weight(pos);
        pos -= step;
    }
}

// blend() works on each channel alone, so blending two mapped colours equals mapping their
// blend, once the alpha bits are set again: one mapping per side per row, none per pixel.
void corner_gradient(const Span &s, const CornerGradient &g, const ChannelMap &f,
                     const uint32_t *wx, float pos, float step) {
    if (s.w <= 0 || s.h <= 0)
        return;
    const Kernels &k = kernels();
    const size_t n = size_t(s.w);
    const uint32_t a = g.alpha & 0xFFu, keep = (255 - g.alpha) & 0xFFu;
    std::vector<uint32_t> colours(g.opaque ? 0 : n);
    uint32_t left = 0, right = 0;
    for (int y = 0; y < s.h; ++y) {
        const uint32_t wy = gradient_weight(pos);
        const uint32_t l = map_rgb(f, blend(g.tl, g.bl, wy)) & 0x00FFFFFFu;
        const uint32_t r = map_rgb(f, blend(g.tr, g.br, wy)) & 0x00FFFFFFu;
        if (g.opaque) {
            k.lerp_row(row_of(s, y), n, l, r, wx, f.amask);
        } else {
            // Rows whose sides did not change reuse the colours (all rows of a horizontal
            // gradient).
            if (y == 0 || l != left || r != right)
                k.lerp_row(colours.data(), n, l, r, wx, 0);
            k.blend_src_row(row_of(s, y), colours.data(), n, a, keep);
        }
        left = l, right = r;
        pos -= step;
    }
}

float advance_pos(float pos, float step, int64_t count) {
    for (int64_t i = 0; i < count; ++i) {
        float next = pos - step;
        if (next == pos)
            break;
        pos = next;
    }
    return pos;
}

} // namespace qv::px
