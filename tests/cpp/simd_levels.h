// The SIMD levels the parameterized kernel tests run at: every level of this architecture
// above scalar that this CPU runs. A machine with none instantiates no such test (each suite
// allows that), since there is no variant to compare with the scalar reference.
#pragma once

#include "pixels/kernels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::px::test_levels {

inline std::vector<SimdLevel> simd_levels() {
    std::vector<SimdLevel> levels;
    for (SimdLevel level : kSimdLevels)
        if (level != SimdLevel::scalar && level <= simd_ceiling())
            levels.push_back(level);
    return levels;
}

inline std::string level_test_name(const ::testing::TestParamInfo<SimdLevel> &info) {
    return simd_level_name(info.param);
}

} // namespace qv::px::test_levels
