// The SSE2 kernels (compiled with -msse2).
#include "pixels/simd_kernels.h"
#include "pixels/transform_math.h"
#include "pixels/transform_simd.h"

#include <emmintrin.h>

namespace qv::px {

namespace {

// The vocabulary through which SimdKernels and SimdTransforms reach the instruction set; the names
// must keep the same meaning as in the AVX2 and NEON structs.
struct Sse2 {
    using vec = __m128i;
    static constexpr size_t kBytes = 16;
    // The unaligned form, as a row may start at any address.
    static vec load(const void *p) { return _mm_loadu_si128(static_cast<const vec *>(p)); }
    static void store(void *p, vec v) { _mm_storeu_si128(static_cast<vec *>(p), v); }
    // Needs p aligned to 16 bytes, or the instruction faults. These stores are weakly ordered, so
    // a fence must follow before other threads may rely on them.
    static void stream(void *p, vec v) { _mm_stream_si128(static_cast<vec *>(p), v); }
    // The first n < 4 pixels at p, through a copy: SSE2 has no masked load.
    static vec load_first(const uint32_t *p, size_t n) { return load_first_copied<Sse2>(p, n); }
    static void store_first(uint32_t *p, size_t n, vec v) { store_first_copied<Sse2>(p, n, v); }
    static vec zero() { return _mm_setzero_si128(); }
    static vec set1_32(uint32_t v) { return _mm_set1_epi32(int(v)); }
    static vec set1_16(uint16_t v) { return _mm_set1_epi16(short(v)); }
    static vec set1_64(uint64_t v) { return _mm_set1_epi64x((long long)v); }
    // With zero() as b, this widens the low eight bytes to 16-bit words, and unpackhi8 the high
    // eight.
    static vec unpacklo8(vec a, vec b) { return _mm_unpacklo_epi8(a, b); }
    static vec unpackhi8(vec a, vec b) { return _mm_unpackhi_epi8(a, b); }
    static vec unpacklo32(vec a, vec b) { return _mm_unpacklo_epi32(a, b); }
    static vec unpackhi32(vec a, vec b) { return _mm_unpackhi_epi32(a, b); }
    // Inputs are read as signed: 300 packs to 255, but a word of 0x8000 or more counts as negative
    // and packs to 0.
    static vec packus16(vec a, vec b) { return _mm_packus_epi16(a, b); }
    static vec mullo16(vec a, vec b) { return _mm_mullo_epi16(a, b); }
    static vec add16(vec a, vec b) { return _mm_add_epi16(a, b); }
    static vec sub16(vec a, vec b) { return _mm_sub_epi16(a, b); }
    static vec srli16_8(vec a) { return _mm_srli_epi16(a, 8); }
    static vec slli16_8(vec a) { return _mm_slli_epi16(a, 8); }
    static vec slli16_7(vec a) { return _mm_slli_epi16(a, 7); }
    // Signedness matters in the high half: 0xFF00 times 0x0100 gives -1 here and 255 in mulhi16u.
    static vec mulhi16s(vec a, vec b) { return _mm_mulhi_epi16(a, b); }
    static vec mulhi16u(vec a, vec b) { return _mm_mulhi_epu16(a, b); }
    static vec srli32_8(vec a) { return _mm_srli_epi32(a, 8); }
    // Whether the bits of `a` under `mask` are neither all clear nor all set; whether all are
    // clear.
    static bool none_under(vec a, vec mask) {
        // SSE2 has no whole-register bit test, so each equal 32-bit lane sets four mask bits and
        // 0xFFFF means all four lanes matched.
        return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(a, mask), zero())) == 0xFFFF;
    }
    static bool mixed_under(vec a, vec mask) {
        const vec under = _mm_and_si128(a, mask);
        // Both comparisons span the whole vector, so one pixel with its masked bits clear beside
        // one with them set counts as mixed. An empty mask gives false.
        return _mm_movemask_epi8(_mm_cmpeq_epi32(under, zero())) != 0xFFFF &&
               _mm_movemask_epi8(_mm_cmpeq_epi32(under, mask)) != 0xFFFF;
    }
    // Each pixel's top byte a as the two 16-bit words a, a.
    static vec alpha_words(vec a) {
        // Alpha 0x80 becomes 0x00000080, then 0x00800080.
        const vec top = _mm_srli_epi32(a, 24);
        return _mm_or_si128(top, _mm_slli_epi32(top, 16));
    }
    static vec slli32_16(vec a) { return _mm_slli_epi32(a, 16); }
    static vec add32(vec a, vec b) { return _mm_add_epi32(a, b); }
    static vec and_(vec a, vec b) { return _mm_and_si128(a, b); }
    static vec or_(vec a, vec b) { return _mm_or_si128(a, b); }
    static vec subs_u8(vec a, vec b) { return _mm_subs_epu8(a, b); }
    static vec adds_u8(vec a, vec b) { return _mm_adds_epu8(a, b); }
    // Spreads the sign bit: 0xFFFF for a negative word, 0 otherwise.
    static vec srai16_15(vec a) { return _mm_srai_epi16(a, 15); }
    // _MM_SHUFFLE names the highest result lane first, so lane 3 takes source lane 0.
    static vec reverse32(vec a) { return _mm_shuffle_epi32(a, _MM_SHUFFLE(0, 1, 2, 3)); }
    static vec gather(const uint32_t *row, const int *index) {
        // setr puts index[0] in the lowest lane, which store writes at the lowest address.
        return _mm_setr_epi32(int(load_pixel(row + index[0])), int(load_pixel(row + index[1])),
                              int(load_pixel(row + index[2])), int(load_pixel(row + index[3])));
    }
};

} // namespace

// Sse2 has internal linkage, so the templates instantiated over it stay private to this file and
// its compile flags.
const Kernels kernels_sse2 = SimdKernels<Sse2>::table;
const TransformKernels transform_kernels_sse2 = SimdTransforms<Sse2>::table;

} // namespace qv::px
