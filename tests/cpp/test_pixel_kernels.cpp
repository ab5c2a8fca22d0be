// The colour formulas on their edge cases, and every SIMD kernel against the scalar
// reference: seeded random data, every length from 0 to 67, unaligned starts, padded
// pitches; a mismatch names its first element.
#include "pixels/kernels.h"
#include "pixels/pixel_math.h"
#include "pixels/rect.h"
#include "simd_levels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace qv::px;

namespace {

// ---- formulas --------------------------------------------------------------------------

TEST(Formulas, Multalpha) {
    EXPECT_EQ(multalpha(0xFFFFFFFFu, 255), 0x00FEFEFEu);
    EXPECT_EQ(multalpha(0x00563412u, 128), 0x002B1A09u);
    EXPECT_EQ(multalpha(0x00FFFFFFu, 256), 0u); // only the low byte of alpha counts
    EXPECT_EQ(multalpha(0x00FFFFFFu, 0), 0u);
}

TEST(Formulas, Blend) {
    EXPECT_EQ(blend(0xFFFFFF, 0x000000, 256), 0xFFFFFFu);
    EXPECT_EQ(blend(0xFFFFFF, 0x000000, 255), 0xFEFEFEu);
    EXPECT_EQ(blend(0x0000FF, 0xFF0000, 128), 0x7F007Fu);
    EXPECT_EQ(blend(0xFF123456, 0xEE000000, 256), 0x123456u); // top bytes never reach it
    EXPECT_EQ(blend(0xFF123456, 0xEE654321, 0), 0x654321u);
    // Every channel rounds on the sum: 1 * 128 + 1 * 128 = 256 gives 1.
    EXPECT_EQ(blend(0x010101, 0x010101, 128), 0x010101u);
    EXPECT_EQ(blend(0x030303, 0x000000, 85), 0x000000u);
}

TEST(Formulas, Interpolation) {
    EXPECT_EQ(interpolate_unformatted(0xFFFFFF, 0, 1.0f), 0xFFFFFFu);
    EXPECT_EQ(interpolate_unformatted(0xFFFFFF, 0, 0.0f), 0u);
    EXPECT_EQ(gradient_weight(1.0f), 255u);
    EXPECT_EQ(gradient_weight(0.75f), 191u);
    EXPECT_EQ(gradient_weight(-0.5f), 0u);
    const ChannelMap xrgb{16, 8, 0, 0};
    EXPECT_EQ(map_rgb(xrgb, blend(0xFFFFFF, 0, gradient_weight(1.0f))), 0xFEFEFEu);
    const ChannelMap argb{16, 8, 0, 0xFF000000u};
    EXPECT_EQ(map_rgb(argb, 0x0000FF), 0xFFFF0000u); // red is the low byte of a colour value
}

TEST(Formulas, DesiredTintAndAlpha) {
    const uint32_t start = 0x102030, half = 0x8090A0, end = 0xF0E0D0;
    EXPECT_EQ(desired_tint(start, half, end, 0.5f), half);
    EXPECT_EQ(desired_tint(start, half, end, 1.0f), start);
    EXPECT_EQ(desired_tint(start, half, end, 0.0f), end);
    for (float pos : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
        EXPECT_EQ(desired_alpha(1.0f, 1.0f, 1.0f, pos), 255u) << pos;
        EXPECT_EQ(desired_alpha(0.0f, 0.0f, 0.0f, pos), 0u) << pos;
    }
    EXPECT_EQ(desired_alpha(0.5f, 0.25f, 0.1f, 1.0f), 127u);
    EXPECT_EQ(desired_alpha(0.5f, 0.25f, 0.1f, 0.5f), 63u);
    EXPECT_EQ(desired_alpha(0.5f, 0.25f, 0.1f, 0.0f), 25u);
    EXPECT_EQ(desired_alpha(-1.0f, -1.0f, -1.0f, 0.3f), 0u);
}

// pygame's own form of the blend, ((s - d) * a + s) >> 8 + d with an arithmetic shift, on
// every source, destination and alpha byte.
TEST(Formulas, AlphaOverIsPygamesBlend) {
    for (int32_t a = 0; a < 256; ++a)
        for (int32_t s = 0; s < 256; ++s)
            for (int32_t d = 0; d < 256; ++d) {
                const uint32_t want = uint32_t((((s - d) * a + s) >> 8) + d);
                const uint32_t got = alpha_over(0xAB000000u | uint32_t(d) * 0x010101u,
                                                uint32_t(a) << 24 | uint32_t(s) * 0x010101u);
                ASSERT_EQ(got, want * 0x010101u) << "s " << s << ", d " << d << ", a " << a;
            }
    EXPECT_EQ(alpha_over(0x00102030u, 0x80C86432u), 0x006C4231u);
}

TEST(Formulas, BlendModeFlatten) {
    for (int bm : {1, 128})
        EXPECT_EQ(blend_mode_flatten(bm), 1) << bm;
    for (int bm : {0, 2, 127, 129, -1})
        EXPECT_EQ(blend_mode_flatten(bm), 0) << bm;
}

// ---- differential kernel tests -----------------------------------------------------------

using test_levels::level_test_name;
using test_levels::simd_levels;

class KernelTest : public ::testing::TestWithParam<SimdLevel> {
  public:
    const Kernels &tested() const { return kernels_at(GetParam()); }

    std::mt19937 rng{12345};
    uint32_t word() { return uint32_t(rng()); }

    // Random bytes with extremes mixed in, so saturation and full weights occur.
    std::vector<uint8_t> bytes(size_t n) {
        std::vector<uint8_t> b(n);
        for (auto &x : b) {
            uint32_t r = word();
            x = r % 8 == 0 ? 0 : r % 8 == 1 ? 255 : uint8_t(r >> 8);
        }
        return b;
    }

    // Sprite pixels: runs of clear, of opaque and of other alphas (the wide forms copy the
    // first two), in random colours.
    std::vector<uint32_t> pixels(size_t n) {
        std::vector<uint32_t> p(n);
        for (size_t i = 0; i < n; ++i) {
            const uint32_t run = (i / 11) % 3, colour = word() & 0x00FFFFFFu;
            p[i] = colour | (run == 0 ? 0u : run == 1 ? 0xFF000000u : word() & 0xFF000000u);
        }
        return p;
    }
};

constexpr size_t kMaxLen = 67;
constexpr size_t kGuard = 8; // bytes around each run that must stay untouched

// Runs `op` on copies of the same random buffer through the scalar and the tested variant
// at every length and start offset in bytes, up to four elements of `Elem`, which puts
// 32-bit pixels at addresses that are no multiple of 4 as well (a Surface over a Python
// buffer); compares everything, guard bytes included.
template <class Elem, class Op>
void compare_runs(KernelTest &t, const Kernels &k, Op op) {
    for (size_t offset = 0; offset < 4 * sizeof(Elem); ++offset) {
        for (size_t len = 0; len <= kMaxLen; ++len) {
            const size_t total = kGuard * 2 + offset + (len + 1) * sizeof(Elem) + 64;
            std::vector<uint8_t> base = t.bytes(total), aux = t.bytes(total);
            std::vector<uint8_t> want = base, got = base;
            auto at = [&](std::vector<uint8_t> &b) {
                return reinterpret_cast<Elem *>(b.data() + kGuard + offset);
            };
            // One element past the guard, off the vector width so that the SIMD variants'
            // unaligned loads are exercised, and off the element's own alignment as the
            // target is.
            auto aux_at = reinterpret_cast<const Elem *>(aux.data() + kGuard + sizeof(Elem) +
                                                         offset % sizeof(Elem));
            op(kernels_scalar, at(want), len, aux_at);
            op(k, at(got), len, aux_at);
            for (size_t i = 0; i < total; ++i) {
                ASSERT_EQ(want[i], got[i])
                    << "offset " << offset << ", length " << len << ", first mismatch at byte " << i
                    << " (expected " << int(want[i]) << ", got " << int(got[i]) << ")";
            }
        }
    }
}

TEST_P(KernelTest, BlendRow) {
    for (uint32_t w : {0u, 1u, 127u, 128u, 255u, 256u, word() % 257}) {
        const uint32_t add = word();
        compare_runs<uint32_t>(*this, tested(),
                               [&](const Kernels &k, uint32_t *px, size_t n, const uint32_t *) {
                                   k.blend_row(px, n, add, w);
                               });
    }
}

TEST_P(KernelTest, FillRow) {
    const uint32_t color = word();
    for (auto fill : {&Kernels::fill_row, &Kernels::stream_fill_row})
        compare_runs<uint32_t>(*this, tested(),
                               [&](const Kernels &k, uint32_t *px, size_t n, const uint32_t *) {
                                   (k.*fill)(px, n, color);
                               });
}

TEST_P(KernelTest, BlendSrcRow) {
    for (uint32_t src_w : {0u, 1u, 128u, 255u, 256u, word() % 257}) {
        const uint32_t w = src_w <= 255 ? 255 - src_w : word() % 257; // and sums beyond 256
        compare_runs<uint32_t>(*this, tested(),
                               [&](const Kernels &k, uint32_t *px, size_t n, const uint32_t *src) {
                                   k.blend_src_row(px, src, n, src_w, w);
                               });
    }
}

TEST_P(KernelTest, AlphaOverRow) {
    compare_runs<uint32_t>(*this, tested(),
                           [&](const Kernels &k, uint32_t *px, size_t n, const uint32_t *src) {
                               k.alpha_over_row(px, src, n);
                           });
    // Sprites, over destination top bytes set, which the result clears.
    const std::vector<uint32_t> src = pixels(kMaxLen + 24);
    for (size_t start : {0u, 1u, 5u, 8u}) {
        compare_runs<uint32_t>(*this, tested(),
                               [&](const Kernels &k, uint32_t *px, size_t n, const uint32_t *) {
                                   for (size_t i = 0; i < n; ++i)
                                       store_pixel(px + i, load_pixel(px + i) | 0xAB000000u);
                                   k.alpha_over_row(px, src.data() + start, n);
                               });
    }
}

TEST_P(KernelTest, LerpRow) {
    std::vector<uint32_t> weights(kMaxLen + 4);
    for (size_t i = 0; i < weights.size(); ++i)
        weights[i] = i % 5 == 0 ? 0 : i % 5 == 1 ? 256 : i % 5 == 2 ? 255 : word() % 257;
    for (uint32_t set : {0u, 0xFF000000u}) {
        const uint32_t left = word(), right = word();
        for (size_t start : {0u, 1u, 3u}) {
            compare_runs<uint32_t>(*this, tested(),
                                   [&](const Kernels &k, uint32_t *px, size_t n, const uint32_t *) {
                                       k.lerp_row(px, n, left, right, weights.data() + start, set);
                                   });
        }
    }
}

TEST_P(KernelTest, Translucentify) {
    struct Masks {
        uint32_t color, alpha;
        bool high;
    };
    const Masks formats[] = {
        {0x00FFFFFFu, 0xFF000000u, true},  // ARGB8888 / ABGR8888
        {0xFFFFFF00u, 0x000000FFu, false}, // RGBA8888
        {0x00FFFFFFu, 0, false},           // XRGB8888
        {word(), word(), true},
        {word(), word() & 0x00FFFFFFu, false},
    };
    for (const Masks &m : formats) {
        for (uint32_t a : {0u, 1u, 128u, 255u, word() & 0xFF}) {
            compare_runs<uint32_t>(*this, tested(),
                                   [&](const Kernels &k, uint32_t *px, size_t n, const uint32_t *) {
                                       k.translucentify(px, n, m.color, m.alpha, a, m.high);
                                   });
        }
    }
}

TEST_P(KernelTest, SubSat) {
    for (uint32_t val : {0u, 0x40404040u, 0xFFFFFFFFu, word()}) {
        compare_runs<uint8_t>(
            *this, tested(),
            [&](const Kernels &k, uint8_t *b, size_t n, const uint8_t *) { k.sub_sat(b, n, val); });
    }
}

TEST_P(KernelTest, AddSat) {
    compare_runs<uint8_t>(
        *this, tested(),
        [&](const Kernels &k, uint8_t *b, size_t n, const uint8_t *src) { k.add_sat(b, src, n); });
}

// `rows` rows of `n` elements (bytes or pixels) run by `op` into a wider buffer at an
// unaligned start, `src_pad` and `dst_pad` elements between rows, at the scalar and the tested
// level; rows and pitch padding compared whole, so an element written past a row or a row
// skipped shows. `op(k, dst, dst_pitch, src, src_pitch)` takes pitches in bytes.
template <class Elem, class Op>
void expect_rows(KernelTest &t, size_t rows, size_t n, size_t src_pad, size_t dst_pad, Op op) {
    const size_t src_pitch = n + src_pad, dst_pitch = n + dst_pad;
    auto random = [&](size_t count) {
        if constexpr (sizeof(Elem) == 1)
            return t.bytes(count);
        else
            return t.pixels(count);
    };
    const std::vector<Elem> src = random(src_pitch * rows + 1);
    const std::vector<Elem> base = random(dst_pitch * (rows + 2) + 3);
    std::vector<Elem> want = base, got = base;
    auto run = [&](const Kernels &k, std::vector<Elem> &out) {
        op(k, reinterpret_cast<uint8_t *>(out.data() + dst_pitch + 3), sizeof(Elem) * dst_pitch,
           reinterpret_cast<const uint8_t *>(src.data() + 1), sizeof(Elem) * src_pitch);
    };
    run(kernels_scalar, want);
    run(t.tested(), got);
    for (size_t i = 0; i < want.size(); ++i)
        ASSERT_EQ(want[i], got[i])
            << rows << " rows of " << n << " elements, pads " << src_pad << " and " << dst_pad
            << ": first mismatch at row " << i / dst_pitch << ", element " << i % dst_pitch;
}

void expect_add_sat_rows(KernelTest &t, size_t rows, size_t len, size_t src_pad, size_t dst_pad) {
    expect_rows<uint8_t>(t, rows, len, src_pad, dst_pad,
                         [&](const Kernels &k, uint8_t *dst, size_t dp, const uint8_t *src,
                             size_t sp) { k.add_sat_rows(dst, dp, src, sp, rows, len); });
}

// Images of every width from 0 to 67 bytes (particles' rows of 32 and 40 among them) and a
// few heights.
TEST_P(KernelTest, AddSatRows) {
    for (size_t rows : {0u, 1u, 3u, 10u})
        for (size_t len = 0; len <= kMaxLen; ++len)
            expect_add_sat_rows(*this, rows, len, 5, 37);
}

// Long rows, which go row by row, and rows without padding, which go as one long row when
// both sides have none.
TEST_P(KernelTest, AddSatLongRows) {
    for (size_t rows : {1u, 3u, 10u})
        for (size_t len : {127u, 128u, 129u, 130u, 256u, 301u})
            for (auto [src_pad, dst_pad] : {std::pair{0u, 0u}, {0u, 4u}, {4u, 0u}, {5u, 37u}})
                expect_add_sat_rows(*this, rows, len, src_pad, dst_pad);
}

// Sprites of every width from 0 to 67 pixels, a few heights, with and without padding.
TEST_P(KernelTest, AlphaOverRows) {
    for (size_t rows : {0u, 1u, 3u, 10u})
        for (size_t n = 0; n <= kMaxLen; ++n)
            for (auto [src_pad, dst_pad] : {std::pair{0u, 0u}, {1u, 0u}, {5u, 37u}})
                expect_rows<uint32_t>(
                    *this, rows, n, src_pad, dst_pad,
                    [&](const Kernels &k, uint8_t *dst, size_t dp, const uint8_t *src, size_t sp) {
                        k.alpha_over_rows(dst, dp, src, sp, rows, n);
                    });
}

INSTANTIATE_TEST_SUITE_P(Simd, KernelTest, ::testing::ValuesIn(simd_levels()), level_test_name);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(KernelTest);

// ---- rectangles at every level ------------------------------------------------------------

// A padded surface-like buffer of random pixels.
struct Buffer {
    int w, h, pitch;
    std::vector<uint32_t> px;
    Buffer(int w_, int h_, int pad, std::mt19937 &rng) : w(w_), h(h_), pitch((w_ + pad) * 4) {
        px.resize(size_t(pitch / 4) * size_t(h));
        for (auto &p : px)
            p = uint32_t(rng());
    }
    Span span(int x, int y, int sw, int sh) {
        return Span{px.data() + y * (pitch / 4) + x, pitch, sw, sh};
    }
};

class LevelTest : public ::testing::TestWithParam<SimdLevel> {
  protected:
    void SetUp() override { saved_ = simd_level(); }
    void TearDown() override { set_simd_level(saved_); }

    // Draws with `draw` at the scalar level and at the tested one over the same buffer.
    template <class Draw>
    void compare(Draw draw) {
        std::mt19937 rng(99);
        for (int pad : {0, 1, 3}) {
            for (int w = 0; w <= int(kMaxLen); ++w) {
                Buffer base(w + 5, 4, pad, rng);
                Buffer want = base, got = base;
                ASSERT_TRUE(set_simd_level(SimdLevel::scalar));
                draw(want.span(w % 4, 1, w, 3));
                ASSERT_TRUE(set_simd_level(GetParam()));
                draw(got.span(w % 4, 1, w, 3));
                for (size_t i = 0; i < want.px.size(); ++i)
                    ASSERT_EQ(want.px[i], got.px[i])
                        << "pad " << pad << ", width " << w << ": first mismatch at (x "
                        << i % size_t(want.pitch / 4) << ", y " << i / size_t(want.pitch / 4)
                        << ")";
            }
        }
    }

  private:
    SimdLevel saved_ = SimdLevel::scalar;
};

TEST_P(LevelTest, BlendRect) {
    compare([](const Span &s) { blend_rect(s, 0x00C08040u, 77); });
}

TEST_P(LevelTest, FillRect) {
    compare([](const Span &s) { fill_rect(s, 0xFF123456u); });
}

TEST_P(LevelTest, LayeredGradient) {
    const Gradient g{{{false, 0xFFFFFF, 0x102030, 100}, {true, 0x00FF00FFu, 0, 56}}, 2, 100};
    compare([&](const Span &s) { gradient_rect(s, g, ChannelMap{16, 8, 0, 0}, 1.0f, 0.25f); });
}

TEST_P(LevelTest, CornerGradient) {
    for (bool opaque : {true, false}) {
        for (uint32_t alpha : {0u, 77u, 255u, 382u}) {
            compare([&](const Span &s) {
                std::vector<uint32_t> wx(size_t(s.w) + 1);
                column_weights(wx.data(), s.w, 1.0f, 1.0f / float(s.w + 1));
                const CornerGradient g{0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, opaque, alpha};
                corner_gradient(s, g, ChannelMap{16, 8, 0, 0xFF000000u}, wx.data(), 0.9f, 0.3f);
            });
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelTest, ::testing::ValuesIn(simd_levels()), level_test_name);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(LevelTest);

// The gradient rows of a 4-row white-to-black gradient use weights 255, 191, 127, 63.
TEST(Gradient, RowWeights) {
    std::vector<uint32_t> px(4, 0);
    const Gradient g{{{false, 0xFFFFFF, 0x000000, 255}}, 1, 0};
    gradient_rect(Span{px.data(), 4, 1, 4}, g, ChannelMap{16, 8, 0, 0}, 1.0f, 0.25f);
    for (int y = 0; y < 4; ++y) {
        const uint32_t c = blend(0xFFFFFF, 0, uint32_t(255 - 64 * y));
        EXPECT_EQ(px[size_t(y)], multalpha(c, 255)) << "row " << y;
    }
}

// Each pixel against the four-corner formula written out; equal pairs reduce to the vertical
// and horizontal gradients.
TEST(Gradient, CornerFormula) {
    const ChannelMap f{16, 8, 0, 0xFF000000u};
    const uint32_t wx[3] = {255, 128, 3};
    const CornerGradient g{0x102030, 0xF0E0D0, 0x00FF00, 0x7F007F, true, 255};
    std::vector<uint32_t> px(6, 0);
    corner_gradient(Span{px.data(), 12, 3, 2}, g, f, wx, 1.0f, 0.5f);
    for (int y = 0; y < 2; ++y) {
        const uint32_t wy = y == 0 ? 255 : 127;
        for (int x = 0; x < 3; ++x) {
            const uint32_t want =
                map_rgb(f, blend(blend(g.tl, g.bl, wy), blend(g.tr, g.br, wy), wx[x]));
            EXPECT_EQ(px[size_t(y * 3 + x)], want) << "x " << x << ", y " << y;
        }
    }
    std::vector<uint32_t> vertical(6), horizontal(6);
    corner_gradient(Span{vertical.data(), 12, 3, 2}, {5, 5, 9, 9, true, 255}, f, wx, 1.0f, 0.5f);
    vgradient_fill(Span{px.data(), 12, 3, 2}, 5, 9, f, 1.0f, 0.5f);
    EXPECT_EQ(vertical, px);
    uint32_t columns[3];
    column_weights(columns, 3, 1.0f, 0.5f);
    corner_gradient(Span{horizontal.data(), 12, 3, 2}, {5, 9, 9, 5, true, 255}, f, columns, 1.0f,
                    0.5f);
    hgradient_fill(Span{px.data(), 12, 3, 2}, 5, 9, f, 1.0f, 0.5f);
    EXPECT_EQ(horizontal, px);
}

TEST(Gradient, AdvancePosMatchesTheRowLoop) {
    float step = float(1.0 / 7.0), pos = 1.0f;
    for (int i = 0; i < 5; ++i)
        pos -= step;
    EXPECT_EQ(advance_pos(1.0f, step, 5), pos);
    // A step below half an ulp of 1.0 never moves pos; the loop stops at once.
    EXPECT_EQ(advance_pos(1.0f, 1e-9f, int64_t(1) << 40), 1.0f);
}

} // namespace
