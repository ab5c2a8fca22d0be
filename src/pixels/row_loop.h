// The row skeleton of the SIMD kernels (the per-pixel alpha row has its own, for short
// rows): single elements up to an aligned address, then `Lanes` at a time, then single
// elements for the tail. Head and tail run the one-element form of the same operation, so the
// edges never use other maths.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qv::px {

// Internal linkage: instantiated in ISA-flagged files only (see pixel_math.h).
template <size_t Align, size_t Lanes, class T, class One, class Wide>
static inline void for_row(T *p, size_t n, One one, Wide wide) {
    size_t i = 0;
    uintptr_t addr = reinterpret_cast<uintptr_t>(p);
    if (Align > sizeof(T) && addr % sizeof(T) == 0) {
        size_t head = ((Align - addr % Align) % Align) / sizeof(T);
        for (; i < head && i < n; ++i)
            one(i);
    }
    for (; i + Lanes <= n; i += Lanes)
        wide(i);
    for (; i < n; ++i)
        one(i);
}

} // namespace qv::px
