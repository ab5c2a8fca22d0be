// Truncation of a double toward zero into an integer range, shared by the pixel kernels and
// the drawing code; no Python. NaN gives 0 and values beyond the range saturate:
//
//   trunc_int(v) == clamp(trunc(v), INT32_MIN, INT32_MAX)
//   trunc_i64(v) == clamp(trunc(v), -2^40, 2^40)    sums of such values and ints never overflow
//
// Internal linkage on purpose, as in pixels/pixel_math.h: the ISA-flagged kernel files
// include this header too.
#pragma once

#include <algorithm>
#include <cstdint>

namespace qv {

// trunc(v) clamped to [lo, hi], NaN to 0; lo and hi are integers exactly representable.
static inline int64_t trunc_saturated(double v, double lo, double hi) {
    if (!(v == v))
        return 0;
    return int64_t(std::clamp(v, lo, hi));
}

static inline int32_t trunc_int(double v) {
    return int32_t(trunc_saturated(v, -2147483648.0, 2147483647.0));
}

static inline int64_t trunc_i64(double v) {
    constexpr double kLimit = double(int64_t(1) << 40);
    return trunc_saturated(v, -kLimit, kLimit);
}

} // namespace qv
