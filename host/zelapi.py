"""Game runtime stand-in, module ``zelapi``: the scripting namespace.

Draw code runs with this module's dictionary as its globals, where ``quorvel`` is the module
itself (imported once this module is registered, so that quorvel finds it when it is imported
first from here; before the instances, whose base type it gives); quorvel reads ``self``,
``fps``, ``game``, ``room``, ``py_self_stack``, ``py_draw_props``, ``py_ParticleSystem``,
``draw_sprite_ext``, ``__color_to_int`` and ``pygame`` here.
"""
import math
import struct

import pygame

import zel6

self = None  # the instance whose code is running
fps = 0
game = zel6.game
room = None
py_self_stack = []  # saved `self` values while draw code runs nested


class DrawProps:
    """The current drawing colour (any colour pygame takes: a Color, (r, g, b), or an int
    pixel value of the display) and alpha (0 to 1)."""

    def __init__(self):
        self.color = (255, 255, 255)
        self.alpha = 1.0


py_draw_props = DrawProps()


def colour_value(colour):
    """A script colour value (red in bits 0-7, green 8-15, blue 16-23) from an int, a pygame
    Color or an (r, g, b) sequence."""
    if isinstance(colour, (int, float)):
        return int(colour) & 0xFFFFFF
    r, g, b = tuple(colour)[:3]
    return int(r) | (int(g) << 8) | (int(b) << 16)


def color_to_rgb(colour):
    value = colour_value(colour)
    return (value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF)


def __color_to_int(colour):
    """The display's pixel value of a drawing colour (an int is one already, as for pygame)."""
    if isinstance(colour, int):
        return colour
    return pygame.display.get_surface().map_rgb(colour)


# -- instances ------------------------------------------------------------------------------

import quorvel  # noqa: E402  (for draw code and the instances' base type)

instances = {}  # instance id -> instance


class ObjectInstance(quorvel.ZelInstance):
    """Base of every object instance; each gets the next id from 100001 on. Its drawing
    attributes are quorvel.ZelInstance's fields, which Room_Draw reads directly."""

    next_id = 100001

    def __init__(self, x=0.0, y=0.0, sprite=None, depth=0, obj=None):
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
        self.object_index = obj  # the object definition (zel6.ObjectDefinition)
        if obj is not None:
            obj.instances.append(self)
        instances[self.id] = self

    def Draw(self):
        """Drawn without views: the object's draw actions with this instance as `self`, or
        else the sprite."""
        actions = self.object_index.py_objectdata.events[8] if self.object_index else ()
        if actions:
            py_self_stack.append(globals()["self"])
            globals()["self"] = self
            try:
                for action in actions:
                    exec(action.python, globals())
            finally:
                globals()["self"] = py_self_stack.pop()
        elif self.sprite_index is not None:
            draw_sprite_ext(self.sprite_index, self.image_index, self.x, self.y,
                            self.image_xscale, self.image_yscale, self.image_angle,
                            self.image_blend, self.image_alpha)

    def __getstate__(self):
        """Saved without compiled code (code does not pickle): a resolved draw handler that is
        code is resolved again when the loaded instance is first drawn, and draw code text
        compiled by Room_Compile is compiled again on loading."""
        state = super().__getstate__()
        if not isinstance(state.get("py_Draw", 0), int):
            del state["py_Draw"]
        if isinstance(state.get("draw_code"), str):
            state.pop("draw_code_c", None)
        return state

    def __setstate__(self, state):
        super().__setstate__(state)
        if isinstance(state.get("draw_code"), str):
            self.draw_code_c = compile(self.draw_code, f"<draw {type(self).__name__}>", "exec")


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

    def __init__(self, depth=0, scale=1.0, port=(0, 0)):
        """`scale` and `port`: a system drawn in a scaled view keeps its particles in the
        port's pixels (a room point p at p * scale) and is drawn at the port's position."""
        self.depth = depth
        self.scale = scale
        self.port = port
        self.particles = []
        self.counter = quorvel.Beancounter()
        self.emitters = []
        self.py_automatic_draw = True

    def dot_type(self, speed=2.0, ttl=30, colour=0xFFFFFF):
        """A glowing dot flying off in any direction and fading out, drawn additively."""
        return dot_type(speed, ttl, colour)

    def __getstate__(self):
        """Saved with its particles, which a loaded system counts again."""
        state = dict(self.__dict__)
        del state["counter"]
        return state

    def __setstate__(self, state):
        self.__dict__.update(state)
        self.counter = quorvel.Beancounter()
        for particle in self.particles:
            quorvel.CParticle_attach_beancounter(particle, self.counter)

    def burst(self, x, y, count, speed=2.0, ttl=30, colour=0xFFFFFF, part_type=None):
        """`count` new particles at (x, y): of `part_type`, or glowing dots."""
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
        if isinstance(dx, tuple):
            dx, dy = dx
        dx, dy = self.port[0] + dx * self.scale, self.port[1] + dy * self.scale
        self._emit()
        return quorvel.particles_step_and_render(self.particles, int(dx), int(dy))

    def Draw(self):
        """One frame in a room without views."""
        return self.py_RealDraw(0, 0)

    def step(self):
        """One frame without drawing."""
        self._emit()
        return quorvel.particles_step(self.particles)


dot_types = {}  # (speed, ttl, colour) -> the particle type dot_type made for them


def dot_type(speed=2.0, ttl=30, colour=0xFFFFFF):
    """The particle type of a glowing dot flying off in any direction and fading out, drawn
    additively; made once per (speed, ttl, colour), which a saved game refers to it by."""
    key = (speed, ttl, colour)
    t = dot_types.get(key)
    if t is None:
        t = quorvel.part_type_create()
        quorvel.part_type_shape(t, _dot_shape())
        quorvel.part_type_blend(t, 1)
        quorvel.part_type_speed(t, speed * 0.5, speed, 0, 0)
        quorvel.part_type_direction(t, 0, 360, 0, 0)
        quorvel.part_type_life(t, max(1, ttl // 2), ttl + 1)
        quorvel.part_type_color3(t, 0xFFFFFF, colour, colour)
        quorvel.part_type_alpha3(t, 1.0, 0.8, 0.0)
        dot_types[key] = t
    return t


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
    origin at room point (x, y) mapped through the current view (the view's scale scales
    the sprite too). The transformed frame comes from the sprite's
    scale cache, and is built there by quorvel the first time these parameters are drawn."""
    xview, yview, xport, yport, vxs, vys = _current_view()
    x, y = (x - xview) * vxs + xport, (y - yview) * vys + yport
    xscale, yscale = xscale * vxs, yscale * vys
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
    left, top = _origin_offset(sprite, image, xscale, yscale, w, h, clockwise, x, y)
    sw, sh = screen.get_size()
    if left >= sw or top >= sh or left + image.get_width() <= 0 or top + image.get_height() <= 0:
        return  # wholly off the display; pygame's blit must not see far positions
    screen.blit(image, (left, top))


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


def _current_view():
    """(xview, yview, xport, yport, xscale, yscale) of the view being drawn: room point p
    shows at (p - view) * scale + port. The identity while no room is current."""
    if room is None:
        return 0, 0, 0, 0, 1, 1
    v = room.view_current
    return (room.view_xview[v], room.view_yview[v], room.view_xport[v], room.view_yport[v],
            zel6.view_xscale, zel6.view_yscale)


def _f32(value):
    """`value` stored in single precision."""
    return struct.unpack("f", struct.pack("f", value))[0]


def _round_half_away(value):
    whole = math.floor(abs(value))
    if abs(value) - whole >= 0.5:
        whole += 1
    return math.copysign(whole, value)


def _blend_rect(surface, x1, y1, x2, y2, pixel, alpha):
    """p <- p * (255 - a) / 256 + pixel * a / 256 per channel, truncated, over
    x1 <= x < x2, y1 <= y < y2 cut to the surface; the top byte becomes 0. Through numpy
    where it is installed, else through byte tables, which give the same bytes slower."""
    w, h = surface.get_size()
    x1, y1, x2, y2 = max(x1, 0), max(y1, 0), min(x2, w), min(y2, h)
    if x1 >= x2 or y1 >= y2:
        return
    try:
        import numpy
    except ImportError:
        _blend_rect_by_tables(surface, x1, y1, x2, y2, pixel, alpha & 0xFF)
        return
    a = numpy.uint32(alpha & 0xFF)
    add = numpy.uint32((((pixel & 0xFF00FF) * int(a)) >> 8 & 0xFF00FF)
                       + (((pixel & 0xFF00) * int(a)) >> 8 & 0xFF00))
    pixels = pygame.surfarray.pixels2d(surface)
    try:
        region = pixels[x1:x2, y1:y2]
        neg = numpy.uint32(255) - a
        rb = ((region & numpy.uint32(0xFF00FF)) * neg >> numpy.uint32(8)) & numpy.uint32(0xFF00FF)
        g = ((region & numpy.uint32(0xFF00)) * neg >> numpy.uint32(8)) & numpy.uint32(0xFF00)
        region[...] = rb + g + add
    finally:
        del pixels


def _blend_rect_by_tables(surface, x1, y1, x2, y2, pixel, a):
    """_blend_rect without numpy: the channels of a 32-bit pixel never carry into each other
    here, so each of the three low bytes goes through a table of its 256 results
    (little-endian pixels)."""
    tables = [bytes((c * (255 - a) >> 8) + (((pixel >> shift) & 0xFF) * a >> 8) for c in range(256))
              for shift in (0, 8, 16)]
    pitch, width = surface.get_pitch(), 4 * (x2 - x1)
    buffer = surface.get_buffer()
    try:
        data = bytearray(buffer.raw)
        for y in range(y1, y2):
            start = y * pitch + 4 * x1
            row = data[start:start + width]
            for byte, table in enumerate(tables):
                row[byte::4] = row[byte::4].translate(table)
            row[3::4] = bytes(x2 - x1)
            data[start:start + width] = row
        buffer.write(bytes(data))
    finally:
        del buffer


def draw_rectangle(x1, y1, x2, y2, outline=0.0):
    """The rectangle from room point (x1, y1) to (x2, y2) in the drawing colour, mapped
    through the current view of `room` (halves rounded away from zero, single precision):
    drawn by pygame at alpha 1, else blended into the display; filled, or outlined one pixel
    wide when `outline` is set."""
    x1, y1, x2, y2, outline = (_f32(float(v)) for v in (x1, y1, x2, y2, outline))
    v = room.view_current
    sx, sy = zel6.view_xscale, zel6.view_yscale
    x1, x2 = (_f32(_round_half_away((x - room.view_xview[v]) * sx) + room.view_xport[v])
              for x in (x1, x2))
    y1, y2 = (_f32(_round_half_away((y - room.view_yview[v]) * sy) + room.view_yport[v])
              for y in (y1, y2))
    alpha = _f32(float(py_draw_props.alpha))
    color = py_draw_props.color
    screen = pygame.display.get_surface()
    if alpha == 1.0:
        rect = (x1, y1, _f32(x2 - x1), _f32(y2 - y1))
        if outline >= 0.5 or outline <= -0.5:
            pygame.draw.rect(screen, color, rect, 1)
        else:
            screen.fill(color, rect)
        return
    product = _f32(alpha * 255.0)
    a = int(product) & 0xFF if product > 0 else 0
    pixel = __color_to_int(color)
    ix1, iy1, ix2, iy2 = (int(v) for v in (x1, y1, x2, y2))
    if not (outline > 0.5 or outline <= -0.5):
        _blend_rect(screen, ix1, iy1, ix2, iy2, pixel, a)
    elif ix2 > ix1 and iy2 > iy1:
        _blend_rect(screen, ix1, iy1, ix2, iy1 + 1, pixel, a)
        if iy2 - 1 > iy1:
            _blend_rect(screen, ix1, iy2 - 1, ix2, iy2, pixel, a)
        if iy2 - iy1 > 2:
            _blend_rect(screen, ix1, iy1 + 1, ix1 + 1, iy2 - 1, pixel, a)
            if ix2 - 1 > ix1:
                _blend_rect(screen, ix2 - 1, iy1 + 1, ix2, iy2 - 1, pixel, a)


# -- wiring ---------------------------------------------------------------------------------

def publish(**names):
    """Puts `names` into this namespace, where draw code reads them as globals:
    `zelapi.publish(score=score)`. A type checker accepts the call, where it would refuse an
    assignment to a name the module does not define (`zelapi.score = score`)."""
    globals().update(names)


def boot(screen):
    """Hands quorvel the display and the registry objects, as a runtime does at start-up."""
    quorvel.set_SDL_screen(screen)
    quorvel.RegisterInstancesDict(instances, ObjectInstance, ObjectInstanceZero, py_ParticleSystem)
    return quorvel

