"""Surface flips, scale and rotoscale."""
import math
import os
import random

import numpy as np
import pygame
import pytest
from gfx_reference import rotozoom, smooth_zoom

import quorvel
from pixelkit import argb
from pixelkit import random_rgba_surface as random_surface
from conftest import SANITIZED, SURFACE_NAME

FLIPS = {"flip_v": (False, True), "flip_h": (True, False), "flip_vh": (True, True)}


def grid(rows):
    """A 32-bit surface whose pixel (x, y) is rows[y][x], a pixel value."""
    surface = pygame.Surface((len(rows[0]), len(rows)), pygame.SRCALPHA, 32)
    for y, row in enumerate(rows):
        for x, value in enumerate(row):
            surface.set_at((x, y), surface.unmap_rgb(value))
    return surface


def pixels(surface):
    w, h = surface.get_size()
    return [[surface.map_rgb(surface.get_at((x, y))) & 0xFFFFFFFF for x in range(w)] for y in range(h)]


A, B, C, D, E, F = (0xFF000000 | n * 0x111111 for n in range(1, 7))


@pytest.mark.parametrize("name, expected", [
    ("flip_v", [[D, E, F], [A, B, C]]),
    ("flip_h", [[C, B, A], [F, E, D]]),
    ("flip_vh", [[F, E, D], [C, B, A]]),
])
def test_flips_of_three_by_two(name, expected):
    source = grid([[A, B, C], [D, E, F]])
    before = argb(source)
    result = getattr(quorvel, name)(source)
    assert pixels(result) == expected
    assert result is not source and argb(source) == before
    assert result.get_masks() == source.get_masks()


@pytest.mark.parametrize("name", FLIPS)
@pytest.mark.parametrize("size", [(1, 1), (7, 3), (64, 17), (3, 0), (0, 5)])
def test_flips_match_pygame(name, size, level):
    rng = random.Random(f"{name}{size}")
    source = random_surface(rng, *size)
    result = getattr(quorvel, name)(source)
    assert result.get_size() == size
    assert argb(result) == argb(pygame.transform.flip(source, *FLIPS[name]))


@pytest.mark.parametrize("name", FLIPS)
def test_flips_of_a_subsurface_with_a_wider_pitch(name, level):
    parent = random_surface(random.Random(name), 40, 20, 0)
    source = parent.subsurface((5, 3, 17, 11))
    assert source.get_pitch() != 17 * 4
    result = getattr(quorvel, name)(source)
    assert argb(result) == argb(pygame.transform.flip(source, *FLIPS[name]))


@pytest.mark.parametrize("depth", [8, 16, 24])
def test_flip_v_of_a_right_edge_subsurface_reads_only_its_own_pixels(depth):
    parent = pygame.Surface((8, 5), 0, depth)
    parent.fill((255, 255, 255))
    source = parent.subsurface((1, 0, 7, 5))  # rows of 7 pixels, padded in the result
    for y in range(5):
        source.fill((40 * y, 0, 200), (0, y, 7, 1))
    result = quorvel.flip_v(source)
    assert pygame.image.tostring(result, "RGB") == pygame.image.tostring(
        pygame.transform.flip(source, False, True), "RGB")
    used = 7 * result.get_bytesize()
    raw = result.get_buffer().raw
    padding = [raw[y * result.get_pitch() + used:(y + 1) * result.get_pitch()] for y in range(5)]
    assert result.get_pitch() > used and padding == [bytes(result.get_pitch() - used)] * 5


@pytest.mark.parametrize("name", FLIPS)
def test_flips_own_their_pixels(name):
    """The result's pixel buffer is the surface's own and is freed with it."""
    def resident():
        with open("/proc/self/statm") as statm:
            return int(statm.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")

    source = pygame.Surface((1024, 1024), pygame.SRCALPHA, 32)
    result = getattr(quorvel, name)(source)
    assert not result.get_flags() & pygame.PREALLOC
    del result
    before = resident()
    for _ in range(40):  # 160 MB if the buffers were kept
        getattr(quorvel, name)(source)
    assert SANITIZED or resident() - before < 40 << 20


def test_eight_bit_flip_v_copies_rows_and_keeps_the_palette(capfd):
    source = pygame.Surface((5, 3), 0, 8)
    source.set_palette([(i, 255 - i, i // 2) for i in range(256)])
    for y in range(3):
        for x in range(5):
            source.set_at((x, y), source.get_palette_at(x * 3 + y * 40))
    result = quorvel.flip_v(source)
    assert result.get_bitsize() == 8
    assert pygame.image.tostring(result, "P") == pygame.image.tostring(
        pygame.transform.flip(source, False, True), "P")
    assert result.get_palette() == source.get_palette()
    assert capfd.readouterr().err == ""
    source.set_palette_at(0, (1, 2, 3))
    assert result.get_palette_at(0) == (0, 255, 0)  # its own colours, not a shared palette


@pytest.mark.parametrize("name, message", [
    ("flip_h", "Cannot horizontally flip non-32-bit surfaces.\n"),
    ("flip_vh", "Error: non-32bit surfaces not yet flippable.\n"),
])
@pytest.mark.parametrize("depth", [8, 16, 24])
def test_horizontal_flips_refuse_other_pixel_sizes(capsys, name, message, depth):
    source = pygame.Surface((4, 2), 0, depth)
    source.fill((200, 100, 50))
    before = pygame.image.tostring(source, "RGB")
    with pytest.raises(ValueError, match=r"must have 4-byte pixels, not \d-byte"):
        getattr(quorvel, name)(source)
    assert capsys.readouterr().err == message
    assert pygame.image.tostring(source, "RGB") == before


@pytest.mark.parametrize("name", FLIPS)
def test_flips_set_no_colour_key(name):
    source = pygame.Surface((4, 4), 0, 32)
    source.set_colorkey((255, 0, 255))
    assert getattr(quorvel, name)(source).get_colorkey() is None


@pytest.mark.parametrize("call", [
    lambda bad: quorvel.flip_v(bad),
    lambda bad: quorvel.flip_h(bad),
    lambda bad: quorvel.flip_vh(bad),
    lambda bad: quorvel.scale(bad, 1.0, 1.0),
    lambda bad: quorvel.rotoscale(bad, 1.0, 1.0, 0.0),
])
@pytest.mark.parametrize("bad", [None, 3, pygame.Rect(0, 0, 2, 2)])
def test_non_surfaces_are_refused(call, bad):
    with pytest.raises(TypeError, match=f"must be {SURFACE_NAME}, not"):
        call(bad)


@pytest.mark.parametrize("args", [(), (1,), ("x", 1.0)])
def test_argument_errors(args):
    with pytest.raises(TypeError):
        quorvel.scale(*args)
    with pytest.raises(TypeError):
        quorvel.rotoscale(*args)


@pytest.mark.parametrize("size", [(40, 20), (33, 7), (1, 1)])
@pytest.mark.parametrize("angle, zoom", [(0, 1.0), (45, 2.0), (90, 0.5), (-30, 1.5), (200, 3.0)])
def test_rotoscale_size_matches_pygame_rotozoom(size, angle, zoom):
    source = pygame.Surface(size, pygame.SRCALPHA, 32)
    assert quorvel.rotoscale(source, zoom, zoom, angle + 0.9).get_size() == \
        pygame.transform.rotozoom(source, angle, zoom).get_size()


# Whole degrees as they are, never taken modulo 360: 360 and 720 turn (into a larger image
# than 0 gives), and SDL_gfx's sines of 450 and 90 differ, and so do the sizes.
@pytest.mark.parametrize("size", [(40, 20), (16, 16), (10, 6)])
@pytest.mark.parametrize("angle", [360.2, 450.7, 540.3, 720.9, -360.7, 4080.2])
def test_rotoscale_turns_by_the_whole_angle(size, angle):
    source = random_surface(random.Random(6), *size)
    turned = quorvel.rotoscale(source, 1.0, 1.0, angle)
    assert turned.get_size() == pygame.transform.rotozoom(source, int(angle), 1.0).get_size()
    assert np.array_equal(np.array(pixels(turned)), rotozoom(pixels(source), int(angle)))
    apart = quorvel.rotoscale(source, 2.0, 1.0, angle)
    assert np.array_equal(np.array(pixels(apart)), rotozoom(pixels(source), int(angle), 2.0, 1.0))


# The ends of the int range, as single-precision angles: -2**31 and the largest float below 2**31.
@pytest.mark.parametrize("angle", [-2.0 ** 31, 2.0 ** 31 - 128])
def test_rotoscale_takes_every_angle_that_fits_an_int(angle):
    source = random_surface(random.Random(7), 6, 4)
    turned = quorvel.rotoscale(source, 1.0, 1.0, angle)
    assert np.array_equal(np.array(pixels(turned)), rotozoom(pixels(source), int(angle)))


@pytest.mark.parametrize("angle, shown", [(2.0 ** 31, "2.14748e\\+09"), (-3e9, "-3e\\+09")])
def test_rotoscale_angle_beyond_the_int_range_is_refused(angle, shown):
    with pytest.raises(OverflowError,
                       match=f"^rotoscale\\(\\) argument 'angle' must lie within the int range, not {shown}$"):
        quorvel.rotoscale(pygame.Surface((6, 4), 0, 32), 1.0, 1.0, angle)


def test_rotoscale_does_not_smooth():
    source = random_surface(random.Random(3), 9, 5)
    doubled = quorvel.rotoscale(source, 2.0, 2.0, 0.0)
    assert argb(doubled) == argb(pygame.transform.scale(source, (18, 10)))


def test_rotoscale_uses_whole_degrees():
    source = random_surface(random.Random(4), 12, 8)
    assert argb(quorvel.rotoscale(source, 1.0, 1.0, -0.5)) == argb(quorvel.rotoscale(source, 1.0, 1.0, 0.0))
    assert argb(quorvel.rotoscale(source, 2.0, 1.0, 45.9)) == argb(quorvel.rotoscale(source, 2.0, 1.0, 45.0))
    assert argb(quorvel.rotoscale(source, 1.0, 1.0, 30.0)) != argb(quorvel.rotoscale(source, 1.0, 1.0, 31.0))


def test_rotoscale_with_separate_factors():
    source = random_surface(random.Random(5), 10, 6)
    assert quorvel.rotoscale(source, 2.0, 1.0, 0.0).get_size() == (20, 6)
    assert quorvel.rotoscale(source, 2.0, 1.0, 45.0).get_size() != quorvel.rotoscale(source, 2.0, 2.0, 45.0).get_size()


@pytest.mark.parametrize("size, factors, expected", [
    ((40, 20), (2.0, 0.5), (80, 10)),
    ((10, 10), (1.0, 3.0), (10, 30)),
    ((16, 8), (0.25, 0.25), (4, 2)),
])
def test_scale_sizes(size, factors, expected):
    assert quorvel.scale(pygame.Surface(size, 0, 32), *factors).get_size() == expected


def checkerboard(n):
    surface = pygame.Surface((n, n), 0, 32)
    for y in range(n):
        for x in range(n):
            surface.set_at((x, y), (255, 255, 255) if (x + y) % 2 else (0, 0, 0))
    return surface


def colours(surface):
    w, h = surface.get_size()
    return {tuple(surface.get_at((x, y)))[:3] for y in range(h) for x in range(w)}


@pytest.mark.parametrize("call", [quorvel.flip_v, quorvel.flip_h, quorvel.flip_vh,
                                  lambda s: quorvel.scale(s, 2.3, 0.7),
                                  lambda s: quorvel.rotoscale(s, 1.5, 1.5, 0.0),
                                  lambda s: quorvel.rotoscale(s, 1.0, 1.0, 30.0)])
def test_pixels_at_any_address_transform_as_aligned_ones(call, level):
    """A Surface over a Python buffer may hold its 32-bit pixels at an odd address."""
    w, h = 37, 5
    data = bytearray(random.Random(7).randbytes(4 * w * h + 1))
    odd = pygame.image.frombuffer(memoryview(data)[1:], (w, h), "RGBA")
    assert odd._pixels_address % 4
    assert argb(call(odd)) == argb(call(odd.copy()))


SMOOTH_ZOOMS = {}


@pytest.mark.parametrize("size, factors", [
    ((1, 1), (3.0, 2.0)), ((7, 5), (2.0, 2.0)), ((33, 9), (0.45, 1.7)), ((64, 17), (-1.3, 2.2)),
    ((9, 40), (2.5, -0.6)),
])
def test_scale_gives_sdl2_gfx_smoothed_zoom_at_every_level(size, factors, level):
    source = random_surface(random.Random(f"{size}{factors}"), *size)
    key = (size, factors)
    if key not in SMOOTH_ZOOMS:
        SMOOTH_ZOOMS[key] = smooth_zoom(pixels(source), *factors)
    assert np.array_equal(np.array(pixels(quorvel.scale(source, *factors))), SMOOTH_ZOOMS[key])


def test_scale_smooths_and_rotoscale_does_not():
    source = checkerboard(8)
    same = quorvel.scale(source, 1.0, 1.0)
    assert same is not source and same.get_size() == (8, 8)
    assert colours(quorvel.scale(source, 2.0, 2.0)) - {(0, 0, 0), (255, 255, 255)}
    assert colours(quorvel.rotoscale(source, 2.0, 2.0, 30.0)) <= {(0, 0, 0), (255, 255, 255)}


def test_colour_keys_of_scale_and_rotoscale():
    source = pygame.Surface((6, 4), 0, 32)
    source.set_colorkey((255, 0, 255))
    assert quorvel.scale(source, 2.0, 1.5).get_colorkey() == (255, 0, 255, 255)
    assert quorvel.rotoscale(source, 2.0, 2.0, 30.0).get_colorkey() is None
    assert quorvel.scale(pygame.Surface((6, 4), 0, 32), 2.0, 2.0).get_colorkey() is None


@pytest.mark.parametrize("depth", [8, 16, 24])
def test_scale_keeps_the_key_colour_of_other_depths(depth):
    source = pygame.Surface((6, 4), 0, depth)
    source.fill((0, 255, 0))
    source.set_colorkey((255, 0, 0))
    result = quorvel.scale(source, 2.0, 2.0)
    assert result.get_colorkey()[:3] == (255, 0, 0)
    assert tuple(result.get_at((5, 3)))[:3] == (0, 255, 0)


@pytest.mark.parametrize("depth", [8, 16, 24])
def test_scale_and_rotoscale_of_other_depths(depth):
    source = pygame.Surface((6, 4), 0, depth)
    assert quorvel.scale(source, 2.0, 2.0).get_size() == (12, 8)
    assert quorvel.rotoscale(source, 1.0, 1.0, 90.0).get_size()[0] >= 4


@pytest.mark.parametrize("factors, shown", [
    ((math.inf, 1.0), "inf and 1"), ((1.0, math.nan), "1 and nan"), ((1e9, 1e9), "1e\\+09 and 1e\\+09"),
])
def test_unusable_factors_are_refused(factors, shown):
    source = pygame.Surface((6, 4), 0, 32)
    with pytest.raises(ValueError, match=f"^scale\\(\\) factors must be finite and give a surface that fits, not {shown}$"):
        quorvel.scale(source, *factors)
    with pytest.raises(ValueError, match=f"^rotoscale\\(\\) factors must be finite.* not {shown}$"):
        quorvel.rotoscale(source, *factors, 10.0)


@pytest.mark.parametrize("call, args", [
    ("scale", (-44860269.0, 0.177)),  # sides that fit an int, but 1.8e9 pixels
    ("rotoscale", (0.744, 2.0 ** 16, 255.9)),  # a thin strip turned into a 1.9e10-pixel square
])
def test_results_of_more_than_8192_squared_pixels_are_refused(call, args):
    source = pygame.Surface((10, 15), 0, 32)
    with pytest.raises(ValueError, match=f"^{call}\\(\\) factors .* would make a surface of more than 67108864 pixels$"):
        getattr(quorvel, call)(source, *args)
    assert quorvel.rotoscale(source, 100.0, 100.0, 45.0).get_width() > 1600  # large is fine


@pytest.mark.parametrize("angle, shown", [(math.inf, "inf"), (-math.inf, "-inf"), (math.nan, "nan")])
def test_non_finite_angle_is_refused(angle, shown):
    with pytest.raises(ValueError, match=f"^rotoscale\\(\\) angle must be finite, not {shown}$"):
        quorvel.rotoscale(pygame.Surface((6, 4), 0, 32), 1.0, 1.0, angle)


@pytest.mark.parametrize("call", [
    lambda s: quorvel.scale(s, 2.0, 3.0),
    lambda s: quorvel.rotoscale(s, 2.0, 2.0, 30.0),
    lambda s: quorvel.rotoscale(s, 2.0, 1.0, 30.0),
    lambda s: quorvel.rotoscale(s, 1.0, 1.0, 0.0),
])
@pytest.mark.parametrize("size", [(0, 5), (5, 0), (0, 0)])
def test_empty_surfaces_scale_and_turn_to_empty_surfaces(call, size):
    source = pygame.Surface(size, pygame.SRCALPHA, 32)
    result = call(source)
    assert result is not source and result.get_size() == size


def eight_bit(w, h):
    surface = pygame.Surface((w, h), 0, 8)
    surface.set_palette([(i, 255 - i, i // 2) for i in range(256)])
    for y in range(h):
        for x in range(w):
            surface.set_at((x, y), surface.get_palette_at(x * 7 + y * 31))
    return surface


@pytest.mark.parametrize("factors", [(-1.0, 1.0), (1.0, -1.0), (-2.0, -3.0), (-0.5, 2.0)])
@pytest.mark.parametrize("call", [
    lambda s, fx, fy: quorvel.scale(s, fx, fy),
    lambda s, fx, fy: quorvel.rotoscale(s, fx, fy, 0.0),
])
def test_negative_factors_mirror_eight_bit_surfaces(call, factors):
    source = eight_bit(6, 4)
    fx, fy = factors
    result = call(source, fx, fy)
    expected = pygame.transform.flip(quorvel.scale(source, abs(fx), abs(fy)), fx < 0, fy < 0)
    assert result.get_bitsize() == 8
    assert pygame.image.tostring(result, "P") == pygame.image.tostring(expected, "P")
