// The NEON kernels of ARM64 (Advanced SIMD is part of the baseline: no ISA flags). Each
// operation is the SSE2 instruction of the same name in simd_kernels.h's vocabulary, built
// from NEON's: the unpacks are zips, the saturating pack a pair of signed-to-unsigned
// narrowings, and a high-half product the odd halves of the two widening products.
#include "pixels/simd_kernels.h"
#include "pixels/transform_math.h"
#include "pixels/transform_simd.h"

#include <arm_neon.h>

namespace qv::px {

namespace {

struct Neon {
    using vec = uint8x16_t;
    static constexpr size_t kBytes = 16;

    static uint16x8_t u16(vec a) { return vreinterpretq_u16_u8(a); }
    static int16x8_t s16(vec a) { return vreinterpretq_s16_u8(a); }
    static uint32x4_t u32(vec a) { return vreinterpretq_u32_u8(a); }
    static vec bytes(uint16x8_t a) { return vreinterpretq_u8_u16(a); }
    static vec bytes(int16x8_t a) { return vreinterpretq_u8_s16(a); }
    static vec bytes(uint32x4_t a) { return vreinterpretq_u8_u32(a); }

    static vec load(const void *p) { return vld1q_u8(static_cast<const uint8_t *>(p)); }
    static void store(void *p, vec v) { vst1q_u8(static_cast<uint8_t *>(p), v); }
    // Ordinary stores, as the C library's memset on ARM64 uses for large fills: the cores
    // notice a run of whole-line writes and stop allocating those lines in the caches, which
    // is what the non-temporal stores of x86 ask for by hand.
    static void stream(void *p, vec v) { store(p, v); }
    // The first n < 4 pixels at p, through a copy: NEON has no masked load.
    static vec load_first(const uint32_t *p, size_t n) { return load_first_copied<Neon>(p, n); }
    static void store_first(uint32_t *p, size_t n, vec v) { store_first_copied<Neon>(p, n, v); }
    static vec zero() { return vdupq_n_u8(0); }
    static vec set1_32(uint32_t v) { return bytes(vdupq_n_u32(v)); }
    static vec set1_64(uint64_t v) { return vreinterpretq_u8_u64(vdupq_n_u64(v)); }
    // unpacklo(a, b) interleaves the low halves, a's element first: zip1.
    static vec unpacklo8(vec a, vec b) { return vzip1q_u8(a, b); }
    static vec unpackhi8(vec a, vec b) { return vzip2q_u8(a, b); }
    static vec unpacklo32(vec a, vec b) { return bytes(vzip1q_u32(u32(a), u32(b))); }
    static vec unpackhi32(vec a, vec b) { return bytes(vzip2q_u32(u32(a), u32(b))); }
    // Signed 16-bit lanes to bytes, saturating at 0 and 255; a's lanes first.
    static vec packus16(vec a, vec b) { return vqmovun_high_s16(vqmovun_s16(s16(a)), s16(b)); }
    static vec mullo16(vec a, vec b) { return bytes(vmulq_u16(u16(a), u16(b))); }
    static vec add16(vec a, vec b) { return bytes(vaddq_u16(u16(a), u16(b))); }
    static vec sub16(vec a, vec b) { return bytes(vsubq_u16(u16(a), u16(b))); }
    static vec srli16_8(vec a) { return bytes(vshrq_n_u16(u16(a), 8)); }
    static vec slli16_8(vec a) { return bytes(vshlq_n_u16(u16(a), 8)); }
    static vec slli16_7(vec a) { return bytes(vshlq_n_u16(u16(a), 7)); }
    // The high 16 bits of each 32-bit product are the odd halves of the widened products.
    static vec mulhi16s(vec a, vec b) {
        const int32x4_t lo = vmull_s16(vget_low_s16(s16(a)), vget_low_s16(s16(b)));
        const int32x4_t hi = vmull_high_s16(s16(a), s16(b));
        return bytes(vuzp2q_s16(vreinterpretq_s16_s32(lo), vreinterpretq_s16_s32(hi)));
    }
    static vec mulhi16u(vec a, vec b) {
        const uint32x4_t lo = vmull_u16(vget_low_u16(u16(a)), vget_low_u16(u16(b)));
        const uint32x4_t hi = vmull_high_u16(u16(a), u16(b));
        return bytes(vuzp2q_u16(vreinterpretq_u16_u32(lo), vreinterpretq_u16_u32(hi)));
    }
    static vec srli32_8(vec a) { return bytes(vshrq_n_u32(u32(a), 8)); }
    // Whether the bits of `a` under `mask` are neither all clear nor all set; whether all are
    // clear.
    static bool none_under(vec a, vec mask) { return vmaxvq_u32(u32(vandq_u8(a, mask))) == 0; }
    static bool mixed_under(vec a, vec mask) {
        return !none_under(a, mask) && vmaxvq_u32(u32(vbicq_u8(mask, a))) != 0;
    }
    // Each pixel's top byte a as the two 16-bit words a, a.
    static vec alpha_words(vec a) {
        const uint32x4_t top = vshrq_n_u32(u32(a), 24);
        return bytes(vsliq_n_u32(top, top, 16));
    }
    static vec slli32_16(vec a) { return bytes(vshlq_n_u32(u32(a), 16)); }
    static vec add32(vec a, vec b) { return bytes(vaddq_u32(u32(a), u32(b))); }
    static vec and_(vec a, vec b) { return vandq_u8(a, b); }
    static vec or_(vec a, vec b) { return vorrq_u8(a, b); }
    static vec subs_u8(vec a, vec b) { return vqsubq_u8(a, b); }
    static vec adds_u8(vec a, vec b) { return vqaddq_u8(a, b); }
    static vec srai16_15(vec a) { return bytes(vshrq_n_s16(s16(a), 15)); }
    // The words of each half swapped, then the halves.
    static vec reverse32(vec a) {
        const uint32x4_t r = vrev64q_u32(u32(a));
        return bytes(vextq_u32(r, r, 2));
    }
    static vec gather(const uint32_t *row, const int *index) {
        const uint32_t words[4] = {load_pixel(row + index[0]), load_pixel(row + index[1]),
                                   load_pixel(row + index[2]), load_pixel(row + index[3])};
        return load(words);
    }
};

} // namespace

const Kernels kernels_neon = SimdKernels<Neon>::table;
const TransformKernels transform_kernels_neon = SimdTransforms<Neon>::table;

} // namespace qv::px
