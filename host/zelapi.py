"""Game runtime stand-in, module ``zelapi``: the scripting namespace.

Draw code runs with this module's dictionary as its globals; quorvel reads ``self``,
``fps``, ``game``, ``room``, ``py_self_stack``, ``py_draw_props``, ``py_ParticleSystem``,
``draw_sprite_ext``, ``__color_to_int`` and ``pygame`` here.
"""
import math

import pygame

import zel6

self = None  # the instance whose code is running
fps = 0
game = zel6.game
room = None
py_self_stack = []  # saved `self` values while draw code runs nested


class DrawProps:
    """The current drawing colour (a colour value, red in the low byte) and alpha (0 to 1)."""

    def __init__(self):
        self.color = 0xFFFFFF
        self.alpha = 1.0


py_draw_props = DrawProps()


def __color_to_int(colour):
    """A colour value (red in bits 0-7, green 8-15, blue 16-23) from an int, a pygame Color
    or an (r, g, b) sequence."""
    if isinstance(colour, (int, float)):
        return int(colour) & 0xFFFFFF
    r, g, b = tuple(colour)[:3]
    return int(r) | (int(g) << 8) | (int(b) << 16)


def color_to_rgb(colour):
    value = __color_to_int(colour)
    return (value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF)


# -- instances ------------------------------------------------------------------------------

instances = {}  # instance id -> instance


class ObjectInstance:
    """Base of every object instance; each gets the next id from 100001 on."""

    next_id = 100001

    def __init__(self, x=0.0, y=0.0, sprite=None, depth=0):
        self.id = ObjectInstance.next_id
        ObjectInstance.next_id += 1
        self.x, self.y = float(x), float(y)
        self.hspeed = self.vspeed = 0.0
        self.sprite_index = sprite
        self.image_index = 0
        self.image_xscale = self.image_yscale = 1.0
        self.image_angle = 0
        self.image_blend = 0xFFFFFF
        self.image_alpha = 1.0
        self.depth = depth
        instances[self.id] = self

    def Draw(self):
        if self.sprite_index is not None:
            draw_sprite_ext(self.sprite_index, self.image_index, self.x, self.y,
                            self.image_xscale, self.image_yscale, self.image_angle,
                            self.image_blend, self.image_alpha)


class ObjectInstanceZero(ObjectInstance):
    """The instance of object 0 (`all`/`other` resolve through it in scripts)."""


# -- particles ------------------------------------------------------------------------------

class py_ParticleSystem:
    """A particle system: each particle a [x, y, dx, dy, ttl, colour] list, drawn as a dot."""

    def __init__(self, depth=0):
        self.depth = depth
        self.particles = []

    def burst(self, x, y, count, speed=2.0, ttl=30, colour=0xFFFFFF):
        for n in range(count):
            angle = 2 * math.pi * n / max(count, 1)
            self.particles.append([x, y, speed * math.cos(angle), speed * math.sin(angle), ttl, colour])

    def py_RealDraw(self):
        surface = pygame.display.get_surface()
        alive = []
        for p in self.particles:
            p[0] += p[2]
            p[1] += p[3]
            p[4] -= 1
            if p[4] > 0:
                surface.fill(color_to_rgb(p[5]), (int(p[0]), int(p[1]), 2, 2))
                alive.append(p)
        self.particles = alive


# -- drawing --------------------------------------------------------------------------------

# Transformed images kept per sprite; past this the least recently drawn one makes room, so a
# sprite that turns through every angle at many scales does not grow its cache without end.
SCALECACHE_LIMIT = 512


def draw_sprite_ext(sprite, subimg, x, y, xscale, yscale, angle, colour, alpha):
    """Draws frame `subimg` of `sprite` scaled, rotated, tinted and faded, with the sprite's
    origin at point (x, y) of the display. The transformed frame comes from the sprite's
    scale cache, and is built there by quorvel the first time these parameters are drawn."""
    import quorvel

    frames = sprite.subimages
    if not frames:
        raise IndexError(f"draw_sprite_ext(): sprite {sprite.name!r} has no frames to draw")
    frame = int(subimg) % len(frames)
    fw, fh = frames[frame].get_size()
    w, h = int(fw * xscale), int(fh * yscale)
    if w == 0 or h == 0:
        return
    clockwise = int(angle)
    screen = pygame.display.get_surface()
    colori = screen.map_rgb(color_to_rgb(colour))
    opacity = min(255, max(0, int(alpha * 255 + 0.5)))
    # The frame's own Surface, not its index, names the source: a sprite given new subimages
    # must not be drawn from images of the old ones.
    key = (frames[frame], w, h, clockwise, colori, opacity)
    cache = getattr(sprite, "scalecache", None)  # gone after pickling; quorvel makes a new one
    image = cache.pop(key, None) if cache is not None else None
    if image is not None:
        cache[key] = image  # the dict keeps drawing order: its first key is the least recent
    else:
        if cache is not None and len(cache) >= SCALECACHE_LIMIT:
            del cache[next(iter(cache))]
        image = quorvel.sprite_scalecache_add(sprite, key, frame, w, h, clockwise, colour, colori,
                                              opacity, 0)
    screen.blit(image, _origin_offset(sprite, image, xscale, yscale, w, h, clockwise, x, y))


def _origin_offset(sprite, image, xscale, yscale, w, h, clockwise, x, y):
    """Where `image` goes so that the sprite's origin lands on (x, y): the origin scaled and
    mirrored with the frame, then turned about the frame's centre as the rotation turned it
    (counter-clockwise on the screen)."""
    ox = sprite.xorigin * abs(xscale)
    oy = sprite.yorigin * abs(yscale)
    if xscale < 0:
        ox = abs(w) - ox
    if yscale < 0:
        oy = abs(h) - oy
    if clockwise:
        dx, dy = ox - abs(w) / 2, oy - abs(h) / 2
        turn = math.radians(clockwise)
        ox = image.get_width() / 2 + dx * math.cos(turn) + dy * math.sin(turn)
        oy = image.get_height() / 2 - dx * math.sin(turn) + dy * math.cos(turn)
    return round(x - ox), round(y - oy)


# -- wiring ---------------------------------------------------------------------------------

def boot(screen):
    """Hands quorvel the display and the registry objects, as a runtime does at start-up."""
    import quorvel

    quorvel.set_SDL_screen(screen)
    quorvel.RegisterInstancesDict(instances, ObjectInstance, ObjectInstanceZero, py_ParticleSystem)
    return quorvel
