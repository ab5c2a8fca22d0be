// The SIMD transform kernels, written once over the vector type V of a variant's file
// (kernels_sse2.cpp, kernels_avx2.cpp, kernels_neon.cpp), as simd_kernels.h is. Besides its
// operations, V gives reverse32 (the order of the 32-bit words reversed), srai16_15 (each
// 16-bit lane's sign spread over it) and gather (the pixels of a row at kPixels indices, read
// as load_pixel reads them).
#pragma once

#include "pixels/row_loop.h"
#include "pixels/transform_kernels.h"
#include "pixels/transform_math.h"

namespace qv::px {

template <class V>
struct SimdTransforms {
    using vec = typename V::vec;
    static constexpr size_t kPixels = V::kBytes / 4;

    // The source row is read from its start and the result written from its end, two
    // vectors at a time by walking pointers, then one, then the last pixels one by one. With
    // one SSE2 vector a time (and for_row's aligning head), a 256 x 256 surface, which the
    // caches hold, took 40 % longer than the scalar loop as the compiler vectorises it.
    static void mirror_row(uint32_t *dst, const uint32_t *src, size_t n) {
        const uint32_t *in = src, *end = src + n;
        uint32_t *out = dst + n;
        for (; size_t(end - in) >= 2 * kPixels; in += 2 * kPixels) {
            out -= 2 * kPixels;
            const vec a = V::load(in), b = V::load(in + kPixels);
            V::store(out + kPixels, V::reverse32(a));
            V::store(out, V::reverse32(b));
        }
        if (size_t(end - in) >= kPixels) {
            out -= kPixels;
            V::store(out, V::reverse32(V::load(in)));
            in += kPixels;
        }
        for (; in < end; ++in)
            *--out = load_pixel(in);
    }

    // zoom_lerp on 16-bit lanes holding bytes, each by the 16-bit weight e of its lane. The
    // signed high product of d = b - a and e is floor(d * e' / 65536) for e' = e - 65536 when
    // e >= 32768, e otherwise; adding d back in the former case gives floor(d * e / 65536)
    // exactly, since d * 65536 / 65536 is whole.
    static vec lerp16(vec a, vec b, vec e) {
        const vec d = V::sub16(b, a);
        return V::add16(a, V::add16(V::mulhi16s(d, e), V::and_(d, V::srai16_15(e))));
    }

    // zoom_lerp_pixel of kPixels pixel pairs; `e` holds each pixel's weight in both halves of
    // its word (all alike for one weight).
    static vec lerp_pixels(vec a, vec b, vec e) {
        const vec zero = V::zero();
        const vec lo = lerp16(V::unpacklo8(a, zero), V::unpacklo8(b, zero), V::unpacklo32(e, e));
        const vec hi = lerp16(V::unpackhi8(a, zero), V::unpackhi8(b, zero), V::unpackhi32(e, e));
        return V::packus16(lo, hi);
    }

    // out[x] <- zoom_lerp_pixel(row[index[x]], row[next[x]], weight[x] & 0xFFFF).
    static void lerp_along(uint32_t *out, const uint32_t *row, const int *index, const int *next,
                           const uint32_t *weight, size_t n) {
        for_row<V::kBytes, kPixels>(
            out, n,
            [&](size_t i) {
                out[i] = zoom_lerp_pixel(load_pixel(row + index[i]), load_pixel(row + next[i]),
                                         weight[i] & 0xFFFFu);
            },
            [&](size_t i) {
                V::store(out + i, lerp_pixels(V::gather(row, index + i), V::gather(row, next + i),
                                              V::load(weight + i)));
            });
    }

    // out[x] <- zoom_lerp_pixel(top[x], bottom[x], e).
    static void lerp_down(uint32_t *out, const uint32_t *top, const uint32_t *bottom, uint32_t e,
                          size_t n) {
        const vec ev = V::set1_32(e | e << 16);
        for_row<V::kBytes, kPixels>(
            out, n, [&](size_t i) { out[i] = zoom_lerp_pixel(top[i], bottom[i], e); },
            [&](size_t i) {
                V::store(out + i, lerp_pixels(V::load(top + i), V::load(bottom + i), ev));
            });
    }

    // The zoom taken apart: each source row that a result row needs is blended along once
    // into a row of result width, kept while the next result rows need it (a growing zoom
    // reads each source row for several), and each result row is the blend of two such rows
    // down. The bytes are those of the pixel-by-pixel reference, which blends the same pairs
    // in the same order.
    static void zoom_smooth(const ZoomJob &j) {
        const size_t w = size_t(j.dst.w);
        int *index = reinterpret_cast<int *>(j.scratch), *next = index + w;
        uint32_t *weight = j.scratch + 2 * w;
        uint32_t *rows[2] = {j.scratch + 3 * w, j.scratch + 4 * w};
        int held[2] = {-1, -1}; // the source row blended into each of `rows`
        for (size_t x = 0; x < w; ++x) {
            const ZoomTap t = zoom_tap(j.xpos[x], j.src_w, j.flipx);
            index[x] = t.index, next[x] = t.next, weight[x] = t.weight | t.weight << 16;
        }
        auto slot_of = [&](int r) { return held[0] == r ? 0 : held[1] == r ? 1 : -1; };
        auto blend_into = [&](int slot, int r) {
            lerp_along(rows[slot], row_at(j.src, j.src_pitch, r), index, next, weight, w);
            held[slot] = r;
        };
        for (int y = 0; y < j.dst.h; ++y) {
            const ZoomTap t = zoom_tap(j.ypos[y], j.src_h, j.flipy);
            int top = slot_of(t.index), bottom = slot_of(t.next);
            if (top < 0) {
                top = bottom == 0 ? 1 : 0;
                blend_into(top, t.index);
            }
            if (bottom < 0) {
                bottom = t.next == t.index ? top : 1 - top;
                blend_into(bottom, t.next);
            }
            lerp_down(row_at(j.dst.px, j.dst.pitch, y), rows[top], rows[bottom], t.weight, w);
        }
    }

    static constexpr TransformKernels table = {
        .mirror_row = mirror_row,
        .zoom_smooth = zoom_smooth,
    };
};

} // namespace qv::px
