// The one-pixel forms of the transform kernels (transform_kernels.h): the scalar reference
// applies them to every pixel, the SIMD variants to the head and tail of each row. Internal
// linkage, as in pixel_math.h: the ISA-flagged files include this header.
#pragma once

#include "pixels/pixel_math.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace qv::px {

// Row y of an image whose rows lie `pitch` bytes apart (`P` a pixel or a const one). Not
// rect.h's row_of: an inline function of external linkage compiled in an ISA-flagged file
// could be the copy the linker keeps.
template <class P>
static inline P *row_at(P *px, ptrdiff_t pitch, int y) {
    using Byte = std::conditional_t<std::is_const_v<P>, const char, char>;
    return reinterpret_cast<P *>(reinterpret_cast<Byte *>(px) + ptrdiff_t(y) * pitch);
}

// One byte channel `e` 65536ths of the way from a to b, 0 <= e < 65536, rounded down:
//   zoom_lerp(a, b, e) = a + floor((b - a) * e / 65536)
// It lies between a and b, so it stays a byte.
static inline uint32_t zoom_lerp(uint32_t a, uint32_t b, uint32_t e) {
    return uint32_t(((int(b) - int(a)) * int(e)) >> 16) + a;
}

// zoom_lerp on each of the four bytes of two pixels.
static inline uint32_t zoom_lerp_pixel(uint32_t a, uint32_t b, uint32_t e) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= zoom_lerp((a >> shift) & 0xFFu, (b >> shift) & 0xFFu, e) << shift;
    return out;
}

// The source index, its neighbour and the weight between them of a 16.16 position along an
// axis of `n` pixels: index floor(pos) and the next one, counted from the far end when the
// axis is mirrored; the last index is its own neighbour.
struct ZoomTap {
    int index, next;
    uint32_t weight;
};

static inline ZoomTap zoom_tap(int pos, int n, bool mirrored) {
    const int c = pos >> 16, last = n - 1;
    const int index = mirrored ? last - c : c;
    const int next = c < last ? (mirrored ? index - 1 : index + 1) : index;
    return ZoomTap{index, next, uint32_t(pos) & 0xFFFFu};
}

} // namespace qv::px
