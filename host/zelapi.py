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

def draw_sprite_ext(sprite, subimg, x, y, xscale, yscale, angle, colour, alpha):
    """Draws frame `subimg` of `sprite` scaled, rotated, tinted and faded, with the sprite's
    origin at room point (x, y) of the display."""
    frames = sprite.subimages
    image = frames[int(subimg) % len(frames)]
    w, h = image.get_size()
    if (xscale, yscale) != (1, 1):
        image = pygame.transform.scale(image, (max(1, int(abs(w * xscale))), max(1, int(abs(h * yscale)))))
        image = pygame.transform.flip(image, xscale < 0, yscale < 0)
    if angle:
        image = pygame.transform.rotate(image, angle)
    if __color_to_int(colour) != 0xFFFFFF or alpha < 1:
        image = image.copy()
        if __color_to_int(colour) != 0xFFFFFF:
            image.fill(color_to_rgb(colour), special_flags=pygame.BLEND_RGB_MULT)
        if alpha < 1:
            image.fill((255, 255, 255, int(alpha * 255)), special_flags=pygame.BLEND_RGBA_MULT)
    screen = pygame.display.get_surface()
    screen.blit(image, (int(x - sprite.xorigin * xscale), int(y - sprite.yorigin * yscale)))


# -- wiring ---------------------------------------------------------------------------------

def boot(screen):
    """Hands quorvel the display and the registry objects, as a runtime does at start-up."""
    import quorvel

    quorvel.set_SDL_screen(screen)
    quorvel.RegisterInstancesDict(instances, ObjectInstance, ObjectInstanceZero, py_ParticleSystem)
    return quorvel
