// The SIMD kernels, written once over a vector type V and compiled per target (SSE2, AVX2)
// in an ISA-flagged file that supplies V. Every operation stays inside 128-bit lanes
// (unpack, multiply, pack), so the 256-bit form needs no cross-lane shuffle.
//
// Included only by the ISA-flagged files, each inside its own anonymous namespace's reach:
// the templates are instantiated with a TU-local V, so no copy leaks to portable callers.
#pragma once

#include "pixels/kernels.h"
#include "pixels/pixel_math.h"
#include "pixels/row_loop.h"

namespace qv::px {

template <class V>
struct SimdKernels {
    using vec = typename V::vec;
    static constexpr size_t kPixels = V::kBytes / 4;

    // Per pixel: widen each byte c to the 16-bit lane c << 8, so that the high half of its
    // product with w is (c * w) >> 8 without a shift (the top byte's weight is 0); pack back
    // (no lane exceeds 255) and add as 32-bit words. Measured against widening to c and
    // shifting each product, this is 20 to 50 % faster and runs at the speed of a plain fill.
    static void blend_row(uint32_t *px, size_t n, uint32_t add, uint32_t w) {
        const vec zero = V::zero();
        const vec weights = V::set1_64((uint64_t(w) << 32) | (w << 16) | w);
        const vec addv = V::set1_32(add);
        for_row<V::kBytes, kPixels>(
            px, n, [&](size_t i) { px[i] = scale256(px[i], w) + add; },
            [&](size_t i) {
                vec p = V::load(px + i);
                vec lo = V::mulhi16u(V::unpacklo8(zero, p), weights);
                vec hi = V::mulhi16u(V::unpackhi8(zero, p), weights);
                V::store(px + i, V::add32(V::packus16(lo, hi), addv));
            });
    }

    static void fill_row(uint32_t *px, size_t n, uint32_t color) {
        const vec c = V::set1_32(color);
        for_row<V::kBytes, kPixels>(
            px, n, [&](size_t i) { px[i] = color; }, [&](size_t i) { V::store(px + i, c); });
    }

    // x * a for x < 2^24 and a < 256 from 16-bit products: with x = h * 65536 + l,
    // x * a = (h * a) << 16 + l * a, and l * a = lo16(l * a) + hi16(l * a) << 16.
    static vec mul24(vec x, vec a16) {
        return V::add32(V::mullo16(x, a16), V::slli32_16(V::mulhi16u(x, a16)));
    }

    static void translucentify(uint32_t *px, size_t n, uint32_t colormask, uint32_t alphamask,
                               uint32_t a, bool alpha_high) {
        const vec cm = V::set1_32(colormask), am = V::set1_32(alphamask);
        const vec a16 = V::set1_32((a << 16) | a);
        if (alpha_high) {
            for_row<V::kBytes, kPixels>(
                px, n,
                [&](size_t i) { px[i] = (px[i] & colormask) | (((px[i] >> 8) * a) & alphamask); },
                [&](size_t i) {
                    vec p = V::load(px + i);
                    vec alpha = V::and_(mul24(V::srli32_8(p), a16), am);
                    V::store(px + i, V::or_(V::and_(p, cm), alpha));
                });
        } else {
            for_row<V::kBytes, kPixels>(
                px, n,
                [&](size_t i) {
                    px[i] = (px[i] & colormask) | ((((px[i] & alphamask) * a) >> 8) & alphamask);
                },
                [&](size_t i) {
                    vec p = V::load(px + i);
                    vec alpha = V::and_(V::srli32_8(mul24(V::and_(p, am), a16)), am);
                    V::store(px + i, V::or_(V::and_(p, cm), alpha));
                });
        }
    }

    // No aligning head for the byte kernels: the body then starts at offset 0, in phase with
    // the 4-byte period of `val`.
    static void sub_sat(uint8_t *buf, size_t len, uint32_t val) {
        const vec v = V::set1_32(val);
        for_row<1, V::kBytes>(
            buf, len,
            [&](size_t i) { buf[i] = qv::px::sub_sat(buf[i], uint8_t(val >> (8 * (i & 3)))); },
            [&](size_t i) { V::store(buf + i, V::subs_u8(V::load(buf + i), v)); });
    }

    static void add_sat(uint8_t *dst, const uint8_t *src, size_t len) {
        for_row<1, V::kBytes>(
            dst, len, [&](size_t i) { dst[i] = qv::px::add_sat(dst[i], src[i]); },
            [&](size_t i) { V::store(dst + i, V::adds_u8(V::load(dst + i), V::load(src + i))); });
    }

    static constexpr Kernels table = {
        .blend_row = blend_row,
        .fill_row = fill_row,
        .translucentify = translucentify,
        .sub_sat = sub_sat,
        .add_sat = add_sat,
    };
};

} // namespace qv::px
