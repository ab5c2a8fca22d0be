"""Sprite drawing leaves an image that would lie wholly off the display before any work on
the scale cache: near every edge, at every scale, mirroring and turn, quorvel draws the pixels
the host draws; a sprite it leaves undrawn gains no cache entry and moves none."""
import random

import pygame
import pytest

import quorvel
from roomkit import HOST_DRAW_SPRITE_EXT, pixels
from test_draw_sprite import frame, sprite_of

ANGLES = (0, 0, 30, 45, 90, 137, 180, 271, -60)
SCALES = (1, 1, 0.5, 1.5, 2.0, -1.0, -2.5, 0.1, 3.0)


def near_an_edge(rng, w, h, reach):
    """A point within `reach` of one edge of a w x h display, along it anywhere."""
    edge = rng.randrange(4)
    along = rng.uniform(-reach, (w, h)[edge % 2 == 0] + reach)
    off = rng.uniform(-reach, reach)
    return [(off, along), (along, off), (w + off, along), (along, h + off)][edge]


@pytest.mark.parametrize("seed", range(40))
def test_near_the_edges_the_pixels_are_the_hosts(game, screen, seed):
    rng = random.Random(seed)
    size = (rng.randrange(1, 40), rng.randrange(1, 40))
    sprite = sprite_of(frame(rng, size), origin=(rng.randrange(-20, 60), rng.randrange(-20, 60)))
    base = screen.copy()
    for _ in range(12):
        x, y = near_an_edge(rng, *screen.get_size(), reach=90)
        args = (0, x, y, rng.choice(SCALES), rng.choice(SCALES), rng.choice(ANGLES), 0xFFFFFF, 1.0)
        results = []
        for draw in (quorvel.draw_sprite_ext, HOST_DRAW_SPRITE_EXT):
            screen.blit(base, (0, 0))
            sprite.scalecache = {}
            draw(sprite, *args)
            results.append(pixels(screen))
        assert results[0] == results[1], args


def test_a_sprite_left_undrawn_leaves_the_cache_as_it_was(game, screen):
    rng = random.Random(7)
    sprite = sprite_of(frame(rng, (16, 16)), origin=(8, 8))
    sprite.scalecache = {}
    for angle in (0, 30):
        quorvel.draw_sprite_ext(sprite, 0, 100, 100, 1, 1, angle, 0xFFFFFF, 1.0)
    before = list(sprite.scalecache.items())
    screen.fill((0, 0, 0))
    drawn = pixels(screen)
    for x, y, angle in ((-40, 100, 0), (700, 100, 30), (100, -30, 0), (100, 520, 45), (-2000, -2000, 0)):
        quorvel.draw_sprite_ext(sprite, 0, x, y, 1, 1, angle, 0xFFFFFF, 1.0)
    assert list(sprite.scalecache.items()) == before
    assert pixels(screen) == drawn


@pytest.mark.parametrize("xscale, yscale", [(1, 1), (-1, 1), (2.0, -0.5), (-1.5, 3.0)])
def test_an_image_one_pixel_on_the_display_is_drawn(game, screen, xscale, yscale):
    rng = random.Random(11)
    sprite = sprite_of(frame(rng, (10, 8), alpha=False), origin=(3, 2))
    w, h = int(10 * abs(xscale)), int(8 * abs(yscale))
    ox = 3 * abs(xscale) if xscale > 0 else w - 3 * abs(xscale)
    oy = 2 * abs(yscale) if yscale > 0 else h - 2 * abs(yscale)
    sw, sh = screen.get_size()
    for left, top in ((1 - w, 100), (sw - 1, 100), (100, 1 - h), (100, sh - 1), (1 - w, 1 - h)):
        screen.fill((0, 0, 0))
        quorvel.draw_sprite_ext(sprite, 0, left + ox, top + oy, xscale, yscale, 0, 0xFFFFFF, 1.0)
        drawn = pygame.image.tostring(screen, "RGB")
        assert drawn.count(0) < len(drawn), (left, top)
