"""The module's blend of per-pixel alpha images onto the display is pygame's own: sprite
drawing uses it in place of pygame's blit, so both must give the same bytes, all four of
each pixel, at every SIMD level."""
import random

import pygame
import pytest

import quorvel
from pixelkit import sprite_of


def noisy(rng, size, flags=pygame.SRCALPHA):
    """Random bytes, with many alpha bytes of 0 and 255 among them."""
    surface = pygame.Surface(size, flags, 32)
    data = bytearray(rng.randbytes(size[0] * size[1] * 4))
    for i in range(3, len(data) if flags else 0, 4):
        data[i] = (0, 255, data[i], data[i])[data[i] & 3]
    surface.get_buffer().write(bytes(data))
    return surface


def raw(surface):
    return bytes(surface.get_buffer())


@pytest.mark.parametrize("size", [(1, 1), (3, 2), (8, 5), (17, 9), (67, 3), (33, 40)])
@pytest.mark.parametrize("at", [(0, 0), (5, 3), (-7, -2), (630, 470), (-40, 10)])
def test_matches_pygames_blit(game, screen, level, size, at):
    rng = random.Random(repr((size, at)))
    frame = noisy(rng, size).convert_alpha(screen)
    background = noisy(rng, screen.get_size(), 0)
    sprite = sprite_of(frame)
    sprite.scalecache = {}
    screen.get_buffer().write(raw(background))  # top bytes too, which both set to 0
    quorvel.draw_sprite_ext(sprite, 0, at[0], at[1], 1, 1, 0, 0xFFFFFF, 1.0)
    got = raw(screen)
    screen.get_buffer().write(raw(background))
    screen.blit(frame, at)
    assert got == raw(screen)


def test_the_display_clip_is_kept(game, screen, level):
    rng = random.Random(9)
    frame = noisy(rng, (40, 40)).convert_alpha(screen)
    sprite = sprite_of(frame)
    screen.set_clip((10, 10, 20, 25))
    try:
        screen.fill((1, 2, 3))
        quorvel.draw_sprite_ext(sprite, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1.0)
        got = raw(screen)
        screen.fill((1, 2, 3))
        screen.blit(frame, (0, 0))
        assert got == raw(screen)
    finally:
        screen.set_clip(None)


@pytest.mark.parametrize("make", [
    lambda f, s: f.convert(s),                                   # no alpha channel
    lambda f, s: (lambda c: (c.set_colorkey((0, 0, 0)), c)[1])(f.convert(s)),
    lambda f, s: (lambda c: (c.set_alpha(100), c)[1])(f.convert_alpha(s)),
    lambda f, s: f.convert(24),                                  # 3-byte pixels
])
def test_other_images_are_blitted_by_pygame(game, screen, make):
    rng = random.Random(3)
    frame = make(noisy(rng, (12, 10)), screen)
    screen.fill((50, 60, 70))
    sprite = sprite_of(frame)
    quorvel.draw_sprite_ext(sprite, 0, 3, 4, 1, 1, 0, 0xFFFFFF, 1.0)
    got = raw(screen)
    screen.fill((50, 60, 70))
    screen.blit(frame, (3, 4))
    assert got == raw(screen)
