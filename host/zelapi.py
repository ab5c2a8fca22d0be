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

class Emitter:
    """Emits `rate` particles of `part_type` per step at a random point of its region
    (fractions of a particle carry over to the next step)."""

    def __init__(self, part_type, x1, y1, x2, y2, rate):
        self.part_type = part_type
        self.region = (x1, y1, x2, y2)
        self.rate = rate
        self._due = 0.0


class py_ParticleSystem:
    """A particle system run by quorvel: particle types made with the part_type_* calls,
    bursts and emitters, and one call per frame that steps every particle, draws the living
    ones and drops the dead ones. `counter` (a Beancounter) counts the living particles."""

    def __init__(self, depth=0):
        import quorvel

        self.depth = depth
        self.particles = []
        self.counter = quorvel.Beancounter()
        self.emitters = []
        self.py_automatic_draw = True
        self._dot_types = {}

    def dot_type(self, speed=2.0, ttl=30, colour=0xFFFFFF):
        """A glowing dot flying off in any direction and fading out, drawn additively."""
        import quorvel

        key = (speed, ttl, colour)
        t = self._dot_types.get(key)
        if t is None:
            t = quorvel.part_type_create()
            quorvel.part_type_shape(t, _dot_shape())
            quorvel.part_type_blend(t, 1)
            quorvel.part_type_speed(t, speed * 0.5, speed, 0, 0)
            quorvel.part_type_direction(t, 0, 360, 0, 0)
            quorvel.part_type_life(t, max(1, ttl // 2), ttl + 1)
            quorvel.part_type_color3(t, 0xFFFFFF, colour, colour)
            quorvel.part_type_alpha3(t, 1.0, 0.8, 0.0)
            self._dot_types[key] = t
        return t

    def burst(self, x, y, count, speed=2.0, ttl=30, colour=0xFFFFFF, part_type=None):
        """`count` new particles at (x, y): of `part_type`, or glowing dots."""
        import quorvel

        if part_type is None:
            part_type = self.dot_type(speed, ttl, colour)
        quorvel.particles_burst(part_type, x, y, int(count), self.particles, self.counter)

    def add_emitter(self, part_type, x1, y1, x2, y2, rate):
        emitter = Emitter(part_type, x1, y1, x2, y2, rate)
        self.emitters.append(emitter)
        return emitter

    def remove_emitter(self, emitter):
        self.emitters.remove(emitter)

    def _emit(self):
        import random

        import quorvel

        for e in self.emitters:
            e._due += e.rate
            n, e._due = int(e._due), e._due - int(e._due)
            x1, y1, x2, y2 = e.region
            for _ in range(n):
                quorvel.particles_burst(e.part_type, random.uniform(x1, x2), random.uniform(y1, y2),
                                        1, self.particles, self.counter)

    def count(self):
        return int(self.counter)

    def py_RealDraw(self, dx=0, dy=0):
        """One frame, drawn on the display with the view's offsets: (dx, dy) or one tuple."""
        import quorvel

        if isinstance(dx, tuple):
            dx, dy = dx
        self._emit()
        return quorvel.particles_step_and_render(self.particles, int(dx), int(dy))

    def Draw(self):
        """One frame in a room without views."""
        return self.py_RealDraw(0, 0)

    def step(self):
        """One frame without drawing."""
        import quorvel

        self._emit()
        return quorvel.particles_step(self.particles)


def _dot_shape(size=5):
    """A soft white dot laid out like the display, black (adding nothing) around it."""
    screen = pygame.display.get_surface()
    dot = pygame.Surface((size, size), 0, screen)
    dot.fill((0, 0, 0))
    c = (size - 1) / 2
    for y in range(size):
        for x in range(size):
            level = max(0.0, 1.0 - math.hypot(x - c, y - c) / (c + 0.75))
            dot.set_at((x, y), (int(255 * level),) * 3)
    return dot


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
