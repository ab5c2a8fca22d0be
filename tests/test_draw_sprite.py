"""quorvel.draw_sprite_ext: the runtime's sprite drawing in C draws what the host's Python
draw_sprite_ext draws, from the same scale cache entries, through the current view."""
import math
import random

import pygame
import pytest

import pixelkit
import quorvel
import quorvel_testhooks
import zel6
import zelapi
from roomkit import HOST_DRAW_SPRITE_EXT, make_room, pixels


def sprite_of(*frames, origin=(3, 2)):
    return pixelkit.sprite_of(*frames, origin=origin, name="spr")


def frame(rng, size=(9, 7), alpha=True):
    surface = pygame.Surface(size, pygame.SRCALPHA if alpha else 0, 32)
    for y in range(size[1]):
        for x in range(size[0]):
            surface.set_at((x, y), (rng.randrange(256), rng.randrange(256), rng.randrange(256),
                                    rng.choice((0, 255, rng.randrange(256))) if alpha else 255))
    return surface


def both(screen, sprite, *args):
    """(quorvel's picture, the host's picture) of one drawing on the same background; each
    from a cache of its own."""
    base = screen.copy()
    results = []
    for draw in (quorvel.draw_sprite_ext, HOST_DRAW_SPRITE_EXT):
        screen.blit(base, (0, 0))
        sprite.scalecache = {}
        draw(sprite, *args)
        results.append((pixels(screen), list(sprite.scalecache)))
    return results


CASES = [
    (0, 100, 80, 1, 1, 0, 0xFFFFFF, 1.0),
    (1, 100.5, 80.5, -1, 1, 0, 0xFFFFFF, 1.0),
    (2, 33.7, 12.2, 2, -1.5, 30, 0x4080FF, 0.5),
    (-1, 600, 470, 1.25, 0.75, 359.9, (255, 0, 128), 0.3),
    (5.9, -3, -2, 3, 3, -45, 0x00FF00, 0.75),
    (0, 50, 50, 0.4, 0.4, 90, 0xFFFFFF, 2.0),
    (0, 50, 50, 1, 1, 0, 0xFFFFFF, -1.0),
    (quorvel.ZelVar(1), quorvel.ZelVar(20), 30, 1, 1, 0, quorvel.ZelVar(0x102030), 1.0),
]


@pytest.mark.parametrize("alpha_channel", [True, False])
@pytest.mark.parametrize("case", CASES)
def test_pixels_and_keys_match_the_host(game, screen, case, alpha_channel):
    rng = random.Random(repr(case))
    sprite = sprite_of(*(frame(rng, alpha=alpha_channel) for _ in range(3)))
    screen.fill((40, 90, 160))
    (got, got_keys), (expected, expected_keys) = both(screen, sprite, *case)
    assert got_keys == expected_keys
    assert got == expected


@pytest.mark.parametrize("view, port", [
    ((100, 50, 320, 240), (0, 0, 640, 480)),     # scaled by 2
    ((0, 0, 640, 480), (0, 0, 640, 480)),        # unscaled
    ((30, 40, 400, 300), (100, 60, 200, 150)),   # shrunk into a moved port
])
def test_through_the_current_view(game, screen, view, port):
    room = make_room(width=2000, height=2000)
    zel6.set_view(room, 1, view, port)
    room.view_visible[1] = 1
    quorvel.Room_Draw(room, screen)
    assert room.view_current == 1
    rng = random.Random(3)
    sprite = sprite_of(frame(rng, (16, 12)))
    screen.fill((0, 0, 0))
    for args in [(0, 150, 90, 1, 1, 0, 0xFFFFFF, 1.0), (0, 200.25, 120.5, -1.5, 1, 20, 0xFF00FF, 0.6)]:
        (got, _), (expected, _) = both(screen, sprite, *args)
        assert got == expected
    # The host's view scale is its copy of the module's.
    assert (zel6.view_xscale, zel6.view_yscale) in ((1, 1), (port[2] / view[2], port[3] / view[3]))


def test_cache_hits_and_the_least_recently_drawn_evicted(game, screen, monkeypatch):
    monkeypatch.setattr(zelapi, "SCALECACHE_LIMIT", 3)
    sprite = sprite_of(frame(random.Random(1)))
    for angle in (10, 20, 30, 10, 40):
        quorvel.draw_sprite_ext(sprite, 0, 50, 50, 1, 1, angle, 0xFFFFFF, 1.0)
    assert [key[3] for key in sprite.scalecache] == [30, 10, 40]
    image = sprite.scalecache[next(iter(sprite.scalecache))]
    quorvel.draw_sprite_ext(sprite, 0, 50, 50, 1, 1, 30, 0xFFFFFF, 1.0)
    assert [key[3] for key in sprite.scalecache] == [10, 40, 30]
    assert sprite.scalecache[list(sprite.scalecache)[-1]] is image  # a hit rebuilds nothing


def test_a_pickled_sprite_gets_a_new_cache(game, screen):
    sprite = sprite_of(frame(random.Random(2)))
    sprite.__reduce__()  # pickling drops the cache
    quorvel.draw_sprite_ext(sprite, 0, 50, 50, 2, 2, 0, 0xFFFFFF, 1.0)
    assert len(sprite.scalecache) == 1


@pytest.mark.parametrize("args, error, match", [
    ((0, 1, 2, 1, 1, 0, 0xFFFFFF), TypeError, "exactly 9"),
    (("0", 1, 2, 1, 1, 0, 0xFFFFFF, 1.0), TypeError, "subimg"),
    ((0, 1, 2, math.nan, 1, 0, 0xFFFFFF, 1.0), ValueError, "NaN"),
    ((0, 1, 2, 1, 1, math.inf, 0xFFFFFF, 1.0), OverflowError, "angle"),
    ((0, 1, 2, 1e12, 1, 0, 0xFFFFFF, 1.0), OverflowError, "width"),
    ((0, 1, 2, 1, 1, 0, (1, 2), 1.0), ValueError, "colour"),
    ((0, 1, 2, 1, 1, 0, (1, 2, 256), 1.0), ValueError, "colour"),
])
def test_bad_arguments(game, screen, args, error, match):
    sprite = sprite_of(frame(random.Random(4)))
    with pytest.raises(error, match=match):
        quorvel.draw_sprite_ext(sprite, *args)


def test_a_sprite_without_frames(game, screen):
    sprite = quorvel.ZelSprite()
    sprite.name = "empty"
    with pytest.raises(IndexError, match="'empty' has no frames"):
        quorvel.draw_sprite_ext(sprite, 0, 1, 2, 1, 1, 0, 0xFFFFFF, 1.0)


def test_only_sprite_records_are_built(game, screen):
    class Duck:
        subimages = [pygame.Surface((4, 4), 0, 32)]
        scalecache = {}
        xorigin = yorigin = 0

    duck = Duck()
    with pytest.raises(TypeError, match="ZelSprite"):
        quorvel.draw_sprite_ext(duck, 0, 1, 2, 1, 1, 0, 0xFFFFFF, 1.0)
    image = pygame.Surface((4, 4), 0, 32)
    image.fill((9, 8, 7))
    white = quorvel_testhooks.state()["COLOR_WHITE"]
    duck.scalecache[(duck.subimages[0], 4, 4, 0, white, 255)] = image  # a hit needs no record
    quorvel.draw_sprite_ext(duck, 0, 1, 2, 1, 1, 0, 0xFFFFFF, 1.0)
    assert tuple(screen.get_at((1, 2)))[:3] == (9, 8, 7)


def test_room_drawing_calls_quorvels_drawing_directly(game, screen, monkeypatch):
    """Bound as zelapi.draw_sprite_ext, quorvel's drawing serves default drawing without a
    call through the interpreter: a profiler sees no call of it."""
    import sys

    room = make_room()
    zel6.set_view(room, 0, (0, 0, 640, 480), (0, 0, 640, 480))
    inst = zelapi.ObjectInstance(10, 10, sprite_of(frame(random.Random(5))), 0,
                                 obj=zel6.ObjectDefinition("o"))
    inst.py_Draw = 1
    room.drawn_objects.append(inst)
    zelapi.draw_sprite_ext = quorvel.draw_sprite_ext
    zelapi.boot(screen)
    seen = []
    sys.setprofile(lambda f, event, arg: seen.append(arg) if event == "c_call" else None)
    try:
        quorvel.Room_Draw(room, screen)
    finally:
        sys.setprofile(None)
    assert quorvel.draw_sprite_ext not in seen
    assert len(inst.sprite_index.scalecache) == 1
