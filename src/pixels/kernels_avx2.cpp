// The AVX2 kernels (compiled with -mavx2), used only when the CPU reports AVX2.
#include "pixels/simd_kernels.h"
#include "pixels/transform_math.h"
#include "pixels/transform_simd.h"

#include <immintrin.h>

namespace qv::px {

namespace {

struct Avx2 {
    using vec = __m256i;
    static constexpr size_t kBytes = 32;
    static vec load(const void *p) { return _mm256_loadu_si256(static_cast<const vec *>(p)); }
    static void store(void *p, vec v) { _mm256_storeu_si256(static_cast<vec *>(p), v); }
    static void stream(void *p, vec v) { _mm256_stream_si256(static_cast<vec *>(p), v); }
    // The first n < 8 pixels at p; the lanes past them are neither read nor written.
    static vec first_mask(size_t n) {
        return _mm256_cmpgt_epi32(_mm256_set1_epi32(int(n)),
                                  _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    }
    static vec load_first(const uint32_t *p, size_t n) {
        return _mm256_maskload_epi32(reinterpret_cast<const int *>(p), first_mask(n));
    }
    static void store_first(uint32_t *p, size_t n, vec v) {
        _mm256_maskstore_epi32(reinterpret_cast<int *>(p), first_mask(n), v);
    }
    static vec zero() { return _mm256_setzero_si256(); }
    static vec set1_32(uint32_t v) { return _mm256_set1_epi32(int(v)); }
    static vec set1_16(uint16_t v) { return _mm256_set1_epi16(short(v)); }
    static vec set1_64(uint64_t v) { return _mm256_set1_epi64x((long long)v); }
    // unpack and pack work within each 128-bit lane, so the pair restores the pixel order.
    static vec unpacklo8(vec a, vec b) { return _mm256_unpacklo_epi8(a, b); }
    static vec unpackhi8(vec a, vec b) { return _mm256_unpackhi_epi8(a, b); }
    static vec unpacklo32(vec a, vec b) { return _mm256_unpacklo_epi32(a, b); }
    static vec unpackhi32(vec a, vec b) { return _mm256_unpackhi_epi32(a, b); }
    static vec packus16(vec a, vec b) { return _mm256_packus_epi16(a, b); }
    static vec mullo16(vec a, vec b) { return _mm256_mullo_epi16(a, b); }
    static vec add16(vec a, vec b) { return _mm256_add_epi16(a, b); }
    static vec sub16(vec a, vec b) { return _mm256_sub_epi16(a, b); }
    static vec srli16_8(vec a) { return _mm256_srli_epi16(a, 8); }
    static vec slli16_8(vec a) { return _mm256_slli_epi16(a, 8); }
    static vec slli16_7(vec a) { return _mm256_slli_epi16(a, 7); }
    static vec mulhi16s(vec a, vec b) { return _mm256_mulhi_epi16(a, b); }
    static vec mulhi16u(vec a, vec b) { return _mm256_mulhi_epu16(a, b); }
    static vec srli32_8(vec a) { return _mm256_srli_epi32(a, 8); }
    // Whether the bits of `a` under `mask` are neither all clear nor all set; whether all are
    // clear.
    static bool mixed_under(vec a, vec mask) { return _mm256_testnzc_si256(a, mask) != 0; }
    static bool none_under(vec a, vec mask) { return _mm256_testz_si256(a, mask) != 0; }
    // Each pixel's top byte a as the two 16-bit words a, a.
    static vec alpha_words(vec a) {
        const vec top =
            _mm256_setr_epi8(3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1, 3, -1, 3,
                             -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1);
        return _mm256_shuffle_epi8(a, top);
    }
    static vec slli32_16(vec a) { return _mm256_slli_epi32(a, 16); }
    static vec add32(vec a, vec b) { return _mm256_add_epi32(a, b); }
    static vec and_(vec a, vec b) { return _mm256_and_si256(a, b); }
    static vec or_(vec a, vec b) { return _mm256_or_si256(a, b); }
    static vec subs_u8(vec a, vec b) { return _mm256_subs_epu8(a, b); }
    static vec adds_u8(vec a, vec b) { return _mm256_adds_epu8(a, b); }
    static vec srai16_15(vec a) { return _mm256_srai_epi16(a, 15); }
    static vec reverse32(vec a) {
        return _mm256_permutevar8x32_epi32(a, _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0));
    }
    // Eight loads: AVX2's gather instruction took a third longer over a doubled 64 x 64 image
    // (15.3 against 11.5 us on an AMD EPYC).
    static vec gather(const uint32_t *row, const int *index) {
        return _mm256_setr_epi32(int(load_pixel(row + index[0])), int(load_pixel(row + index[1])),
                                 int(load_pixel(row + index[2])), int(load_pixel(row + index[3])),
                                 int(load_pixel(row + index[4])), int(load_pixel(row + index[5])),
                                 int(load_pixel(row + index[6])), int(load_pixel(row + index[7])));
    }
};

} // namespace

const Kernels kernels_avx2 = SimdKernels<Avx2>::table;
const TransformKernels transform_kernels_avx2 = SimdTransforms<Avx2>::table;

} // namespace qv::px
