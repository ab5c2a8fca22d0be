// The transform kernels of every SIMD level against the scalar reference, byte for byte:
// mirrored rows of every length from 0 to 67 at unaligned starts, and smoothed zooms from
// and to one pixel, odd widths, shrinking and growing, mirrored, into padded rows at
// unaligned starts, with positions as the zoom makes them and in any order. The bytes around
// each result must stay untouched.
#include "pixels/transform_kernels.h"
#include "simd_levels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

using namespace qv::px;

namespace {

using test_levels::level_test_name;
using test_levels::simd_levels;

class TransformKernelTest : public ::testing::TestWithParam<SimdLevel> {
  public:
    const TransformKernels &tested() const { return transform_kernels_at(GetParam()); }
    std::mt19937 rng{2024};

    // Random pixels, a fifth of their bytes 0 or 255, so that full and empty channels meet.
    std::vector<uint32_t> pixels(size_t n) {
        std::vector<uint32_t> p(n);
        for (auto &x : p) {
            x = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const uint32_t r = rng();
                const uint32_t byte = r % 10 == 0 ? 0 : r % 10 == 1 ? 255 : (r >> 8) & 0xFF;
                x |= byte << shift;
            }
        }
        return p;
    }
};

// The first differing word of two buffers as (x, y) in rows of `stride` words, or "".
std::string first_mismatch(const std::vector<uint32_t> &want, const std::vector<uint32_t> &got,
                           size_t stride) {
    for (size_t i = 0; i < want.size(); ++i)
        if (want[i] != got[i])
            return "first mismatch at (x " + std::to_string(i % stride) + ", y " +
                   std::to_string(i / stride) + "): expected " + std::to_string(want[i]) +
                   ", got " + std::to_string(got[i]);
    return "";
}

constexpr size_t kMaxLen = 67;
constexpr size_t kGuard = 9; // words before and after each row that must stay untouched

TEST_P(TransformKernelTest, MirrorRow) {
    for (size_t offset = 0; offset < 8; ++offset) {
        for (size_t len = 0; len <= kMaxLen; ++len) {
            const std::vector<uint32_t> src = pixels(len + offset + 1);
            const std::vector<uint32_t> base = pixels(2 * kGuard + offset + len);
            std::vector<uint32_t> want = base, got = base;
            transform_kernels_scalar.mirror_row(want.data() + kGuard + offset, src.data() + 1, len);
            tested().mirror_row(got.data() + kGuard + offset, src.data() + 1, len);
            ASSERT_EQ(want, got) << "offset " << offset << ", length " << len << ": "
                                 << first_mismatch(want, got, want.size());
        }
    }
}

// The zoom's 16.16 positions of `dst_n` result pixels over `src_n`: one step summed and held
// below the last source pixel, as the zoom of the transforms makes them.
std::vector<int> running_positions(int src_n, int dst_n) {
    const double step = dst_n > 1 ? 65536.0 * float(src_n - 1) / float(dst_n - 1) : 0.0;
    const int64_t last = (int64_t(src_n) << 16) - 1;
    std::vector<int> pos(static_cast<size_t>(dst_n));
    int64_t p = 0;
    for (auto &x : pos) {
        x = int(p);
        p = std::min(p + int64_t(step), last);
    }
    return pos;
}

struct ZoomCase {
    int src_w, src_h, dst_w, dst_h;
    bool flipx, flipy, shuffled;
};

// Zooms a random source into a result inside a larger, padded buffer, at an unaligned start,
// with the scalar reference and with `k`; both buffers must agree everywhere.
void compare_zoom(TransformKernelTest &t, const TransformKernels &k, const ZoomCase &c) {
    const int src_stride = c.src_w + int(t.rng() % 3);
    const std::vector<uint32_t> src = t.pixels(size_t(src_stride) * size_t(c.src_h));
    std::vector<int> xpos = running_positions(c.src_w, c.dst_w);
    std::vector<int> ypos = running_positions(c.src_h, c.dst_h);
    if (c.shuffled) { // any position, in any order: rows far apart and again
        for (auto &x : xpos)
            x = int(t.rng() % (uint32_t(c.src_w) << 16));
        for (auto &y : ypos)
            y = int(t.rng() % (uint32_t(c.src_h) << 16));
    }
    const int left = int(t.rng() % 8), stride = left + c.dst_w + 1 + int(t.rng() % 5);
    const std::vector<uint32_t> base = t.pixels(size_t(stride) * size_t(c.dst_h + 2));
    std::vector<uint32_t> want = base, got = base;
    std::vector<uint32_t> scratch(zoom_scratch_words(c.dst_w));
    auto job = [&](std::vector<uint32_t> &into) {
        return ZoomJob{
            .dst = Span{into.data() + stride + left, ptrdiff_t(stride) * 4, c.dst_w, c.dst_h},
            .src = src.data(),
            .src_pitch = ptrdiff_t(src_stride) * 4,
            .src_w = c.src_w,
            .src_h = c.src_h,
            .xpos = xpos.data(),
            .ypos = ypos.data(),
            .flipx = c.flipx,
            .flipy = c.flipy,
            .scratch = scratch.data(),
        };
    };
    transform_kernels_scalar.zoom_smooth(job(want));
    k.zoom_smooth(job(got));
    ASSERT_EQ(want, got) << c.src_w << "x" << c.src_h << " to " << c.dst_w << "x" << c.dst_h
                         << (c.flipx ? ", mirrored" : "") << (c.flipy ? ", upside down" : "")
                         << (c.shuffled ? ", shuffled positions" : "") << ": "
                         << first_mismatch(want, got, size_t(stride));
}

TEST_P(TransformKernelTest, ZoomSmooth) {
    const int sides[] = {1, 2, 3, 5, 8, 9, 17, 33};
    for (int sw : sides)
        for (int sh : {1, 2, 7})
            for (int dw : {1, 2, 3, 4, 7, 8, 9, 15, 16, 17, 31, 67})
                for (int dh : {1, 3, 14})
                    for (int flips = 0; flips < 4; ++flips)
                        for (bool shuffled : {false, true})
                            compare_zoom(
                                *this, tested(),
                                {sw, sh, dw, dh, (flips & 1) != 0, (flips & 2) != 0, shuffled});
}

TEST_P(TransformKernelTest, ZoomSmoothOfWideImages) {
    // Rows of many vectors, grown and shrunk by factors that are not whole.
    for (auto [sw, sh, dw, dh] : {std::array{200, 30, 517, 77}, std::array{333, 41, 101, 13},
                                  std::array{64, 64, 128, 128}, std::array{129, 5, 258, 11}})
        for (int flips = 0; flips < 4; ++flips)
            compare_zoom(*this, tested(),
                         {sw, sh, dw, dh, (flips & 1) != 0, (flips & 2) != 0, false});
}

INSTANTIATE_TEST_SUITE_P(Simd, TransformKernelTest, ::testing::ValuesIn(simd_levels()),
                         level_test_name);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(TransformKernelTest);

} // namespace
