// Pixel kernels: the per-row and per-buffer loops of the software pixel operations, free of
// Python and SDL. Each exists as a portable scalar reference and as SIMD variants of the
// architecture compiled for (SSE2 and AVX2 on x86-64, NEON on ARM64) that give exactly the
// same bytes; the active set is chosen once (simd_level) and can only be lowered, by
// QUORVEL_SIMD (scalar|sse2|avx2, scalar|neon) or set_simd_level.
//
// Kernels trust their arguments: the entry points clip and check before calling.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qv::px {

struct Kernels {
    // The one-element form of each kernel is in pixel_math.h, with its formula.
    // p <- blend_pixel(p, add, w), 0 <= w <= 256: the two-multiplication blend.
    void (*blend_row)(uint32_t *px, size_t n, uint32_t add, uint32_t w);
    // p <- color.
    void (*fill_row)(uint32_t *px, size_t n, uint32_t color);
    // The same with stores that bypass the caches (the SIMD variants), for fills far larger
    // than the caches, which would otherwise read each line in before writing it; the rows
    // so filled are in memory, ordered before any later store, after stream_fence().
    void (*stream_fill_row)(uint32_t *px, size_t n, uint32_t color);
    void (*stream_fence)();
    // p <- blend_src_pixel(p, src[i], src_w, w), 0 <= w, src_w <= 256: the blend of a row of
    // different colours.
    void (*blend_src_row)(uint32_t *px, const uint32_t *src, size_t n, uint32_t src_w, uint32_t w);
    // dst[i] <- lerp_pixel(left, right, w[i], set), 0 <= w[i] <= 256: a row of a gradient
    // between two colours, `set` the bits to add (the alpha mask of a pixel format).
    void (*lerp_row)(uint32_t *dst, size_t n, uint32_t left, uint32_t right, const uint32_t *w,
                     uint32_t set);
    // dst[i] <- alpha_over(dst[i], src[i]): pygame's blend of a per-pixel alpha source.
    void (*alpha_over_row)(uint32_t *dst, const uint32_t *src, size_t n);
    // alpha_over_row over `rows` rows of n pixels, each `dst_pitch` and `src_pitch` bytes
    // after the last: a sprite placed in one call, its per-row set-up made once.
    void (*alpha_over_rows)(uint8_t *dst, size_t dst_pitch, const uint8_t *src, size_t src_pitch,
                            size_t rows, size_t n);
    // Scales the alpha byte of each word by a / 256, keeps the colour bits, clears the rest:
    // p <- translucentify_high(p, ...) when alpha_high, else translucentify_low(p, ...).
    void (*translucentify)(uint32_t *px, size_t n, uint32_t colormask, uint32_t alphamask,
                           uint32_t a, bool alpha_high);
    // buf[i] <- sub_sat_repeated(buf[i], val, i): less byte (i % 4) of val, saturating at 0.
    void (*sub_sat)(uint8_t *buf, size_t len, uint32_t val);
    // dst[i] <- add_sat(dst[i], src[i]): min(255, dst[i] + src[i]).
    void (*add_sat)(uint8_t *dst, const uint8_t *src, size_t len);
    // add_sat over `rows` rows of `len` bytes, each `dst_pitch` and `src_pitch` bytes after
    // the last: a small image added in one call (a particle's is a few rows of 32 bytes).
    void (*add_sat_rows)(uint8_t *dst, size_t dst_pitch, const uint8_t *src, size_t src_pitch,
                         size_t rows, size_t len);
};

enum class SimdLevel { scalar, sse2, avx2, neon };

// Each variant's own functions (for the differential tests and benchmarks), and the levels of
// the architecture compiled for, lowest first: a CPU of it runs a leading part of the list.
// The SIMD variants exist only on their own architecture (src/pixels/meson.build builds
// their files under the same conditions); elsewhere the scalar level is the only one.
extern const Kernels kernels_scalar;
#if defined(__x86_64__) || defined(__i386__)
#define QV_PIXELS_X86 1
extern const Kernels kernels_sse2;
extern const Kernels kernels_avx2;
inline constexpr SimdLevel kSimdLevels[] = {SimdLevel::scalar, SimdLevel::sse2, SimdLevel::avx2};
#elif defined(__aarch64__) && defined(__ARM_NEON) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define QV_PIXELS_NEON 1
extern const Kernels kernels_neon;
inline constexpr SimdLevel kSimdLevels[] = {SimdLevel::scalar, SimdLevel::neon};
#else
inline constexpr SimdLevel kSimdLevels[] = {SimdLevel::scalar};
#endif

// The kernels used by the pixel operations at the current level.
const Kernels &kernels();
// The set a level dispatches to.
const Kernels &kernels_at(SimdLevel level);
SimdLevel simd_level();
// The highest level this CPU runs, lowered by QUORVEL_SIMD when that names a lower one.
SimdLevel simd_ceiling();
// Sets the level; false (and no change) when it lies above simd_ceiling() or is not one of
// kSimdLevels.
bool set_simd_level(SimdLevel level);
const char *simd_level_name(SimdLevel level);
// False for a name that is not one of kSimdLevels (a level of another architecture is none).
bool simd_level_from_name(const char *name, SimdLevel *level);

// The ceiling and the current level. Each binary that links the kernels has its own; a second
// extension module in the process (the test hooks) adopts the first one's, so that a level
// set through either applies to both.
struct DispatchState {
    SimdLevel ceiling, level;
};
DispatchState *dispatch_state();
void adopt_dispatch_state(DispatchState *shared);

} // namespace qv::px
