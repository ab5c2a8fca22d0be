"""The demo game's pictures, drawn by code: shapes are drawn four times larger and scaled
down with pygame's smoothscale, so their edges are smooth (anti-aliased alpha)."""
import math

import pygame

SUPERSAMPLE = 4


def _canvas(w, h):
    surface = pygame.Surface((w * SUPERSAMPLE, h * SUPERSAMPLE), pygame.SRCALPHA, 32)
    surface.fill((0, 0, 0, 0))
    return surface


def _finish(canvas, w, h):
    return pygame.transform.smoothscale(canvas, (w, h))


def _pts(points):
    return [(x * SUPERSAMPLE, y * SUPERSAMPLE) for x, y in points]


def ship(w=40, h=24):
    """The player's ship, pointing right: a swept hull, a cockpit and an engine glow."""
    c = _canvas(w, h)
    hull = [(1, h * 0.30), (w * 0.55, h * 0.18), (w - 1, h * 0.5), (w * 0.55, h * 0.82), (1, h * 0.70)]
    wing_top = [(w * 0.15, h * 0.30), (w * 0.45, 1), (w * 0.55, h * 0.22)]
    wing_bottom = [(w * 0.15, h * 0.70), (w * 0.45, h - 1), (w * 0.55, h * 0.78)]
    for wing in (wing_top, wing_bottom):
        pygame.draw.polygon(c, (70, 110, 190, 255), _pts(wing))
    pygame.draw.polygon(c, (190, 205, 230, 255), _pts(hull))
    pygame.draw.polygon(c, (90, 100, 130, 255), _pts(hull), SUPERSAMPLE)
    s = SUPERSAMPLE
    pygame.draw.ellipse(c, (60, 200, 255, 255), (w * 0.50 * s, h * 0.36 * s, w * 0.26 * s, h * 0.28 * s))
    pygame.draw.ellipse(c, (255, 170, 60, 255), (0, h * 0.40 * s, w * 0.12 * s, h * 0.20 * s))
    return _finish(c, w, h)


def saucer(w=32, h=20, body=(200, 70, 90)):
    """An enemy saucer: a domed disc with a row of lights."""
    c = _canvas(w, h)
    s = SUPERSAMPLE
    pygame.draw.ellipse(c, (150, 230, 200, 220), (w * 0.28 * s, 1 * s, w * 0.44 * s, h * 0.60 * s))
    pygame.draw.ellipse(c, body + (255,), (1 * s, h * 0.35 * s, (w - 2) * s, h * 0.50 * s))
    dark = tuple(v // 2 for v in body)
    pygame.draw.ellipse(c, dark + (255,), (1 * s, h * 0.35 * s, (w - 2) * s, h * 0.50 * s), s)
    for n in range(4):
        x = (w * (0.22 + 0.19 * n)) * s
        pygame.draw.circle(c, (255, 240, 140, 255), (x, h * 0.60 * s), 1.3 * s)
    return _finish(c, w, h)


def spinner(size=28, body=(120, 90, 220)):
    """An enemy that turns as it flies: a four-pointed star with a bright core."""
    c = _canvas(size, size)
    s = SUPERSAMPLE
    r = size / 2
    points = []
    for n in range(8):
        radius = (r - 1) if n % 2 == 0 else r * 0.38
        a = n * math.pi / 4
        points.append((r + radius * math.cos(a), r + radius * math.sin(a)))
    pygame.draw.polygon(c, body + (255,), _pts(points))
    pygame.draw.polygon(c, (240, 230, 255, 255), _pts(points), s)
    pygame.draw.circle(c, (255, 255, 255, 255), (r * s, r * s), r * 0.28 * s)
    return _finish(c, size, size)


def shot(w=14, h=6, colour=(120, 255, 160)):
    """A bolt: a bright capsule with a soft halo."""
    c = _canvas(w, h)
    s = SUPERSAMPLE
    pygame.draw.ellipse(c, colour + (90,), (0, 0, w * s, h * s))
    pygame.draw.ellipse(c, (240, 255, 240, 255), (w * 0.2 * s, h * 0.25 * s, w * 0.6 * s, h * 0.5 * s))
    return _finish(c, w, h)


def spark(size=8, colour=(255, 200, 90)):
    """A round particle with a bright centre fading to nothing: on a black ground, so that it
    adds well."""
    surface = pygame.Surface((size, size), 0, 32)
    surface.fill((0, 0, 0))
    r = size / 2
    for y in range(size):
        for x in range(size):
            d = math.hypot(x + 0.5 - r, y + 0.5 - r) / r
            k = max(0.0, 1.0 - d) ** 1.5
            surface.set_at((x, y), tuple(int(v * k) for v in colour))
    return surface


def puff(size=16, grey=180):
    """A smoke puff with soft alpha, for normally blended particles."""
    surface = pygame.Surface((size, size), pygame.SRCALPHA, 32)
    r = size / 2
    for y in range(size):
        for x in range(size):
            d = math.hypot(x + 0.5 - r, y + 0.5 - r) / r
            a = int(255 * max(0.0, 1.0 - d) ** 2)
            surface.set_at((x, y), (grey, grey, grey, a))
    return surface


def tiles(size=32):
    """A 4 x 1 strip of ground tiles: rock, rock with a crack, grass top, metal plate."""
    strip = pygame.Surface((size * 4, size), 0, 32)
    base = [(84, 66, 52), (84, 66, 52), (70, 58, 44), (90, 96, 110)]
    for n, colour in enumerate(base):
        rect = pygame.Rect(n * size, 0, size, size)
        strip.fill(colour, rect)
        for k in range(6):  # a few stones, placed the same way every run
            x = rect.x + (k * 11 + n * 7) % (size - 6) + 3
            y = (k * 7 + n * 5) % (size - 8) + 4
            pygame.draw.ellipse(strip, tuple(min(255, v + 22) for v in colour), (x, y, 6, 4))
    pygame.draw.line(strip, (40, 30, 24), (size + 6, 4), (size + 20, 26), 2)
    strip.fill((70, 150, 60), (size * 2, 0, size, 7))
    pygame.draw.rect(strip, (60, 66, 80), (size * 3, 0, size, size), 2)
    return strip


def mountains(w=320, h=120, colour=(60, 60, 110), seed=3):
    """A ridge line on a clear ground, tiled sideways as a parallax background."""
    surface = pygame.Surface((w, h), pygame.SRCALPHA, 32)
    surface.fill((0, 0, 0, 0))
    points = [(0, h)]
    for x in range(0, w + 1, 8):
        y = h * 0.45 + h * 0.25 * math.sin((x + seed * 40) / 37.0) + h * 0.12 * math.sin(x / 11.0 + seed)
        points.append((x, y))
    points.append((w, h))
    pygame.draw.polygon(surface, colour + (255,), points)
    return surface
