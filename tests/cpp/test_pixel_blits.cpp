// The C-level blits on SDL surfaces: Translucentify in both alpha positions, satusub,
// Tint_Surface, and the clipping of the additive path of flagged_blit.
#include "module/sdl.h"
#include "pixels/blit.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Free {
    void operator()(SDL_Surface *s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, Free>;

Surface make(int w, int h, Uint32 format) {
    Surface s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format));
    if (!s)
        ADD_FAILURE() << SDL_GetError();
    return s;
}

uint32_t &at(SDL_Surface *s, int x, int y) {
    return static_cast<uint32_t *>(s->pixels)[y * (s->pitch / 4) + x];
}

// The tests' surfaces are their own, made here: no Python code has seen them.
qv::PinnedSurface pinned(const Surface &s) {
    return qv::PinnedSurface::made_here(s.get());
}

void fill(SDL_Surface *s, uint32_t v) {
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            at(s, x, y) = v;
}

TEST(Translucentify, AlphaInTheTopByteRoundsWithTheBytesBelow) {
    Surface s = make(2, 1, SDL_PIXELFORMAT_ARGB8888);
    at(s.get(), 0, 0) = 0xFF123456u;
    at(s.get(), 1, 0) = 0x80FFFFFFu;
    Translucentify(pinned(s), 128);
    // (0xFF1234 * 128) >> 24 = 0x7F; (0x80FFFF * 128) >> 24 = 0x40.
    EXPECT_EQ(at(s.get(), 0, 0), 0x7F123456u);
    EXPECT_EQ(at(s.get(), 1, 0), 0x40FFFFFFu);
}

TEST(Translucentify, AlphaInTheLowByte) {
    Surface s = make(2, 1, SDL_PIXELFORMAT_RGBA8888);
    at(s.get(), 0, 0) = 0x123456FFu;
    at(s.get(), 1, 0) = 0xABCDEF10u;
    Translucentify(pinned(s), 255);
    EXPECT_EQ(at(s.get(), 0, 0), 0x123456FEu); // 255 becomes 254
    EXPECT_EQ(at(s.get(), 1, 0), 0xABCDEF0Fu);
    Translucentify(pinned(s), 0);
    EXPECT_EQ(at(s.get(), 0, 0), 0x12345600u);
}

TEST(Translucentify, ZeroClearsAlphaAndKeepsColourInBothPositions) {
    for (Uint32 format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGBA8888}) {
        Surface s = make(3, 2, format);
        fill(s.get(), 0xFFFFFFFFu);
        Translucentify(pinned(s), 256); // only the low byte counts
        const uint32_t colour = s->format->Rmask | s->format->Gmask | s->format->Bmask;
        EXPECT_EQ(at(s.get(), 2, 1), colour) << SDL_GetPixelFormatName(format);
    }
}

TEST(Satusub, SubtractsEveryByteAndSaturates) {
    uint8_t buf[] = {0x30, 0xFF, 0x40, 0x41, 0x00, 0x80};
    satusub(buf, 6, 0x40404040u);
    const uint8_t want[] = {0x00, 0xBF, 0x00, 0x01, 0x00, 0x40};
    EXPECT_EQ(0, memcmp(buf, want, sizeof want));
    uint8_t low[] = {0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20};
    satusub(low, 8, 0x10u); // only the least significant byte of each word
    const uint8_t low_want[] = {0x10, 0x20, 0x20, 0x20, 0x10, 0x20, 0x20, 0x20};
    EXPECT_EQ(0, memcmp(low, low_want, sizeof low_want));
}

TEST(TintSurface, SubtractsTheComplementAndKeepsAlpha) {
    Surface s = make(3, 1, SDL_PIXELFORMAT_ARGB8888); // 12 bytes: one 8-byte group and 4
    ASSERT_EQ(s->pitch, 12);
    fill(s.get(), 0x80C86432u); // alpha 0x80, (200, 100, 50)
    Tint_Surface(pinned(s), 0x808080u);
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(at(s.get(), x, 0), 0x80490000u) << x; // (73, 0, 0)
    fill(s.get(), 0x7FFFFFFFu);
    Tint_Surface(pinned(s), 0x0000FFu); // pure red (a colour value) keeps red only
    EXPECT_EQ(at(s.get(), 1, 0), 0x7FFF0000u);
    Tint_Surface(pinned(s), 0);
    EXPECT_EQ(at(s.get(), 2, 0), 0x7F000000u);
    fill(s.get(), 0x12345678u);
    Tint_Surface(pinned(s), 0xFFFFFFu);
    EXPECT_EQ(at(s.get(), 0, 0), 0x12345678u);
}

class AdditiveBlit : public ::testing::Test {
  protected:
    Surface screen = make(8, 6, SDL_PIXELFORMAT_RGB888);
    Surface src = make(3, 3, SDL_PIXELFORMAT_RGB888);
    void SetUp() override {
        fill(screen.get(), 0x00646464u);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                at(src.get(), x, y) = uint32_t(0x010101 * (10 * y + x + 1));
    }
    // The screen after adding src at (x, y) as the additive path should: clipped to it.
    uint32_t expected(int px, int py, int x, int y) {
        const int sx = px - x, sy = py - y;
        if (sx < 0 || sy < 0 || sx >= 3 || sy >= 3)
            return 0x00646464u;
        return 0x00646464u + uint32_t(0x010101 * (10 * sy + sx + 1));
    }
};

TEST_F(AdditiveBlit, ClipsOnAllFourSides) {
    for (auto [x, y] : {std::pair{0, 0}, {6, 4}, {-1, -2}, {-2, 5}, {7, -1}}) {
        SetUp();
        SDL_Rect dst{x, y, 3, 3};
        flagged_blit(pinned(src), pinned(screen), &dst, 1);
        for (int py = 0; py < 6; ++py)
            for (int px = 0; px < 8; ++px)
                ASSERT_EQ(at(screen.get(), px, py), expected(px, py, x, y))
                    << "at (" << x << ", " << y << "), pixel (" << px << ", " << py << ")";
        EXPECT_EQ(dst.x, x); // the additive path leaves dst alone
    }
}

// The blitter prepared once for the screen clips each image as the additive path does, at
// every position on and around it, for an image that needs no lock and for one that does
// (run-length encoded, drawn through additive_blit_at).
TEST_F(AdditiveBlit, BlitterClipsEveryPosition) {
    for (bool rle : {false, true}) {
        // SDL encodes a colour-keyed surface at its first blit (the key matches no pixel, and
        // the additive path ignores keys).
        ASSERT_EQ(SDL_SetColorKey(src.get(), rle ? SDL_TRUE : SDL_FALSE, 0x00ABCDEFu), 0);
        ASSERT_EQ(SDL_SetSurfaceRLE(src.get(), rle ? 1 : 0), 0);
        Surface scratch = make(3, 3, SDL_PIXELFORMAT_RGB888);
        ASSERT_EQ(SDL_BlitSurface(src.get(), nullptr, scratch.get(), nullptr), 0);
        ASSERT_EQ(bool(SDL_MUSTLOCK(src.get())), rle);
        for (int y = -4; y <= 7; ++y) {
            for (int x = -4; x <= 9; ++x) {
                fill(screen.get(), 0x00646464u);
                const AdditiveBlitter adder(pinned(screen));
                adder.blit(pinned(src), x, y);
                for (int py = 0; py < 6; ++py)
                    for (int px = 0; px < 8; ++px)
                        ASSERT_EQ(at(screen.get(), px, py), expected(px, py, x, y))
                            << (rle ? "encoded" : "plain") << " at (" << x << ", " << y
                            << "), pixel (" << px << ", " << py << ")";
            }
        }
    }
    const AdditiveBlitter adder(pinned(screen));
    fill(screen.get(), 0x00646464u);
    adder.blit(pinned(src), int64_t(1) << 40, 0); // far away: nothing, no wrap
    adder.blit(pinned(src), 0, -(int64_t(1) << 40));
    for (int py = 0; py < 6; ++py)
        for (int px = 0; px < 8; ++px)
            ASSERT_EQ(at(screen.get(), px, py), 0x00646464u);
}

TEST_F(AdditiveBlit, SaturatesAndDrawsNothingOutside) {
    fill(src.get(), 0x00C80000u); // 200 over 100
    SDL_Rect dst{2, 2, 3, 3};
    flagged_blit(pinned(src), pinned(screen), &dst, 128);
    EXPECT_EQ(at(screen.get(), 3, 3), 0x00FF6464u);
    fill(screen.get(), 0x00646464u);
    for (SDL_Rect outside : {SDL_Rect{0, -3, 3, 3}, SDL_Rect{8, 0, 3, 3}, SDL_Rect{0, 6, 3, 3},
                             SDL_Rect{-3, 0, 3, 3}}) {
        flagged_blit(pinned(src), pinned(screen), &outside, 1);
        for (int py = 0; py < 6; ++py)
            for (int px = 0; px < 8; ++px)
                ASSERT_EQ(at(screen.get(), px, py), 0x00646464u);
    }
}

TEST_F(AdditiveBlit, OffsetsOutsideTheBuffersDrawNothing) {
    const uint32_t before = at(screen.get(), 0, 0);
    additive_blit(pinned(src), pinned(screen), 0, 0, 4, 12); // src has 3 rows only
    additive_blit(pinned(src), pinned(screen), -4, 0, 1, 4);
    additive_blit(pinned(src), pinned(screen), 0, 0, 1, 40); // wider than a row
    EXPECT_EQ(at(screen.get(), 0, 0), before);
    additive_blit(pinned(src), pinned(screen), 0, 0, 3, 12);
    EXPECT_EQ(at(screen.get(), 0, 0), before + 0x010101u);
}

// A placement of an image rectangle, copied by copy_blit, against SDL's own blit of the same
// rectangle at the same place: the same bytes for rectangles and positions across every edge
// of both surfaces and of the target's clip rectangle, far ones included.
TEST(CopyBlit, PlacesAnImageRectangleAsSdlBlitsIt) {
    const Uint32 format = SDL_PIXELFORMAT_XRGB8888;
    Surface image = make(5, 4, format);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            at(image.get(), x, y) = uint32_t(0x00010203u * (8 * y + x + 1));
    SDL_SetSurfaceBlendMode(image.get(), SDL_BLENDMODE_NONE);
    const int64_t far = int64_t(1) << 40;
    const int64_t origins[] = {-far, -6, -2, 0, 1, 3, 6, far};
    const int64_t sizes[] = {0, 2, 5, 9};
    Surface got = make(7, 6, format), want = make(7, 6, format);
    const SDL_Rect clip{1, 1, 5, 4};
    SDL_SetClipRect(got.get(), &clip);
    SDL_SetClipRect(want.get(), &clip);
    for (int64_t sx : {-2, 0, 3})
        for (int64_t sy : {-1, 0, 2})
            for (int64_t sw : sizes)
                for (int64_t sh : sizes)
                    for (int64_t x : origins)
                        for (int64_t y : origins) {
                            fill(got.get(), 0x00777777u);
                            fill(want.get(), 0x00777777u);
                            const auto placed =
                                qv::px::placement(pinned(image), sx, sy, sw, sh, pinned(got), x, y);
                            if (placed) {
                                ASSERT_TRUE(qv::px::copy_blit(pinned(image), pinned(got), *placed));
                                ASSERT_TRUE(qv::px::sdl_blit(pinned(image), pinned(want), *placed));
                            }
                            if (x > -far && x < far && y > -far && y < far) {
                                // Within SDL's int range: its own clipping of the raw rectangle.
                                Surface direct = make(7, 6, format);
                                SDL_SetClipRect(direct.get(), &clip);
                                fill(direct.get(), 0x00777777u);
                                SDL_Rect s{int(sx), int(sy), int(sw), int(sh)};
                                SDL_Rect d{int(x), int(y), 0, 0};
                                SDL_UpperBlit(image.get(), &s, direct.get(), &d);
                                for (int py = 0; py < 6; ++py)
                                    for (int px = 0; px < 7; ++px)
                                        ASSERT_EQ(at(want.get(), px, py), at(direct.get(), px, py))
                                            << sx << "," << sy << " " << sw << "x" << sh << " at "
                                            << x << "," << y << " pixel " << px << "," << py;
                            }
                            for (int py = 0; py < 6; ++py)
                                for (int px = 0; px < 7; ++px)
                                    ASSERT_EQ(at(got.get(), px, py), at(want.get(), px, py))
                                        << sx << "," << sy << " " << sw << "x" << sh << " at " << x
                                        << "," << y << " pixel " << px << "," << py;
                        }
}

} // namespace
