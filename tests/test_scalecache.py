"""The sprite scale cache and the host's draw_sprite_ext drawing through it."""
import math
import random
import sys
import weakref

import pygame
import pytest

import quorvel
import quorvel_testhooks
import zelapi
from conftest import SURFACE_NAME
from pixelkit import argb, sprite_of
from pixelkit import random_rgba_surface as random_surface

WHITE = quorvel_testhooks.state()["COLOR_WHITE"]


def add(sprite, key="k", subimg=0, w=None, h=None, clockwise=0, colori=WHITE, alpha=255,
        flatten=0):
    fw, fh = sprite.subimages[subimg].get_size() if 0 <= subimg < len(sprite.subimages) else (1, 1)
    w = fw if w is None else w
    h = fh if h is None else h
    return quorvel.sprite_scalecache_add(sprite, key, subimg, w, h, clockwise, None, colori, alpha,
                                         flatten)


@pytest.fixture
def frame():
    return random_surface(random.Random(7), 6, 4)


@pytest.fixture
def keyed_frame():
    """A display-format frame without alpha channel, magenta-keyed, an opaque block inside."""
    surface = pygame.Surface((6, 4), 0, 32)
    surface.fill((255, 0, 255))
    surface.fill((40, 160, 220), (1, 1, 3, 2))
    surface.set_colorkey((255, 0, 255))
    return surface


def test_untouched_request_stores_the_subimage_itself(frame):
    sprite = sprite_of(frame)
    assert add(sprite) is frame
    assert sprite.scalecache == {"k": frame}


@pytest.mark.parametrize("sign_w, sign_h, factor", [
    (-1, 1, 1), (1, -1, 1), (-1, -1, 1), (-1, -1, 2), (-1, 1, 2), (1, -1, 2),
])
def test_mirror_and_zoom(frame, sign_w, sign_h, factor):
    sprite = sprite_of(frame)
    before = argb(frame)
    stored = add(sprite, w=sign_w * factor * 6, h=sign_h * factor * 4)
    expected = pygame.transform.scale(pygame.transform.flip(frame, sign_w < 0, sign_h < 0),
                                      (factor * 6, factor * 4))
    assert argb(stored) == argb(expected)
    assert sprite.scalecache["k"] is stored
    assert argb(frame) == before


def test_equal_factors_rotate_in_one_rotozoom(frame):
    stored = add(sprite_of(frame), w=12, h=8, clockwise=30)
    assert argb(stored) == argb(quorvel.rotoscale(frame, 2.0, 2.0, 30.0))


def test_unequal_factors_zoom_then_rotate(frame):
    stored = add(sprite_of(frame), w=12, h=16, clockwise=30)
    zoomed = pygame.transform.scale(frame, (12, 16))
    assert argb(stored) == argb(quorvel.rotoscale(zoomed, 1.0, 1.0, 30.0))


def test_rotation_keeps_a_keyed_frame_transparent(keyed_frame):
    stored = add(sprite_of(keyed_frame), clockwise=45)
    assert stored.get_flags() & pygame.SRCALPHA
    w, h = stored.get_size()
    alphas = {stored.get_at((x, y)).a for x in range(w) for y in range(h)}
    colours = {tuple(stored.get_at((x, y)))[:3] for x in range(w) for y in range(h)
               if stored.get_at((x, y)).a}
    assert alphas == {0, 255} and colours == {(40, 160, 220)}
    assert stored.get_at((0, 0)).a == 0


@pytest.mark.parametrize("w, h, clockwise", [
    (-6, 4, 0), (12, 8, 0), (-12, -8, 0), (12, 16, 0), (12, 8, 30), (12, 16, 30), (-12, 16, 30),
])
def test_keyed_frame_stays_transparent_when_drawn(keyed_frame, w, h, clockwise):
    stored = add(sprite_of(keyed_frame), w=w, h=h, clockwise=clockwise)
    ground = pygame.Surface((64, 64), 0, 32)
    ground.blit(stored, (0, 0))
    shown = {tuple(ground.get_at((x, y)))[:3] for x in range(64) for y in range(64)}
    assert shown == {(0, 0, 0), (40, 160, 220)}


def test_mirror_keeps_the_colour_key(keyed_frame):
    stored = add(sprite_of(keyed_frame), w=-6)
    assert stored.get_colorkey() == keyed_frame.get_colorkey()


def test_alpha_scales_a_copys_pixel_alphas(frame):
    sprite = sprite_of(frame)
    before = argb(frame)
    stored = add(sprite, alpha=128)
    assert stored is not frame and argb(frame) == before
    for x in range(6):
        for y in range(4):
            got, src = stored.get_at((x, y)), frame.get_at((x, y))
            assert tuple(got)[:3] == tuple(src)[:3]
            assert got.a == src.a * 128 // 256
    assert stored.get_alpha() == 255  # the fade is in the pixels, applied once


def test_alpha_of_a_frame_without_alpha_channel_is_its_surface_alpha(keyed_frame):
    stored = add(sprite_of(keyed_frame), alpha=128)
    assert stored.get_alpha() == 128 and keyed_frame.get_alpha() is None
    assert stored.get_colorkey() == keyed_frame.get_colorkey()


def test_low_eight_bits_of_alpha_are_used(keyed_frame):
    assert add(sprite_of(keyed_frame), alpha=256 + 64).get_alpha() == 64


def test_colour_multiplies_and_keeps_transparency(frame, keyed_frame, screen):
    colori = screen.map_rgb((255, 128, 0))
    for source in (frame, keyed_frame):
        before = argb(source)
        stored = add(sprite_of(source), colori=colori)
        expected = source.copy()
        expected.fill((255, 128, 0), special_flags=pygame.BLEND_RGB_MULT)
        assert argb(source) == before and stored.get_size() == source.get_size()
        for x in range(6):
            for y in range(4):
                got, want = stored.get_at((x, y)), expected.get_at((x, y))
                if source is keyed_frame and source.get_at((x, y))[:3] == (255, 0, 255):
                    assert tuple(got) == tuple(source.get_at((x, y)))
                else:
                    assert all(abs(g - e) <= 1 for g, e in zip(got, want)), (x, y, got, want)
        assert stored.get_colorkey() == source.get_colorkey()


@pytest.mark.parametrize("alpha", [255, 100])
def test_flatten_gives_a_plain_per_pixel_alpha_image(keyed_frame, alpha):
    stored = add(sprite_of(keyed_frame), alpha=alpha, flatten=1)
    assert stored.get_bitsize() == 32 and stored.get_flags() & pygame.SRCALPHA
    assert stored.get_colorkey() is None
    assert stored.get_at((0, 0)).a == 0
    assert tuple(stored.get_at((1, 1))) == (40, 160, 220, 255)
    assert stored.get_alpha() == alpha


def test_bad_subimg_prints_and_stores_nothing(capsys, frame):
    sprite = sprite_of(frame)
    with pytest.raises(IndexError, match=r"^sprite_scalecache_add\(\) argument 'subimg' is out of range: 3$"):
        add(sprite, subimg=3)
    assert capsys.readouterr().err == "sequence error.\n"
    assert sprite.scalecache == {}


def test_storing_twice_keeps_the_second(frame):
    sprite = sprite_of(frame)
    first = add(sprite, w=-6)
    second = add(sprite, w=12)
    assert sprite.scalecache == {"k": second} and second is not first


def test_replaced_and_shared_entries_are_not_leaked(frame):
    sprite = sprite_of(frame)
    old = weakref.ref(add(sprite, w=-6))
    add(sprite, w=12)
    assert old() is None
    refs = sys.getrefcount(frame)
    for n in range(50):
        add(sprite, key=n % 2)
    assert sys.getrefcount(frame) == refs + 2  # the two keys hold the frame itself


def test_unhashable_key_is_refused(capsys, frame):
    sprite = sprite_of(frame)
    with pytest.raises(TypeError, match="unhashable"):
        add(sprite, key=[])
    assert capsys.readouterr().err == "Error storing item in scalecache.\n"


def test_a_dropped_cache_is_replaced(frame):
    sprite = sprite_of(frame)
    sprite.__reduce__()
    with pytest.raises(AttributeError):
        sprite.scalecache
    stored = add(sprite, w=-6)
    assert sprite.scalecache == {"k": stored}


def test_mirroring_needs_four_byte_pixels(capsys):
    sprite = sprite_of(pygame.Surface((4, 2), 0, 16))
    with pytest.raises(ValueError, match="must have 4-byte pixels"):
        add(sprite, w=-4)
    assert capsys.readouterr().err == "Cannot horizontally flip non-32-bit surfaces.\n"
    assert sprite.scalecache == {}


@pytest.mark.parametrize("bad_sprite, error", [
    (None, "must be quorvel.ZelSprite, not NoneType"),
    (pygame.Surface((2, 2)), f"must be quorvel.ZelSprite, not {SURFACE_NAME}"),
])
def test_non_sprites_are_refused(bad_sprite, error):
    with pytest.raises(TypeError, match=error):
        quorvel.sprite_scalecache_add(bad_sprite, "k", 0, 1, 1, 0, None, WHITE, 255, 0)


def test_non_surface_subimage_is_refused():
    sprite = quorvel.ZelSprite()
    sprite.subimages = ["not a surface"]
    with pytest.raises(TypeError, match=f"must be {SURFACE_NAME}, not str"):
        quorvel.sprite_scalecache_add(sprite, "k", 0, 1, 1, 0, None, WHITE, 255, 0)


# -- the host's draw_sprite_ext -------------------------------------------------------------

def marked_sprite():
    """An 8 x 6 grey frame with its origin pixel (2, 1) red, on a clear ground."""
    frame = pygame.Surface((8, 6), pygame.SRCALPHA, 32)
    frame.fill((90, 90, 90, 255))
    frame.set_at((2, 1), (255, 0, 0, 255))
    sprite = sprite_of(frame)
    sprite.xorigin, sprite.yorigin = 2, 1
    return sprite


def red_pixels(screen):
    w, h = screen.get_size()
    return [(x, y) for y in range(h) for x in range(w) if tuple(screen.get_at((x, y)))[:3] == (255, 0, 0)]


@pytest.mark.parametrize("xscale, yscale, angle", [
    (1, 1, 0), (-1, 1, 0), (1, -1, 0), (2, 2, 0), (-3, 2, 0), (1, 1, 90), (2, 2, 180), (-2, 3, 45),
])
def test_draw_puts_the_origin_at_the_point(screen, xscale, yscale, angle):
    zelapi.draw_sprite_ext(marked_sprite(), 0, 100, 80, xscale, yscale, angle, 0xFFFFFF, 1.0)
    # The origin pixel grows into a block that starts at the origin and turns with the frame.
    marks = red_pixels(screen)
    reach = max(abs(xscale), abs(yscale)) + 2
    assert min(math.hypot(x - 100, y - 80) for x, y in marks) <= 1.5, marks
    assert all(math.hypot(x - 100, y - 80) <= reach for x, y in marks), marks


def test_draw_builds_once_then_hits(screen, monkeypatch):
    sprite = marked_sprite()
    calls = []
    real = quorvel.sprite_scalecache_add
    monkeypatch.setattr(quorvel, "sprite_scalecache_add", lambda *a: calls.append(a) or real(*a))
    for _ in range(3):
        zelapi.draw_sprite_ext(sprite, 0, 50, 50, 2, -1, 30, 0x00FFFF, 0.5)
    assert len(calls) == 1 and len(sprite.scalecache) == 1
    zelapi.draw_sprite_ext(sprite, 0, 50, 50, 2, -1, 31, 0x00FFFF, 0.5)
    assert len(calls) == 2 and len(sprite.scalecache) == 2


def test_draw_cache_stays_bounded_and_keeps_the_newest(screen, monkeypatch):
    monkeypatch.setattr(zelapi, "SCALECACHE_LIMIT", 8)
    sprite = marked_sprite()
    for angle in range(20):
        zelapi.draw_sprite_ext(sprite, 0, 50, 50, 1, 1, angle, 0xFFFFFF, 1.0)
    assert len(sprite.scalecache) == 8
    assert sorted(key[3] for key in sprite.scalecache) == list(range(12, 20))


def test_draw_cache_drops_the_least_recently_drawn(screen, monkeypatch):
    monkeypatch.setattr(zelapi, "SCALECACHE_LIMIT", 3)
    sprite = marked_sprite()
    for angle in (0, 1, 2, 0, 3):  # angle 0 is drawn again before 3 needs room
        zelapi.draw_sprite_ext(sprite, 0, 50, 50, 1, 1, angle, 0xFFFFFF, 1.0)
    assert [key[3] for key in sprite.scalecache] == [2, 0, 3]
    kept = sprite.scalecache[next(k for k in sprite.scalecache if k[3] == 0)]
    zelapi.draw_sprite_ext(sprite, 0, 50, 50, 1, 1, 0, 0xFFFFFF, 1.0)
    assert [key[3] for key in sprite.scalecache] == [2, 3, 0]
    assert sprite.scalecache[next(k for k in sprite.scalecache if k[3] == 0)] is kept


@pytest.mark.parametrize("frames", [[], ()])
def test_draw_of_a_sprite_without_frames_names_it(screen, frames):
    sprite = quorvel.ZelSprite()
    sprite.name, sprite.subimages = "spr_ghost", frames
    with pytest.raises(IndexError, match="'spr_ghost' has no frames"):
        zelapi.draw_sprite_ext(sprite, 0, 50, 50, 1, 1, 0, 0xFFFFFF, 1.0)


def test_draw_of_new_subimages_is_not_served_old_images(screen):
    sprite = marked_sprite()
    zelapi.draw_sprite_ext(sprite, 0, 50, 50, 2, 2, 0, 0xFFFFFF, 1.0)
    frame = pygame.Surface((8, 6), pygame.SRCALPHA, 32)
    frame.fill((0, 0, 255, 255))
    sprite.subimages = [frame]
    zelapi.draw_sprite_ext(sprite, 0, 50, 50, 2, 2, 0, 0xFFFFFF, 1.0)
    assert tuple(screen.get_at((52, 52)))[:3] == (0, 0, 255)


@pytest.mark.parametrize("alpha_channel", [True, False])
def test_draw_applies_the_alpha_once(screen, alpha_channel):
    frame = pygame.Surface((4, 4), pygame.SRCALPHA if alpha_channel else 0, 32)
    frame.fill((255, 255, 255))
    zelapi.draw_sprite_ext(sprite_of(frame), 0, 10, 10, 1, 1, 0, 0xFFFFFF, 0.5)
    assert abs(screen.get_at((11, 11)).r - 128) <= 2


def test_draw_tints_visibly(screen):
    frame = pygame.Surface((4, 4), pygame.SRCALPHA, 32)
    frame.fill((200, 200, 200, 255))
    zelapi.draw_sprite_ext(sprite_of(frame), 0, 10, 10, 1, 1, 0, 0x0000FF, 1.0)  # red
    r, g, b, _ = screen.get_at((11, 11))
    assert abs(r - 200) <= 1 and g == 0 and b == 0
