"""Pixel helpers shared by the tests: a surface's pixels as words or bytes, surfaces of random
pixels, and sprites made of given frames."""
import numpy as np
import pygame

import quorvel


def words(surface):
    """The pixels of `surface` as a (h, w) uint32 array."""
    raw = np.frombuffer(surface.get_buffer().raw, dtype=np.uint32)
    return raw.reshape(surface.get_height(), surface.get_pitch() // 4)[:, : surface.get_width()].copy()


def put_words(surface, array):
    """Writes a (h, w) uint32 array into the pixels of `surface`."""
    full = np.zeros((surface.get_height(), surface.get_pitch() // 4), dtype=np.uint32)
    full[:, : surface.get_width()] = array
    surface.get_buffer().write(full.tobytes(), 0)


def surface_of_words(a):
    """A per-pixel alpha surface holding the (h, w) uint32 array `a`."""
    s = pygame.Surface((a.shape[1], a.shape[0]), pygame.SRCALPHA, 32)
    pygame.surfarray.pixels2d(s)[:] = a.T
    return s


def argb(surface):
    return pygame.image.tostring(surface, "ARGB")


def random_surface(w, h, seed, flags=0):
    """A 32-bit surface of random pixels from numpy's generator seeded with `seed`."""
    surface = pygame.Surface((w, h), flags, 32)
    put_words(surface, np.random.default_rng(abs(seed)).integers(0, 2**32, (h, w), dtype=np.uint32))
    return surface


def random_rgba_surface(rng, w, h, flags=pygame.SRCALPHA):
    """A 32-bit surface whose pixels are random colours of random.Random `rng`, set one by one."""
    surface = pygame.Surface((w, h), flags, 32)
    for y in range(h):
        for x in range(w):
            surface.set_at((x, y), [rng.randrange(256) for _ in range(4)])
    return surface


def sprite_of(*frames, origin=None, name=None):
    """A sprite record of `frames`, sized by the first; origin and name set when given."""
    sprite = quorvel.ZelSprite()
    if name is not None:
        sprite.name = name
    sprite.subimages = list(frames)
    sprite.w, sprite.h = frames[0].get_size()
    if origin is not None:
        sprite.xorigin, sprite.yorigin = origin
    return sprite
