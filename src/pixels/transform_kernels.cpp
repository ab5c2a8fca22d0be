// The portable reference of the transform kernels, and the choice of set by SIMD level.
// Compiled without ISA flags. The smoothed zoom is ported from SDL2_rotozoom.c of SDL2_gfx
// 1.0.4 (its 32-bit zoom with interpolation), altered to read and write by index.
//
// Copyright (C) 2001-2014 Andreas Schiffler
//
// This software is provided 'as-is', without any express or implied warranty. In no event
// will the authors be held liable for any damages arising from the use of this software.
//
// Permission is granted to anyone to use this software for any purpose, including commercial
// applications, and to alter it and redistribute it freely, subject to the following
// restrictions:
//
//  1. The origin of this software must not be misrepresented; you must not claim that you
//  wrote the original software. If you use this software in a product, an acknowledgment in
//  the product documentation would be appreciated but is not required.
//
//  2. Altered source versions must be plainly marked as such, and must not be misrepresented
//  as being the original software.
//
//  3. This notice may not be removed or altered from any source distribution.
#include "pixels/transform_kernels.h"
#include "pixels/transform_math.h"

namespace qv::px {

namespace {

// The source row read from its start, as the SIMD forms read it.
void mirror_row(uint32_t *dst, const uint32_t *src, size_t n) {
    for (size_t i = 0; i < n; ++i)
        dst[n - 1 - i] = load_pixel(src + i);
}

// SDL2_gfx's smoothed 32-bit zoom, pixel by pixel: the four neighbours of each result pixel
// blended along the row, then the two blends down the column.
void zoom_smooth(const ZoomJob &j) {
    for (int y = 0; y < j.dst.h; ++y) {
        const ZoomTap ty = zoom_tap(j.ypos[y], j.src_h, j.flipy);
        const uint32_t *top = row_at(j.src, j.src_pitch, ty.index);
        const uint32_t *bottom = row_at(j.src, j.src_pitch, ty.next);
        uint32_t *out = row_at(j.dst.px, j.dst.pitch, y);
        for (int x = 0; x < j.dst.w; ++x) {
            const ZoomTap tx = zoom_tap(j.xpos[x], j.src_w, j.flipx);
            const uint32_t t1 =
                zoom_lerp_pixel(load_pixel(top + tx.index), load_pixel(top + tx.next), tx.weight);
            const uint32_t t2 = zoom_lerp_pixel(load_pixel(bottom + tx.index),
                                                load_pixel(bottom + tx.next), tx.weight);
            out[x] = zoom_lerp_pixel(t1, t2, ty.weight);
        }
    }
}

} // namespace

const TransformKernels transform_kernels_scalar = {
    .mirror_row = mirror_row,
    .zoom_smooth = zoom_smooth,
};

const TransformKernels &transform_kernels_at(SimdLevel level) {
    switch (level) {
#ifdef QV_PIXELS_X86
    case SimdLevel::avx2:
        return transform_kernels_avx2;
    case SimdLevel::sse2:
        return transform_kernels_sse2;
#elif defined(QV_PIXELS_NEON)
    case SimdLevel::neon:
        return transform_kernels_neon;
#endif
    default:
        return transform_kernels_scalar;
    }
}

const TransformKernels &transform_kernels() {
    return transform_kernels_at(simd_level());
}

} // namespace qv::px
