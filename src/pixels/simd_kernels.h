// The SIMD kernels, written once over a vector type V and compiled per target (SSE2, AVX2,
// NEON) in a file of its own that supplies V, with ISA flags where the target needs them.
// Every operation stays inside 128-bit lanes (unpack, multiply, pack), so the 256-bit form
// needs no cross-lane shuffle.
//
// Included only by the variants' files, each inside its own anonymous namespace's reach:
// the templates are instantiated with a TU-local V, so no copy leaks to portable callers.
#pragma once

#include "pixels/kernels.h"
#include "pixels/pixel_math.h"
#include "pixels/row_loop.h"

#include <cstring>

#if defined(QV_PIXELS_X86)
#include <emmintrin.h>
#elif defined(QV_PIXELS_NEON)
#include <arm_neon.h>
#endif

namespace qv::px {

// Saturating byte addition of 16, 8 and 4 bytes, the short ends of rows, in the 128-bit
// instructions that every variant of the architecture has; and the fence that orders the
// streaming stores before later ones.
#if defined(QV_PIXELS_X86)
static inline void add_sat_16(uint8_t *d, const uint8_t *s) {
    const __m128i sum = _mm_adds_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(d)),
                                      _mm_loadu_si128(reinterpret_cast<const __m128i *>(s)));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(d), sum);
}
static inline void add_sat_8(uint8_t *d, const uint8_t *s) {
    const __m128i sum = _mm_adds_epu8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(d)),
                                      _mm_loadl_epi64(reinterpret_cast<const __m128i *>(s)));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(d), sum);
}
static inline void add_sat_4(uint8_t *d, const uint8_t *s) {
    int a, b;
    std::memcpy(&a, d, 4);
    std::memcpy(&b, s, 4);
    a = _mm_cvtsi128_si32(_mm_adds_epu8(_mm_cvtsi32_si128(a), _mm_cvtsi32_si128(b)));
    std::memcpy(d, &a, 4);
}
static inline void simd_stream_fence() {
    _mm_sfence();
}
#elif defined(QV_PIXELS_NEON)
static inline void add_sat_16(uint8_t *d, const uint8_t *s) {
    vst1q_u8(d, vqaddq_u8(vld1q_u8(d), vld1q_u8(s)));
}
static inline void add_sat_8(uint8_t *d, const uint8_t *s) {
    vst1_u8(d, vqadd_u8(vld1_u8(d), vld1_u8(s)));
}
static inline void add_sat_4(uint8_t *d, const uint8_t *s) {
    uint32_t a, b;
    std::memcpy(&a, d, 4);
    std::memcpy(&b, s, 4);
    const uint8x8_t sum =
        vqadd_u8(vreinterpret_u8_u32(vdup_n_u32(a)), vreinterpret_u8_u32(vdup_n_u32(b)));
    a = vget_lane_u32(vreinterpret_u32_u8(sum), 0);
    std::memcpy(d, &a, 4);
}
// The NEON variant streams with ordinary stores (see kernels_neon.cpp): nothing to order.
static inline void simd_stream_fence() {}
#else
#error "SIMD kernels for an architecture without a variant"
#endif

// The first n < kBytes / 4 pixels at p, loaded and stored through a copy: the partial
// vectors of the targets without masked loads and stores (SSE2, NEON).
template <class V>
static inline typename V::vec load_first_copied(const uint32_t *p, size_t n) {
    uint32_t part[V::kBytes / 4] = {};
    std::memcpy(part, p, n * sizeof(uint32_t));
    return V::load(part);
}
template <class V>
static inline void store_first_copied(uint32_t *p, size_t n, typename V::vec v) {
    uint32_t part[V::kBytes / 4];
    V::store(part, v);
    std::memcpy(p, part, n * sizeof(uint32_t));
}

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
            px, n, [&](size_t i) { store_pixel(px + i, blend_pixel(load_pixel(px + i), add, w)); },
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
            px, n, [&](size_t i) { store_pixel(px + i, color); },
            [&](size_t i) { V::store(px + i, c); });
    }

    // Aligned non-temporal stores past the aligning head (for_row aligns to a vector).
    static void stream_fill_row(uint32_t *px, size_t n, uint32_t color) {
        const vec c = V::set1_32(color);
        for_row<V::kBytes, kPixels>(
            px, n, [&](size_t i) { store_pixel(px + i, color); },
            [&](size_t i) {
                if (reinterpret_cast<uintptr_t>(px + i) % V::kBytes == 0)
                    V::stream(px + i, c);
                else
                    V::store(px + i, c);
            });
    }

    static void stream_fence() { simd_stream_fence(); }

    // The same blend per pixel with a colour from `src`; both products are taken as in
    // blend_row and each packed before the 32-bit add, as scale256 + scale256 adds.
    static void blend_src_row(uint32_t *px, const uint32_t *src, size_t n, uint32_t src_w,
                              uint32_t w) {
        const vec zero = V::zero();
        const vec weights = V::set1_64((uint64_t(w) << 32) | (w << 16) | w);
        const vec src_weights = V::set1_64((uint64_t(src_w) << 32) | (src_w << 16) | src_w);
        for_row<V::kBytes, kPixels>(
            px, n,
            [&](size_t i) {
                store_pixel(px + i,
                            blend_src_pixel(load_pixel(px + i), load_pixel(src + i), src_w, w));
            },
            [&](size_t i) {
                vec p = V::load(px + i), c = V::load(src + i);
                vec plo = V::mulhi16u(V::unpacklo8(zero, p), weights);
                vec phi = V::mulhi16u(V::unpackhi8(zero, p), weights);
                vec clo = V::mulhi16u(V::unpacklo8(zero, c), src_weights);
                vec chi = V::mulhi16u(V::unpackhi8(zero, c), src_weights);
                V::store(px + i, V::add32(V::packus16(plo, phi), V::packus16(clo, chi)));
            });
    }

    // blend() per channel is floor((l * w + r * (256 - w)) / 256) = r + floor((l - r) * w / 256)
    // for any sign of l - r. With d = (l - r) * 128 and 2w, both fit signed 16-bit lanes, and
    // the high half of their product is floor(d * 2w / 65536) = floor((l - r) * w / 256). The
    // weights of four pixels (32-bit words) are doubled into both halves of each word and
    // unpacked by 32 bits, which pairs them with the channels of the pixels, within each
    // 128-bit lane.
    static void lerp_row(uint32_t *dst, size_t n, uint32_t left, uint32_t right, const uint32_t *w,
                         uint32_t set) {
        const vec zero = V::zero();
        const vec r16 = V::unpacklo8(V::set1_32(right & 0x00FFFFFFu), zero);
        const vec l16 = V::unpacklo8(V::set1_32(left & 0x00FFFFFFu), zero);
        const vec d16 = V::slli16_7(V::sub16(l16, r16));
        const vec setv = V::set1_32(set);
        for_row<V::kBytes, kPixels>(
            dst, n, [&](size_t i) { store_pixel(dst + i, lerp_pixel(left, right, w[i], set)); },
            [&](size_t i) {
                vec wv = V::load(w + i);
                wv = V::or_(wv, V::slli32_16(wv));
                wv = V::add16(wv, wv);
                vec lo = V::add16(r16, V::mulhi16s(d16, V::unpacklo32(wv, wv)));
                vec hi = V::add16(r16, V::mulhi16s(d16, V::unpackhi32(wv, wv)));
                V::store(dst + i, V::or_(V::packus16(lo, hi), setv));
            });
    }

    // alpha_over per pixel, in 16-bit lanes without unpacking: the even bytes of each pixel
    // (blue and red, or the colours in their places) masked in place, the odd ones (green and
    // alpha) shifted down, each lane beside its pixel's alpha a. Per lane, s * (a + 1) +
    // d * (256 - a) = (s - d) * a + s + 256 * d: taken modulo 2^16, as the lanes wrap, it is
    // still exact, for the true value lies within 0 to 65535; its top byte is the channel, and
    // 256 * d comes from d by one shift (even) or mask (odd). The alpha lane's sum is dropped.
    // Sprites are mostly clear or opaque, and there the formula gives d (a = 0) or s (a = 255)
    // itself: such groups are copied.
    static vec alpha_over_vec(vec s, vec d) {
        const vec even = V::set1_32(0x00FF00FFu), odd = V::set1_32(0xFF00FF00u);
        const vec alpha = V::set1_32(0xFF000000u), green = V::set1_32(0x0000FF00u);
        auto lanes = [](vec s16, vec d16, vec d256, vec a16) {
            return V::add16(V::add16(V::mullo16(V::sub16(s16, d16), a16), s16), d256);
        };
        if (!V::mixed_under(s, alpha))
            return V::and_(V::none_under(s, alpha) ? d : s, V::set1_32(0x00FFFFFFu));
        const vec a = V::alpha_words(s);
        const vec lo = lanes(V::and_(s, even), V::and_(d, even), V::slli16_8(d), a);
        const vec hi = lanes(V::srli16_8(s), V::srli16_8(d), V::and_(d, odd), a);
        return V::or_(V::srli16_8(lo), V::and_(hi, green));
    }

    // Sprite rows are short (a few vectors) and start anywhere, so the body runs from the
    // row's first pixel with unaligned vectors, and the last part-vector goes through the
    // same vector maths on its own pixels alone (loaded and stored under a mask).
    static void alpha_over_row(uint32_t *dst, const uint32_t *src, size_t n) {
        size_t i = 0;
        for (; i + kPixels <= n; i += kPixels)
            V::store(dst + i, alpha_over_vec(V::load(src + i), V::load(dst + i)));
        if (i < n)
            V::store_first(
                dst + i, n - i,
                alpha_over_vec(V::load_first(src + i, n - i), V::load_first(dst + i, n - i)));
    }

    // The rows of a sprite, alpha_over_row inlined into one loop so that its constants and
    // the tail's mask are made once per image, not once per row.
    static void alpha_over_rows(uint8_t *dst, size_t dst_pitch, const uint8_t *src,
                                size_t src_pitch, size_t rows, size_t n) {
        for (size_t r = 0; r < rows; ++r, dst += dst_pitch, src += src_pitch)
            alpha_over_row(reinterpret_cast<uint32_t *>(dst),
                           reinterpret_cast<const uint32_t *>(src), n);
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
                [&](size_t i) {
                    store_pixel(px + i,
                                translucentify_high(load_pixel(px + i), colormask, alphamask, a));
                },
                [&](size_t i) {
                    vec p = V::load(px + i);
                    vec alpha = V::and_(mul24(V::srli32_8(p), a16), am);
                    V::store(px + i, V::or_(V::and_(p, cm), alpha));
                });
        } else {
            for_row<V::kBytes, kPixels>(
                px, n,
                [&](size_t i) {
                    store_pixel(px + i,
                                translucentify_low(load_pixel(px + i), colormask, alphamask, a));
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
            buf, len, [&](size_t i) { buf[i] = sub_sat_repeated(buf[i], val, i); },
            [&](size_t i) { V::store(buf + i, V::subs_u8(V::load(buf + i), v)); });
    }

    static void add_sat(uint8_t *dst, const uint8_t *src, size_t len) {
        for_row<1, V::kBytes>(
            dst, len, [&](size_t i) { dst[i] = qv::px::add_sat(dst[i], src[i]); },
            [&](size_t i) { V::store(dst + i, V::adds_u8(V::load(dst + i), V::load(src + i))); });
    }

    // Rows of more than kLongRow bytes go row by row, and rows that follow one another
    // without padding on both sides as one long row: each byte is then read and written in
    // address order. Shorter rows go column by column down all the rows: whole vectors from
    // the start of each row, then 16, 8 and 4 bytes (the rows of 4-byte pixels end there),
    // the rest a byte at a time. Each column is then a tight loop over the rows, and a small
    // image such as a particle's (a few rows of 32 or 40 bytes) costs one call and a handful
    // of instructions per row.
    static constexpr size_t kLongRow = 4 * V::kBytes;

    static void add_sat_rows(uint8_t *dst, size_t dst_pitch, const uint8_t *src, size_t src_pitch,
                             size_t rows, size_t len) {
        if (len > kLongRow) {
            if (dst_pitch == len && src_pitch == len) {
                add_sat(dst, src, rows * len);
                return;
            }
            for (size_t r = 0; r < rows; ++r, dst += dst_pitch, src += src_pitch)
                add_sat(dst, src, len);
            return;
        }
        auto column = [&](size_t i, auto add) {
            uint8_t *d = dst + i;
            const uint8_t *s = src + i;
            for (size_t r = 0; r < rows; ++r, d += dst_pitch, s += src_pitch)
                add(d, s);
        };
        size_t i = 0;
        for (; i + V::kBytes <= len; i += V::kBytes)
            column(i, [](uint8_t *d, const uint8_t *s) {
                V::store(d, V::adds_u8(V::load(d), V::load(s)));
            });
        if (V::kBytes > 16 && i + 16 <= len) {
            column(i, add_sat_16);
            i += 16;
        }
        if (i + 8 <= len) {
            column(i, add_sat_8);
            i += 8;
        }
        if (i + 4 <= len) {
            column(i, add_sat_4);
            i += 4;
        }
        for (; i < len; ++i)
            column(i, [](uint8_t *d, const uint8_t *s) { *d = qv::px::add_sat(*d, *s); });
    }

    static constexpr Kernels table = {
        .blend_row = blend_row,
        .fill_row = fill_row,
        .stream_fill_row = stream_fill_row,
        .stream_fence = stream_fence,
        .blend_src_row = blend_src_row,
        .lerp_row = lerp_row,
        .alpha_over_row = alpha_over_row,
        .alpha_over_rows = alpha_over_rows,
        .translucentify = translucentify,
        .sub_sat = sub_sat,
        .add_sat = add_sat,
        .add_sat_rows = add_sat_rows,
    };
};

} // namespace qv::px
