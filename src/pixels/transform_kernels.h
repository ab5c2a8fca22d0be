// The kernels of the surface transforms: the mirrored row of the horizontal flips and the
// smoothed zoom. Like the pixel kernels (kernels.h), each has a portable scalar reference and
// SIMD variants (SSE2 and AVX2, NEON) that give exactly the same bytes, picked by the same SIMD
// level. No Python and no SDL; they trust their arguments.
#pragma once

#include "pixels/kernels.h"
#include "pixels/rect.h"

#include <cstddef>
#include <cstdint>

namespace qv::px {

// A smoothed zoom of a 32-bit image into `dst`. Result column x reads source column
// cx = xpos[x] >> 16 and its right neighbour, weighted by ex = xpos[x] & 0xFFFF, and row y
// source row cy = ypos[y] >> 16 and the one below, by ey: per byte,
//   out = zoom_lerp(zoom_lerp(c00, c01, ex), zoom_lerp(c10, c11, ex), ey)
// with zoom_lerp and the neighbours (zoom_tap) in transform_math.h. 0 <= cx < src_w and
// 0 <= cy < src_h.
struct ZoomJob {
    Span dst;
    const uint32_t *src;
    ptrdiff_t src_pitch;
    int src_w, src_h;
    const int *xpos, *ypos; // dst.w and dst.h 16.16 source positions
    bool flipx, flipy;
    // zoom_scratch_words(dst.w) words the SIMD variants work in; the scalar one needs none.
    uint32_t *scratch;
};

constexpr size_t zoom_scratch_words(int dst_w) {
    return 5 * size_t(dst_w);
}

struct TransformKernels {
    // dst[i] <- src[n - 1 - i]; the two rows do not overlap. The source is read from its
    // start (the flips order their rows for one ascending read).
    void (*mirror_row)(uint32_t *dst, const uint32_t *src, size_t n);
    void (*zoom_smooth)(const ZoomJob &job);
};

extern const TransformKernels transform_kernels_scalar;
#if defined(QV_PIXELS_X86)
extern const TransformKernels transform_kernels_sse2;
extern const TransformKernels transform_kernels_avx2;
#elif defined(QV_PIXELS_NEON)
extern const TransformKernels transform_kernels_neon;
#endif

// The set of the current SIMD level (simd_level()), and the one of any level.
const TransformKernels &transform_kernels();
const TransformKernels &transform_kernels_at(SimdLevel level);

} // namespace qv::px
