// quorvel's byte filters, zoom and rotation against SDL2_gfx itself, whose bytes they must
// give: seeded random pixels over the surface layouts pygame makes, sizes from one pixel up,
// and factors and angles from the tiny to the far.
#include "module/sdl.h"
#include "pixels/kernels.h"
#include "transforms/rotozoom.h"

#include <SDL2_imageFilter.h>
#include <SDL2_rotozoom.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using qv::px::kernels_scalar;

// Every length from 0 to this is tried, so runs shorter than 8, 16, 32 or 64 bytes, exact
// multiples of them and every remainder after them all occur.
constexpr size_t kMaxLen = 67;

// Only the scalar kernels face SDL2_gfx here; they are the reference that the SIMD variants are
// compared with.
TEST(GfxOracle, SubUintAndAdd) {
    std::mt19937 rng(7);
    for (size_t len = 0; len <= kMaxLen; ++len) {
        // The spare byte gives the vectors storage at length 0 too, where data() of an empty
        // vector may be null.
        std::vector<uint8_t> a(len + 1), b(len + 1);
        for (size_t i = 0; i < len; ++i)
            a[i] = uint8_t(rng()), b[i] = uint8_t(rng());
        const uint32_t val = uint32_t(rng());
        std::vector<uint8_t> want = a, got = a;
        // Source and destination are the same buffer because sub_sat works in place.
        SDL_imageFilterSubUint(want.data(), want.data(), unsigned(len), val);
        kernels_scalar.sub_sat(got.data(), len, val);
        ASSERT_EQ(want, got) << "SubUint, length " << len;
        // Both buffers start again from `a`, so a difference in Add cannot stem from the
        // subtraction before it.
        want = a, got = a;
        SDL_imageFilterAdd(b.data(), want.data(), want.data(), unsigned(len));
        kernels_scalar.add_sat(got.data(), b.data(), len);
        ASSERT_EQ(want, got) << "Add, length " << len;
    }
}

// Both libraries' results are handed over as raw pointers; wrapping each one at once frees it even
// when an assertion leaves the scope early.
struct Free {
    void operator()(SDL_Surface *s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, Free>;

// A surface layout as pygame makes them.
struct Layout {
    const char *name;
    int bits;
    // Channel masks: a zero `a` means no alpha channel, and the 8-bit layouts leave all four zero
    // because their pixels are palette indices.
    uint32_t r, g, b, a;
    bool keyed;
};

const Layout kLayouts[] = {
    {"argb", 32, 0xff0000, 0xff00, 0xff, 0xff000000u, false},
    {"xrgb", 32, 0xff0000, 0xff00, 0xff, 0, false},
    {"xrgb keyed", 32, 0xff0000, 0xff00, 0xff, 0, true},
    {"abgr", 32, 0xff, 0xff00, 0xff0000, 0xff000000u, false},
    {"8-bit", 8, 0, 0, 0, 0, false},
    {"8-bit keyed", 8, 0, 0, 0, 0, true},
    {"24-bit", 24, 0xff0000, 0xff00, 0xff, 0, false},
    {"24-bit keyed", 24, 0xff0000, 0xff00, 0xff, 0, true},
    {"565", 16, 0xf800, 0x7e0, 0x1f, 0, false},
};

// Random pixels of `layout`, a few of them the colour key's.
Surface random_surface(const Layout &layout, int w, int h, std::mt19937 &rng) {
    Surface s(SDL_CreateRGBSurface(0, w, h, layout.bits, layout.r, layout.g, layout.b, layout.a));
    if (layout.bits == 8) {
        SDL_Color colors[256];
        for (SDL_Color &c : colors)
            c = SDL_Color{uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), 255};
        // Random colours let expect_same tell a palette copied from the source from a freshly made
        // one.
        SDL_SetPaletteColors(s->format->palette, colors, 0, 256);
    }
    const int bpp = s->format->BytesPerPixel;
    // The key is a raw pixel value: index 3 for 8-bit, otherwise the packed colour. In 565, (10,
    // 20, 30) becomes (1, 5, 3), which packs to 0x08A3; with an alpha mask the key is opaque.
    const uint32_t key = layout.bits == 8 ? 3 : SDL_MapRGB(s->format, 10, 20, 30);
    for (int y = 0; y < h; ++y) {
        auto *row = static_cast<uint8_t *>(s->pixels) + ptrdiff_t(y) * s->pitch;
        for (int x = 0; x < w; ++x) {
            // About one pixel in five takes the key's value, in unkeyed layouts too, where it must
            // be treated as an ordinary colour.
            const uint32_t v = rng() % 5 == 0 ? key : uint32_t(rng());
            // Copies just the pixel's own bytes, the low ones of `v` on a little-endian CPU. A
            // four-byte store would spill into the next pixel, or past the row at its end.
            std::memcpy(row + x * bpp, &v, size_t(bpp));
        }
    }
    if (layout.keyed)
        SDL_SetColorKey(s.get(), SDL_TRUE, key);
    return s;
}

// Everything a caller can see of a result, SDL2_gfx's against ours.
void expect_same(SDL_Surface *want, SDL_Surface *got, const std::string &what) {
    // A failed ASSERT returns from this function only, so the calling test goes on to its next
    // case.
    ASSERT_TRUE(want != nullptr && got != nullptr) << what;
    ASSERT_EQ(want->w, got->w) << what;
    ASSERT_EQ(want->h, got->h) << what;
    ASSERT_EQ(want->pitch, got->pitch) << what;
    ASSERT_EQ(want->format->format, got->format->format) << what;
    ASSERT_EQ(bool(SDL_HasColorKey(want)), bool(SDL_HasColorKey(got))) << what;
    // SDL_GetColorKey leaves its output alone when there is no key, so the zeros make two unkeyed
    // surfaces compare equal.
    uint32_t want_key = 0, got_key = 0;
    SDL_GetColorKey(want, &want_key);
    SDL_GetColorKey(got, &got_key);
    EXPECT_EQ(want_key, got_key) << what;
    SDL_BlendMode want_mode, got_mode;
    SDL_GetSurfaceBlendMode(want, &want_mode);
    SDL_GetSurfaceBlendMode(got, &got_mode);
    EXPECT_EQ(want_mode, got_mode) << what;
    // The formats were asserted equal above, so a palette in `want` implies one in `got`.
    if (want->format->palette != nullptr) {
        ASSERT_EQ(want->format->palette->ncolors, got->format->palette->ncolors) << what;
        ASSERT_EQ(0, std::memcmp(want->format->palette->colors, got->format->palette->colors,
                                 sizeof(SDL_Color) * size_t(want->format->palette->ncolors)))
            << what << ": palette";
    }
    // Row padding is left out, as its bytes are no part of the image: a 24-bit row 5 pixels wide
    // has 15 bytes in a pitch of 16.
    const size_t row_bytes = size_t(want->w) * want->format->BytesPerPixel;
    for (int y = 0; y < want->h; ++y) {
        const auto *a = static_cast<const uint8_t *>(want->pixels) + ptrdiff_t(y) * want->pitch;
        const auto *b = static_cast<const uint8_t *>(got->pixels) + ptrdiff_t(y) * got->pitch;
        // Cast to int so that a failure prints numbers rather than characters.
        for (size_t i = 0; i < row_bytes; ++i)
            ASSERT_EQ(int(a[i]), int(b[i])) << what << ": row " << y << ", byte " << i;
    }
}

const int kSizes[][2] = {{1, 1}, {1, 6}, {5, 1}, {2, 2}, {7, 3}, {16, 16}, {33, 20}};
// Identity, growth, shrinking to less than a pixel, and negative factors, which mirror.
const double kFactors[] = {1, 2, 0.5, 0.3, 1.7, 3, 0.07, 0.0004, -1, -0.6, -2.5};

std::string describe(const Layout &layout, const int *size, double zx, double zy) {
    return std::string(layout.name) + " " + std::to_string(size[0]) + "x" +
           std::to_string(size[1]) + " by " + std::to_string(zx) + ", " + std::to_string(zy);
}

// The seed is fixed and one generator serves all cases, so a failure repeats exactly, but adding
// or reordering cases changes the pixels of those after them.
TEST(GfxOracle, Zoom) {
    std::mt19937 rng(11);
    for (const Layout &layout : kLayouts)
        for (const auto &size : kSizes)
            for (double zx : kFactors)
                for (double zy : {1.0, 0.45, 2.2, -1.3}) {
                    // SDL2_gfx's 8-bit zoom runs outside its buffers when it mirrors.
                    if (layout.bits == 8 && (zx < 0 || zy < 0))
                        continue;
                    Surface src = random_surface(layout, size[0], size[1], rng);
                    for (int smooth : {0, 1}) {
                        Surface want(::zoomSurface(src.get(), zx, zy, smooth));
                        Surface got(qv::gfx::zoomSurface(qv::PinnedSurface::made_here(src.get()),
                                                         zx, zy, smooth != 0));
                        expect_same(want.get(), got.get(),
                                    describe(layout, size, zx, zy) +
                                        (smooth ? " smooth" : " unsmoothed"));
                    }
                }
}

// SDL2_gfx turns its rotation steps, 65536 sin / zoomx and 65536 cos * zoomy / zoomx^2, into
// ints without a range check, which C leaves undefined: x86-64 gives INT_MIN, ARM64 saturates.
// quorvel gives x86-64's value on every CPU, so elsewhere SDL2_gfx is no reference for factors
// whose steps leave int's range.
#if defined(__x86_64__) || defined(__i386__)
constexpr bool kGfxConvertsAsX86 = true;
#else
constexpr bool kGfxConvertsAsX86 = false;
#endif

// Tells whether either rotation step would overflow an int. Factors are clamped to 0.001 first:
// 0.0002 by 3 at 30 degrees gives a sine step of 32768000, which fits, but a cosine step near
// 1.7e11, which does not. At 90 degrees the cosine is almost 0, so the same factors stay in range.
bool steps_leave_int(double angle, double zx, double zy) {
    zx = std::max(std::fabs(zx), 0.001);
    zy = std::max(std::fabs(zy), 0.001);
    const double radians = angle * (M_PI / 180.0), inverse = 65536.0 / (zx * zx);
    return std::fabs(std::sin(radians) * zx * inverse) >= 2147483648.0 ||
           std::fabs(std::cos(radians) * zy * inverse) >= 2147483648.0;
}

TEST(GfxOracle, Rotation) {
    std::mt19937 rng(13);
    // The first two angles are within the 0.001 below which rotation becomes a plain zoom; 720 and
    // 1000 go beyond a full turn.
    const double angles[] = {0, 0.0005, 0.5, 1, 30, 45, 90, 180, 270, -37, 359, 720, 1000};
    for (const Layout &layout : kLayouts)
        for (const auto &size : kSizes)
            for (double angle : angles)
                for (auto [zx, zy] : {std::pair{1.0, 1.0},
                                      {2.0, 2.0},
                                      {0.5, 0.5},
                                      {1.5, 0.7},
                                      {-1.0, 1.0},
                                      {1.0, -2.0},
                                      {-0.8, -0.8},
                                      {0.0002, 3.0}}) {
                    if (layout.bits == 8 && std::abs(angle) <= 0.001 && (zx < 0 || zy < 0))
                        continue; // SDL2_gfx's 8-bit zoom again
                    Surface src = random_surface(layout, size[0], size[1], rng);
                    // This skip depends on the CPU, so it comes after random_surface has drawn its
                    // numbers: skipping earlier would give later cases different pixels on
                    // different machines.
                    if (!kGfxConvertsAsX86 && std::abs(angle) > 0.001 &&
                        steps_leave_int(angle, zx, zy))
                        continue;
                    // Smoothing is off because quorvel's rotation takes no smoothing argument.
                    Surface want(::rotozoomSurfaceXY(src.get(), angle, zx, zy, SMOOTHING_OFF));
                    Surface got(qv::gfx::rotozoomSurfaceXY(qv::PinnedSurface::made_here(src.get()),
                                                           angle, zx, zy));
                    expect_same(want.get(), got.get(),
                                describe(layout, size, zx, zy) + " turned " +
                                    std::to_string(angle));
                }
}

} // namespace
