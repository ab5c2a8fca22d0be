// The choice of kernel set, made once: the highest level the CPU runs, lowered by
// QUORVEL_SIMD; set_simd_level may move it anywhere at or below that ceiling. Compiled
// without ISA flags, so it runs on any CPU.
#include "pixels/kernels.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace qv::px {

namespace {

SimdLevel cpu_level() {
#ifdef QV_PIXELS_X86
    // Checks the OS's register saving too (XGETBV) before reporting AVX2.
    if (__builtin_cpu_supports("avx2"))
        return SimdLevel::avx2;
    return SimdLevel::sse2; // part of every x86-64 CPU
#else
    return SimdLevel::scalar;
#endif
}

SimdLevel ceiling_from_environment() {
    SimdLevel level = cpu_level();
    SimdLevel wanted;
    const char *env = std::getenv("QUORVEL_SIMD");
    if (env != nullptr && simd_level_from_name(env, &wanted) && wanted < level)
        level = wanted;
    return level;
}

#ifdef QV_PIXELS_X86
// At the AVX2 level each kernel takes the variant that measured faster on a CPU that splits
// 256-bit operations into two 128-bit halves (AMD Zen 1); see bench/bench_pixels.py.
const Kernels kernels_best_avx2 = {
    .blend_row = kernels_avx2.blend_row,
    .fill_row = kernels_avx2.fill_row,
    .translucentify = kernels_avx2.translucentify,
    .sub_sat = kernels_avx2.sub_sat,
    .add_sat = kernels_avx2.add_sat,
};
#endif

struct Dispatch {
    SimdLevel ceiling = ceiling_from_environment();
    SimdLevel level = ceiling;
};

Dispatch &dispatch() {
    static Dispatch d;
    return d;
}

} // namespace

const Kernels &kernels_at(SimdLevel level) {
    switch (level) {
#ifdef QV_PIXELS_X86
    case SimdLevel::avx2:
        return kernels_best_avx2;
    case SimdLevel::sse2:
        return kernels_sse2;
#endif
    default:
        return kernels_scalar;
    }
}

const Kernels &kernels() {
    return kernels_at(dispatch().level);
}

SimdLevel simd_level() {
    return dispatch().level;
}

SimdLevel simd_ceiling() {
    return dispatch().ceiling;
}

bool set_simd_level(SimdLevel level) {
    if (level > dispatch().ceiling)
        return false;
    dispatch().level = level;
    return true;
}

const char *simd_level_name(SimdLevel level) {
    switch (level) {
    case SimdLevel::avx2:
        return "avx2";
    case SimdLevel::sse2:
        return "sse2";
    default:
        return "scalar";
    }
}

bool simd_level_from_name(const char *name, SimdLevel *level) {
    for (SimdLevel l : {SimdLevel::scalar, SimdLevel::sse2, SimdLevel::avx2}) {
        if (std::strcmp(name, simd_level_name(l)) == 0) {
            *level = l;
            return true;
        }
    }
    return false;
}

} // namespace qv::px
