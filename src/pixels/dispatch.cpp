// The choice of kernel set, made once: the highest level the CPU runs, lowered by
// QUORVEL_SIMD; set_simd_level may move it anywhere at or below that ceiling. Compiled
// without ISA flags, so it runs on any CPU.
#include "pixels/kernels.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace qv::px {

namespace {

SimdLevel cpu_level() {
#ifdef QV_PIXELS_X86
    // Checks the OS's register saving too (XGETBV) before reporting AVX2.
    if (__builtin_cpu_supports("avx2"))
        return SimdLevel::avx2;
    return SimdLevel::sse2; // part of every x86-64 CPU
#elif defined(QV_PIXELS_NEON)
    return SimdLevel::neon; // Advanced SIMD is part of every AArch64 CPU the ABI runs on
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

DispatchState *own_state() {
    static DispatchState d = [] {
        const SimdLevel ceiling = ceiling_from_environment();
        return DispatchState{ceiling, ceiling};
    }();
    return &d;
}

DispatchState *g_state = nullptr; // the state in use: this copy's own, or an adopted one

DispatchState &dispatch() {
    if (g_state == nullptr)
        g_state = own_state();
    return *g_state;
}

} // namespace

DispatchState *dispatch_state() {
    return &dispatch();
}

void adopt_dispatch_state(DispatchState *shared) {
    g_state = shared;
}

const Kernels &kernels_at(SimdLevel level) {
    switch (level) {
#ifdef QV_PIXELS_X86
    // Every AVX2 kernel measured at least as fast as its SSE2 form here (blend and
    // translucentify about twice, tint and add 5 to 20 % faster, fill alike; see
    // bench/bench_pixels.py), since they stay within 128-bit lanes; so the AVX2 level takes
    // them all. A kernel that measures slower on some CPU would take kernels_sse2's entry.
    case SimdLevel::avx2:
        return kernels_avx2;
    case SimdLevel::sse2:
        return kernels_sse2;
#elif defined(QV_PIXELS_NEON)
    case SimdLevel::neon:
        return kernels_neon;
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
    // The levels of one architecture rise in the enumeration's order; another's are refused.
    const bool ours = std::ranges::find(kSimdLevels, level) != std::end(kSimdLevels);
    if (!ours || level > dispatch().ceiling)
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
    case SimdLevel::neon:
        return "neon";
    default:
        return "scalar";
    }
}

bool simd_level_from_name(const char *name, SimdLevel *level) {
    for (SimdLevel l : kSimdLevels) {
        if (std::strcmp(name, simd_level_name(l)) == 0) {
            *level = l;
            return true;
        }
    }
    return false;
}

} // namespace qv::px
