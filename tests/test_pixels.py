"""Pixel operations: translucent fills, vertical gradient and four-corner rectangles, the
C-level tint and additive blits (through their testing hooks), and the SIMD level switch.

Expected pixels come from a small numpy reference of the colour formulas, or from pygame
where it computes the same thing (BLEND_RGB_SUB for the tint, BLEND_ADD for the additive
blit)."""
import numpy as np
import pygame
import pytest

import quorvel
import quorvel_testhooks as hooks
from conftest import AVAILABLE_SIMD_LEVELS, SIMD_LEVELS, SURFACE_NAME, run_python
from pixelkit import put_words, random_surface, words

F32 = np.float32


# -- reference formulas ----------------------------------------------------------------------

def scale256(p, w):
    p = np.asarray(p, dtype=np.int64)
    return ((((p & 0xFF00FF) * w) >> 8) & 0xFF00FF) + ((((p & 0xFF00) * w) >> 8) & 0xFF00)


def multalpha(p, a):
    return scale256(p, a & 0xFF)


def blend(c, bg, a):
    n = 256 - a
    c0 = ((c & 0xFF) * a + (bg & 0xFF) * n) >> 8
    c1 = ((((c & 0xFF00) * a) >> 8) + (((bg & 0xFF00) * n) >> 8)) & 0xFF00
    c2 = (((c & 0xFF0000) * a + (bg & 0xFF0000) * n) >> 8) & 0xFF0000
    return c0 + c1 + c2


def map_colour(surface, colour):
    """A colour value (red in the low byte) as a pixel value, by SDL_MapRGB through pygame."""
    return surface.map_rgb((colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF))


def row_weights(y1, y2, rows):
    """trunc(255 * pos) per row, pos accumulated in single precision from 1.0."""
    step, pos, out = F32(1.0 / (y2 - y1)), F32(1.0), []
    for _ in range(rows):
        out.append(int(F32(pos * F32(255.0))))
        pos = F32(pos - step)
    return out


# -- surfaces ----------------------------------------------------------------------------------

# -- fill_translucent ----------------------------------------------------------------------

def blend_rect_reference(before, x1, y1, x2, y2, colour, alpha):
    out = before.astype(np.int64)
    h, w = before.shape
    ys, xs = slice(max(y1, 0), max(min(y2, h), 0)), slice(max(x1, 0), max(min(x2, w), 0))
    out[ys, xs] = multalpha(out[ys, xs], 255 - (alpha & 0xFF)) + multalpha(colour, alpha)
    return out.astype(np.uint32)


@pytest.mark.parametrize("rect", [
    (0, 0, 10, 10), (37, 5, 103, 9), (-5, -3, 4, 2), (90, 40, 500, 500), (10, 10, 10, 20),
    (20, 10, 10, 20), (0, 0, 97, 61),
])
@pytest.mark.parametrize("alpha", [0, 77, 255, 256])
def test_fill_translucent_matches_reference(level, rect, alpha):
    surface = random_surface(97, 61, seed=sum(rect) + alpha)
    before = words(surface)
    quorvel.fill_translucent(surface, *rect, 0x3A7FC2, alpha)
    assert np.array_equal(words(surface), blend_rect_reference(before, *rect, 0x3A7FC2, alpha))


def test_fill_translucent_edge_values():
    surface = pygame.Surface((40, 30), pygame.SRCALPHA, 32)
    surface.fill((255, 255, 255, 255))
    quorvel.fill_translucent(surface, 0, 0, 10, 10, surface.map_rgb((255, 255, 255)) & 0xFFFFFF, 255)
    got = words(surface)
    assert (got[:10, :10] == 0x00FEFEFE).all()  # white over white at 255 gives 254; alpha cleared
    assert (got[10:, :] == 0xFFFFFFFF).all() and (got[:, 10:] == 0xFFFFFFFF).all()
    quorvel.fill_translucent(surface, 30, 20, 999, 999, 0, 0)  # alpha 0 still darkens by 1/256
    assert (words(surface)[20:, 30:] == 0x00FEFEFE).all()


def test_fill_translucent_rejects_bad_surfaces():
    with pytest.raises(TypeError, match=f"must be {SURFACE_NAME}, not int"):
        quorvel.fill_translucent(3, 0, 0, 1, 1, 0, 0)
    with pytest.raises(ValueError, match="4-byte pixels"):
        quorvel.fill_translucent(pygame.Surface((4, 4), 0, 16), 0, 0, 1, 1, 0, 0)
    with pytest.raises(TypeError):
        quorvel.fill_translucent(pygame.Surface((4, 4)), 0, 0, 1, 1, 0)


@pytest.mark.parametrize("masks", [(0xFF000000, 0xFF0000, 0xFF00, 0xFF), (0xFF00, 0xFF0000, 0xFF000000, 0)])
def test_surfaces_with_a_colour_channel_in_the_top_byte_are_refused(masks):
    """The formulas scale the three low bytes and clear the top one: such a surface would lose
    a colour channel and have its alpha blended as a colour."""
    surface = pygame.Surface((4, 4), 0, 32, masks)
    surface.fill((200, 100, 50))
    before = words(surface)
    with pytest.raises(ValueError, match="colour channels in its three low bytes"):
        quorvel.fill_translucent(surface, 0, 0, 4, 4, 0, 0)
    with pytest.raises(ValueError, match="colour channels in its three low bytes"):
        quorvel.fast_draw_gradients_vc(surface, 0, 0, 4, 4, 0, 0, 0.5, 0, 0.5)
    assert np.array_equal(words(surface), before)


# -- vertical gradients ----------------------------------------------------------------------

def fold256(alphas):
    """Weights of the scale-256 members, bottom layer first, and the background weight."""
    alphas = [F32(min(max(a, 0.0), 1.0)) for a in alphas]
    weights = [0] * len(alphas)
    b = F32(F32(1.0) - alphas[-1])
    weights[-1] = int(F32(F32(256.0) * alphas[-1]))
    for i in range(len(alphas) - 2, -1, -1):
        w = F32(b * alphas[i])
        weights[i] = int(F32(F32(256.0) * w))
        b = F32(b - w)
    return weights, max(int(F32(F32(256.0) * b)), 0)


def fold_vcv(a1, a2, a3):
    a1, a2, a3 = (float(F32(a)) for a in (a1, a2, a3))
    w2 = a2 * (1.0 - a3)
    s = float(F32(a3 + w2))
    w1 = a1 * (1.0 - s)
    bg = 255 - int(F32(F32(s + w1) * F32(255.0)))
    return [int(255.0 * w1), int(255.0 * w2), int(F32(F32(255.0) * F32(a3)))], bg


def gradient_reference(surface, before, rect, layers, weights, bg):
    """layers: ('v', top, bottom) or ('c', pixel), bottom first."""
    x1, y1, x2, y2 = rect
    out = before.astype(np.int64)
    h, w = before.shape
    if y2 <= y1:
        return before
    for row, g in enumerate(row_weights(y1, y2, y2 - y1)):
        y = y1 + row
        if not 0 <= y < h or max(x1, 0) >= min(x2, w):
            continue
        source = 0
        for layer, weight in zip(layers, weights):
            colour = layer[1] if layer[0] == "c" else map_colour(surface, blend(layer[1], layer[2], g))
            source += int(scale256(colour, weight))
        xs = slice(max(x1, 0), min(x2, w))
        out[y, xs] = (scale256(out[y, xs], bg) + source) & 0xFFFFFFFF
    return out.astype(np.uint32)


GRADIENT_CASES = {
    "vc": (quorvel.fast_draw_gradients_vc, ["v", "c"]),
    "vv": (quorvel.fast_draw_gradients_vv, ["v", "v"]),
    "vcv": (quorvel.fast_draw_gradients_vcv, ["v", "c", "v"]),
    "vcvvc": (quorvel.fast_draw_gradients_vcvvc, ["v", "c", "v", "v", "c"]),
}
COLOURS = [0xFF8040, 0x1020F0, 0x00FF00FF, 0x00E0C0A0, 0x7F7F7F, 0x0000FF, 0xFFFFFF, 0x123456]


def call_gradient(kind, surface, rect, alphas):
    fn, kinds = GRADIENT_CASES[kind]
    args, layers, colours = [], [], iter(COLOURS)
    for k, alpha in zip(kinds, alphas):
        if k == "v":
            top, bottom = next(colours), next(colours)
            args += [top, bottom, alpha]
            layers.append(("v", top, bottom))
        else:
            pixel = next(colours)
            args += [pixel, alpha]
            layers.append(("c", pixel))
    fn(surface, *rect, *args)
    weights, bg = fold_vcv(*alphas) if kind == "vcv" else fold256(alphas)
    return layers, weights, bg


@pytest.mark.parametrize("kind, alphas", [
    ("vc", (0.3, 0.6)), ("vc", (0.0, 0.0)), ("vc", (1.0, 0.5)), ("vv", (0.25, 0.75)),
    ("vv", (1.0, 0.0)), ("vcv", (0.2, 0.4, 0.6)), ("vcv", (0.0, 0.0, 0.0)),
    ("vcv", (0.5, 0.5, 1.0)), ("vcvvc", (0.1, 0.2, 0.3, 0.4, 0.5)),
    ("vcvvc", (1.0, 1.0, 1.0, 1.0, 0.0)), ("vc", (1.5, -0.5)),
])
@pytest.mark.parametrize("rect", [(3, 2, 50, 29), (-7, -11, 30, 20), (40, 25, 200, 300), (0, -400, 51, 300)])
def test_gradients_match_reference(level, kind, alphas, rect):
    surface = random_surface(51, 33, seed=len(kind) + rect[0])
    before = words(surface)
    layers, weights, bg = call_gradient(kind, surface, rect, alphas)
    assert np.array_equal(words(surface), gradient_reference(surface, before, rect, layers, weights, bg))


def test_gradient_v_white_to_black_weights():
    surface = pygame.Surface((3, 4), 0, 32)
    assert row_weights(0, 4, 4) == [255, 191, 127, 63]
    quorvel.fast_draw_gradient_v(surface, 0, 0, 99, 4, 0xFFFFFF, 0x000000, 255)
    got = words(surface)
    for y, g in enumerate([255, 191, 127, 63]):
        channel = (255 * g >> 8) * 255 >> 8  # blend of white over black, then multalpha 255
        assert (got[y] == channel * 0x010101).all(), y  # last column drawn, bottom never black


def test_gradient_v_matches_reference(level):
    surface = random_surface(45, 20, seed=5)
    before = words(surface)
    quorvel.fast_draw_gradient_v(surface, 2, -3, 40, 17, 0x10E0F0, 0xF00810, 300)
    expected = gradient_reference(surface, before, (2, -3, 40, 17), [("v", 0x10E0F0, 0xF00810)],
                                  [300 & 0xFF], (255 - 300) & 0xFF)
    assert np.array_equal(words(surface), expected)


def test_gradient_special_opacities_keep_exact_colours():
    surface = random_surface(20, 10, seed=9)
    before = words(surface)
    quorvel.fast_draw_gradients_vc(surface, 0, 0, 20, 10, 0xFFFFFF, 0, 0.0, 0x123456, 0.0)
    assert np.array_equal(words(surface), before & 0xFFFFFF)  # channels kept, top byte 0
    quorvel.fast_draw_gradients_vc(surface, 0, 0, 20, 10, 0xFFFFFF, 0, 0.3, 0xAB123456, 1.0)
    assert (words(surface) == 0x123456).all()  # the constant as a pixel value, unmapped
    quorvel.fast_draw_gradients_vcv(surface, 0, 0, 20, 10, 0, 0, 0.0, 0, 0.0, 0, 0, 0.0)
    assert (words(surface) == multalpha(0x123456, 255)).all()  # darkened by 1/256


def test_gradient_progression_starts_at_y1_above_the_surface():
    tall = pygame.Surface((8, 12), 0, 32)
    short = pygame.Surface((8, 8), 0, 32)
    quorvel.fast_draw_gradients_vv(tall, 0, 0, 8, 12, 0xFFFFFF, 0x0000FF, 0.7, 0x00FF00, 0, 0.2)
    quorvel.fast_draw_gradients_vv(short, 0, -4, 8, 8, 0xFFFFFF, 0x0000FF, 0.7, 0x00FF00, 0, 0.2)
    assert np.array_equal(words(short), words(tall)[4:])


@pytest.mark.parametrize("rect", [(0, 5, 10, 5), (0, 40, 10, 50), (8, 0, 2, 10), (0, 9, 10, 2)])
def test_gradients_empty_rectangles_draw_nothing(rect):
    surface = random_surface(16, 16, seed=1)
    before = words(surface)
    quorvel.fast_draw_gradient_v(surface, *rect, 0xFFFFFF, 0, 200)
    quorvel.fast_draw_gradients_vcvvc(surface, *rect, 1, 2, 0.5, 3, 0.5, 4, 5, 0.5, 6, 7, 0.5, 8, 0.5)
    assert np.array_equal(words(surface), before)


def test_gradients_reject_bad_surfaces():
    with pytest.raises(TypeError, match=f"fast_draw_gradients_vcv.*must be {SURFACE_NAME}, not str"):
        quorvel.fast_draw_gradients_vcv("s", 0, 0, 1, 1, 0, 0, 0.0, 0, 0.0, 0, 0, 0.0)
    with pytest.raises(ValueError):
        quorvel.fast_draw_gradient_v(pygame.Surface((2, 2), 0, 8), 0, 0, 1, 1, 0, 0, 0)


# -- four-corner rectangles ------------------------------------------------------------------

def display_words():
    return words(pygame.display.get_surface())


@pytest.mark.parametrize("outline", [0, 1])
def test_rectangle_color_single_colour_cases(screen, level, outline):
    screen.fill((10, 200, 30))
    c = 0x445566
    quorvel.fast_draw_rectangle_color(50, 40, 10, 20, c, c, c, c, 1.0, outline)  # corners swapped
    opaque = display_words()
    assert (opaque[20:40, 10:50] == c).all()
    quorvel.fast_draw_rectangle_color(100, 100, 150, 130, c, c, c, c, 0.5, outline)
    assert np.array_equal(display_words(), blend_rect_reference(opaque, 100, 100, 150, 130, c, 127))


@pytest.mark.parametrize("alpha, outline", [(1.0, 0), (0.5, 0)])
def test_rectangle_color_vertical_gradient(screen, level, alpha, outline):
    screen.fill((90, 60, 30))
    before = display_words()
    top, bottom = 0x2040FF, 0xFF8000
    quorvel.fast_draw_rectangle_color(600, 470, 620, -6, top, top, bottom, bottom, alpha, outline)
    rows = row_weights(-6, 470, 476)
    expected = before.astype(np.int64)
    a = int(F32(F32(alpha) * F32(255.0)))
    for y in range(0, 470):
        colour = map_colour(screen, blend(top, bottom, rows[y + 6]))
        if a == 255:
            expected[y, 600:620] = colour
        else:
            expected[y, 600:620] = multalpha(expected[y, 600:620], 255 - a) + multalpha(colour, a)
    assert np.array_equal(display_words(), expected.astype(np.uint32))


def test_rectangle_color_gradient_outline(screen):
    top, bottom = 0x0000FF, 0xFF0000
    quorvel.fast_draw_rectangle_color(10, 10, 20, 15, top, top, bottom, bottom, 1.0, 1)
    got = display_words()
    sides = [map_colour(screen, blend(top, bottom, g)) for g in row_weights(10, 15, 4)]
    assert (got[10, 10:20] == map_colour(screen, top)).all()
    assert (got[14, 11:19] == map_colour(screen, bottom)).all()
    assert list(got[11:15, 10]) == sides and list(got[11:15, 19]) == sides
    assert (got[11:14, 11:19] == 0).all()  # a frame: the inside is untouched


def test_rectangle_color_horizontal_gradient_over_visible_width(screen):
    left, right = 0xFFFFFF, 0x000000
    quorvel.fast_draw_rectangle_color(630, 0, 700, 3, left, right, right, left, 1.0, 0)
    got = display_words()
    step, pos, expected = F32(1.0 / 10), F32(1.0), []
    for _ in range(10):
        expected.append(map_colour(screen, blend(left, right, int(F32(pos * F32(255.0))))))
        pos = F32(pos - step)
    for y in range(3):
        assert list(got[y, 630:640]) == expected
    assert (got[3] == 0).all()


DISPLAY_FORMATS = {
    "xrgb": (0, (0xFF0000, 0xFF00, 0xFF, 0)),
    "argb": (pygame.SRCALPHA, (0xFF0000, 0xFF00, 0xFF, 0xFF000000)),
    "xbgr": (0, (0xFF, 0xFF00, 0xFF0000, 0)),
}


@pytest.fixture(params=list(DISPLAY_FORMATS))
def small_display(request, screen):
    """A 64 x 48 display of random pixels in one of three channel orders."""
    flags, masks = DISPLAY_FORMATS[request.param]
    surface = pygame.Surface((64, 48), flags, 32, masks)
    quorvel.set_SDL_screen(surface)
    return surface


def mapped(surface, colours):
    """map_colour over an array of colour values."""
    unique, inverse = np.unique(colours, return_inverse=True)
    return np.array([map_colour(surface, int(c)) for c in unique], dtype=np.int64)[inverse].reshape(colours.shape)


def rectangle_color_reference(surface, before, rect, corners, alpha, outline):
    """What fast_draw_rectangle_color should leave on `before`. Gradients: each pixel blends
    the corners bilinearly, left = blend(tl, bl, wy), right = blend(tr, br, wy), colour =
    blend(left, right, wx), with wy stepping over the full height from y1 and wx over the
    visible width from x1. Outlines: the frame written top row, bottom row, then the side
    columns (from row y1 + 1), later writes winning, sides outside the display left out."""
    x1, x2 = sorted(rect[0::2])
    y1, y2 = sorted(rect[1::2])
    tl, tr, br, bl = corners
    h, w = before.shape
    a = int(F32(F32(alpha) * F32(255.0)))
    top, bottom, left, right = max(y1, 0), min(y2, h), max(x1, 0), min(x2, w)
    if top >= bottom or left >= right:
        return before
    if tl == tr == br == bl:
        if a < 255:
            return blend_rect_reference(before, x1, y1, x2, y2, tl, a)
        out = before.copy()
        out[top:bottom, left:right] = tl
        return out
    wy = np.array(row_weights(y1, y2, bottom - y1), dtype=np.int64)[top - y1:, None]
    wx = np.array(row_weights(x1, right, right - x1), dtype=np.int64)[None, left - x1:]
    colours = np.full((h, w), -1, dtype=np.int64)
    if not outline:
        colours[top:bottom, left:right] = blend(blend(tl, bl, wy), blend(tr, br, wy), wx)
    else:
        if y1 >= 0:
            colours[y1, left:right] = blend(tl, tr, wx[0])
        if y2 <= h:
            colours[y2 - 1, left:right] = blend(bl, br, wx[0])
        first = max(y1 + 1, top)
        if first < bottom:
            side = np.array(row_weights(y1, y2, bottom - y1 - 1), dtype=np.int64)[first - y1 - 1:]
            if x1 >= 0:
                colours[first:bottom, x1] = blend(tl, bl, side)
            if x2 <= w:
                colours[first:bottom, x2 - 1] = blend(tr, br, side)
    drawn = colours >= 0
    pixels = mapped(surface, colours[drawn])
    out = before.astype(np.int64)
    if a == 255:
        out[drawn] = pixels
    else:
        out[drawn] = multalpha(out[drawn], (255 - a) & 0xFF) + multalpha(pixels, a & 0xFF)
    return out.astype(np.uint32)


CORNERS = {  # tl, tr, br, bl
    "vertical": (0x2040FF, 0x2040FF, 0xFF8000, 0xFF8000),
    "horizontal": (0x0000FF, 0x30FF00, 0x30FF00, 0x0000FF),
    "four": (0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF),
    "one differs": (0x102030, 0x102030, 0x102030, 0xF0E0D0),
    "top bytes": (0xAB0000FF, 0x1200FF00, 0x00FF0000, 0x7FFFFFFF),
}
RECTS = [
    (5, 4, 40, 30),  # inside
    (-7, -5, 80, 60),  # beyond all four edges
    (50, 40, 10, 44),  # corners swapped, past the bottom
    (3, 9, 4, 30),  # one column
    (2, 7, 60, 8),  # one row
    (62, 46, 70, 50),  # a 2 x 2 corner past the right and bottom
    (-20, 10, 1, 12),  # one visible column past the left
    (0, -300, 64, 200),  # whole rows, several rows to each colour step
    (20, -6, 30, 20),  # past the top only
    (-5, 20, 8, 30),  # past the left only
]


@pytest.mark.parametrize("corners", list(CORNERS))
@pytest.mark.parametrize("alpha", [1.0, 0.5, 1.5])
@pytest.mark.parametrize("outline", [0, 1])
def test_rectangle_color_matches_reference(level, small_display, capfd, corners, alpha, outline):
    for i, rect in enumerate(RECTS):
        put_words(small_display, np.random.default_rng(i).integers(0, 2**32, (48, 64), dtype=np.uint32))
        before = words(small_display)
        quorvel.fast_draw_rectangle_color(*rect, *CORNERS[corners], alpha, outline)
        expected = rectangle_color_reference(small_display, before, rect, CORNERS[corners], alpha, outline)
        assert np.array_equal(words(small_display), expected), rect
    assert capfd.readouterr().out == ""


@pytest.mark.parametrize("corners", [CORNERS["vertical"], (0x2040FF,) * 4], ids=["vertical", "solid"])
def test_rectangle_color_fills_past_the_caches(level, screen, corners):
    """A display of over 4 MiB, whose opaque fills bypass the caches, a row not 32-byte
    aligned (odd width), rectangles cut at each side."""
    display = pygame.Surface((1101, 1000), 0, 32)
    quorvel.set_SDL_screen(display)
    for rect in [(-3, -2, 1200, 1100), (1, 3, 1100, 999)]:
        put_words(display, np.random.default_rng(1).integers(0, 2**32, (1000, 1101), dtype=np.uint32))
        before = words(display)
        quorvel.fast_draw_rectangle_color(*rect, *corners, 1.0, 0)
        assert np.array_equal(words(display), rectangle_color_reference(display, before, rect, corners, 1.0, 0))


def test_rectangle_color_outline_sides_off_the_display(small_display):
    """The right side (column 99) and the bottom row (99) lie beyond a 64 x 48 display."""
    put_words(small_display, np.zeros((48, 64), dtype=np.uint32))
    top, bottom = 0x0000FF, 0xFF0000
    quorvel.fast_draw_rectangle_color(10, 10, 100, 100, top, top, bottom, bottom, 1.0, 1)
    lit = words(small_display) != 0
    assert lit[10, 10:].all() and lit[11:, 10].all()
    lit[10, 10:] = False
    lit[11:, 10] = False
    assert not lit.any()


def test_rectangle_color_translucent_outline_blends_each_pixel_once(small_display):
    put_words(small_display, np.full((48, 64), 0xFFFFFF, dtype=np.uint32))
    quorvel.fast_draw_rectangle_color(0, 0, 4, 3, 0, 0, 0x010101, 0x010101, 0.5, 1)
    got = words(small_display) & 0xFFFFFF
    frame = np.ones((3, 4), dtype=bool)
    frame[1, 1:3] = False
    assert (got[:3, :4][frame] == multalpha(0xFFFFFF, 128)).all()  # 127/256 of white, once
    assert (got[:3, :4][~frame] == 0xFFFFFF).all()


def test_rectangle_color_needs_a_display():
    result = run_python(
        "import pygame, zel6, zelapi, quorvel\n"
        "try:\n"
        "    quorvel.fast_draw_rectangle_color(0, 0, 1, 1, 0, 0, 0, 0, 1.0, 0)\n"
        "except RuntimeError as e:\n"
        "    print('RuntimeError', e)\n")
    assert result.stdout.startswith("RuntimeError"), result.stderr


# -- C-level blits through their hooks -------------------------------------------------------

@pytest.mark.parametrize("tint", [0xFFFFFF, 0x000000, 0x0000FF, 0x808080, 0x3C9A11])
def test_tint_matches_pygame_rgb_sub(level, tint):
    surface = random_surface(37, 9, seed=tint & 0xFF, flags=pygame.SRCALPHA)
    oracle = surface.copy()
    r, g, b = tint & 0xFF, (tint >> 8) & 0xFF, (tint >> 16) & 0xFF
    oracle.fill((255 - r, 255 - g, 255 - b, 0), special_flags=pygame.BLEND_RGB_SUB)
    hooks.tint_surface(surface, tint)
    assert np.array_equal(words(surface), words(oracle))


def test_tint_of_three_pixels_is_alike():
    surface = pygame.Surface((3, 1), pygame.SRCALPHA, 32)
    assert surface.get_pitch() == 12  # one 8-byte group and a 4-byte rest
    surface.fill((200, 100, 50, 99))
    hooks.tint_surface(surface, 0x808080)
    assert [tuple(surface.get_at((x, 0))) for x in range(3)] == [(73, 0, 0, 99)] * 3


@pytest.mark.parametrize("pos", [(5, 7), (-9, -4), (630, 470), (-3, 475), (600, -30), (641, 0), (0, -40)])
def test_additive_blit_matches_pygame_blend_add(screen, level, pos):
    put_words(screen, np.random.default_rng(3).integers(0, 2**24, (480, 640), dtype=np.uint32))
    source = random_surface(33, 35, seed=4).convert()
    put_words(source, words(source) & 0xFFFFFF)
    oracle = screen.copy()
    oracle.blit(source, pos, special_flags=pygame.BLEND_ADD)
    assert hooks.flagged_blit(source, screen, *pos, 1) == (*pos, 33, 35)
    assert np.array_equal(display_words(), words(oracle))
    hooks.flagged_blit(source, screen, *pos, 128)
    oracle.blit(source, pos, special_flags=pygame.BLEND_ADD)
    assert np.array_equal(display_words(), words(oracle))


@pytest.mark.parametrize("pos", [(0, 0), (0, 9), (-1, 0), (0, -479)])
def test_display_sized_additive_blit_matches_pygame(screen, level, pos):
    """Rows as wide as the display: at x = 0 they follow one another in both buffers and are
    added as one long run of bytes."""
    put_words(screen, np.random.default_rng(5).integers(0, 2**24, (480, 640), dtype=np.uint32))
    source = random_surface(640, 480, seed=6).convert()
    put_words(source, words(source) & 0xFFFFFF)
    oracle = screen.copy()
    oracle.blit(source, pos, special_flags=pygame.BLEND_ADD)
    hooks.flagged_blit(source, screen, *pos, 1)
    assert np.array_equal(display_words(), words(oracle))


def test_flagged_blit_ordinary_modes(screen, capsys):
    source = random_surface(20, 10, seed=8)
    oracle = screen.copy()
    oracle.blit(source, (-5, 3))
    assert hooks.flagged_blit(source, screen, -5, 3, 0) == (0, 3, 15, 10)  # SDL clips dst
    assert np.array_equal(display_words(), words(oracle))
    assert capsys.readouterr().out == ""
    hooks.flagged_blit(source, screen, 100, 100, 2)
    oracle.blit(source, (100, 100))
    assert np.array_equal(display_words(), words(oracle))
    hooks.flagged_blit(source, screen, 640, 0, 2)  # off the display: nothing, not even the message
    assert capsys.readouterr().out == "Error: Unexpected additive blend mode 2\n"


def test_unexpected_mode_is_reported_after_the_blit(screen, monkeypatch):
    """The line runs Python code (sys.stdout), which may replace the display: it comes once
    the surfaces are no longer used, so a writer already sees the pixels drawn."""
    source = random_surface(20, 10, seed=9)
    oracle = screen.copy()
    oracle.blit(source, (100, 100))
    seen = []

    class Writer:
        def write(self, text):
            seen.append((text, np.array_equal(display_words(), words(oracle))))

        def flush(self):
            pass

    monkeypatch.setattr("sys.stdout", Writer())
    hooks.flagged_blit(source, screen, 100, 100, 3)
    assert seen == [("Error: Unexpected additive blend mode 3\n", True)]


def test_satusub_and_translucentify_hooks():
    surface = pygame.Surface((3, 2), pygame.SRCALPHA, 32)
    put_words(surface, np.full((2, 3), 0x30FF4080, dtype=np.uint32))
    hooks.satusub(surface, 0x40404040)
    assert (words(surface) == 0x00BF0040).all()
    put_words(surface, np.full((2, 3), 0xFF336699, dtype=np.uint32))
    hooks.translucentify(surface, 128)
    alpha_shift = surface.get_shifts()[3]
    assert alpha_shift == 24 and (words(surface) == 0x7F336699).all()


# -- SIMD level switch -----------------------------------------------------------------------

def test_simd_level_switch(level):
    assert quorvel._simd_level() == level
    names = ", ".join(f"'{name}'" for name in SIMD_LEVELS)
    # A level of another architecture is none here.
    for name in ["mmx", *{"sse2", "avx2", "neon"} - set(SIMD_LEVELS)]:
        with pytest.raises(ValueError, match=f"must be one of {names}, not '{name}'"):
            hooks.set_simd_level(name)
    assert quorvel._simd_level() == level


def test_simd_levels_are_the_architectures():
    import platform
    expected = {"x86_64": ["scalar", "sse2", "avx2"], "aarch64": ["scalar", "neon"]}
    assert SIMD_LEVELS == expected.get(platform.machine(), ["scalar"])


@pytest.mark.skipif(len(SIMD_LEVELS) < 2, reason="the scalar level is the only one here")
def test_simd_environment_only_lowers_the_level():
    above = SIMD_LEVELS[1]
    code = ("import zel6, zelapi, quorvel, quorvel_testhooks\nprint(quorvel._simd_level())\n"
            f"try:\n    quorvel_testhooks.set_simd_level({above!r})\nexcept ValueError as e:\n    print(e)\n")
    result = run_python(code, QUORVEL_SIMD="scalar")
    assert result.stdout.splitlines() == [
        "scalar", f"SIMD level '{above}' is not available here (highest: 'scalar')"], result.stderr
    result = run_python("import zel6, zelapi, quorvel\nprint(quorvel._simd_level())\n",
                        QUORVEL_SIMD="avx512")
    assert result.stdout.strip() == AVAILABLE_SIMD_LEVELS[-1]


@pytest.mark.parametrize("draw", [
    lambda s: quorvel.fill_translucent(s, 0, 0, 8, 8, 0xFFFFFF, 128),
    lambda s: quorvel.fast_draw_gradient_v(s, 0, 0, 8, 8, 0xFFFFFF, 0xFFFFFF, 128),
    lambda s: hooks.tint_surface(s, 0x808080),
])
def test_rle_surfaces_are_locked_while_drawn(draw):
    surface = pygame.Surface((8, 8), 0, 32)
    surface.fill((200, 200, 200))
    surface.set_colorkey((1, 2, 3), pygame.RLEACCEL)
    pygame.Surface((8, 8)).blit(surface, (0, 0))  # the first blit RLE-encodes it
    plain = pygame.Surface((8, 8), 0, 32)
    plain.fill((200, 200, 200))
    draw(surface)
    draw(plain)
    assert np.array_equal(words(surface) & 0xFFFFFF, words(plain) & 0xFFFFFF)
