"""A frame of a room drawn in pure Python, as the runtime draws it without quorvel: the
reference that quorvel's Room_Draw is compared with, pixel for pixel in the tests and for
speed in the benchmarks.

It uses the host's own drawing (zelapi.draw_sprite_ext, zelapi.draw_rectangle, the room's
backgrounds; `sprite_drawing` is the host's draw_sprite_ext as a careful author writes it for
one display, and `PySystem` a particle system in Python) and the same rules: the view follows its object within the room, a view that is
moved or scaled gets a port-sized surface for its backgrounds, particle systems draw in view
0 only, and an instance's draw handler is resolved on its first draw and kept in py_Draw.
"""
import struct
import time

import pygame

import zel6
import zelapi

_counter = {"second": -1, "frames": 0}


def count_frame():
    now = int(time.time())
    if now != _counter["second"]:
        zelapi.fps = _counter["frames"]
        _counter["second"], _counter["frames"] = now, 0
    _counter["frames"] += 1


def first_instance(definition):
    if len(definition.instances):
        return definition.instances[0]
    for child in definition.children:
        found = first_instance(child)
        if found is not None:
            return found
    return None


def follow(room, v):
    f = int(room.view_object[v])
    if f < 0 or f >= len(zel6.game.objects):
        return
    inst = first_instance(zel6.game.objects[f])
    if inst is None:
        return
    nx = float(inst.x) - room.view_hborder[v]
    ny = float(inst.y) - room.view_vborder[v]
    if nx < 0:
        nx = 0
    elif nx + room.view_wview[v] > room.room_width:
        nx = room.room_width - room.view_wview[v]
    if ny < 0:
        ny = 0
    elif ny + room.view_hview[v] > room.room_height:
        ny = room.room_height - room.view_hview[v]
    room.view_xview[v], room.view_yview[v] = nx, ny


def run_as(inst, code):
    zelapi.py_self_stack.append(zelapi.self)
    zelapi.self = inst
    try:
        exec(code, zelapi.__dict__)
    finally:
        zelapi.self = zelapi.py_self_stack.pop()


def resolve(inst):
    """The first draw of an instance: its handler, the draw code or 1 for the sprite, kept
    in py_Draw and drawn with at once."""
    actions = inst.object_index.py_objectdata.events[8]
    inst.py_Draw = actions[0].python if actions else 1
    return inst.py_Draw


def draw_view(room, surface, v, drawing):
    follow(room, v)
    room.view_current = v
    xview, yview = room.view_xview[v], room.view_yview[v]
    xport, yport = room.view_xport[v], room.view_yport[v]
    wview, hview = room.view_wview[v], room.view_hview[v]
    if xport == 0 and yport == 0 and surface.get_size() == (wview, hview):
        zel6.view_xscale = zel6.view_yscale = 1
        zel6.Room_DrawBackgrounds(room, surface, float(xview), float(yview))
    else:
        zel6.view_xscale = room.view_wport[v] / wview
        zel6.view_yscale = room.view_hport[v] / hview
        port = type(surface)((int(room.view_wport[v]), int(room.view_hport[v])), 0, surface)
        zel6.Room_DrawBackgrounds(room, port, float(xview), float(yview))
        surface.blit(port, (int(xport), int(yport)))
    particles = zelapi.py_ParticleSystem
    draw_sprite_ext = zelapi.draw_sprite_ext
    for o in drawing:
        if type(o) is particles:
            if v == 0 and o.py_automatic_draw:
                o.py_RealDraw(int(-xview), int(-yview))
            continue
        handler = getattr(o, "py_Draw", 0)
        if type(handler) is int and handler == 0:
            handler = resolve(o)
        if type(handler) is int:
            draw_sprite_ext(o.sprite_index, o.image_index, o.x, o.y, o.image_xscale,
                            o.image_yscale, o.image_angle, o.image_blend, o.image_alpha)
        else:
            run_as(o, handler)


def draw_tiles(room, surface):
    if not room.tiles:
        return
    backgrounds = zelapi.game.backgrounds
    for tile in room.tiles:
        image = backgrounds[tile.background_idx].surf
        surface.blit(image, (tile.x, tile.y), (tile.tilex, tile.tiley, tile.w, tile.h))


def draw_frame(room, surface):
    """One frame of `room` on `surface`."""
    count_frame()
    drawing = tuple(room.drawn_objects)
    if room.view_enabled:
        for v in range(8):
            if room.view_visible[v]:
                draw_view(room, surface, v, drawing)
        return
    zel6.view_xscale = zel6.view_yscale = 1
    room.DrawBackgrounds(surface, 0, 0)
    draw_tiles(room, surface)
    room.view_current = 0
    for o in drawing:
        o.Draw()


def sprite_drawing(screen, blit=None):
    """zelapi.draw_sprite_ext for drawing on `screen`, the same pixels from the same scale
    cache, with what does not change between calls looked up once: the display, its colour
    mapping (kept per colour), the cache builder and the host's placing of the origin. `blit` (default screen.blit)
    places the images."""
    import quorvel

    blit = blit or screen.blit
    scalecache_add = quorvel.sprite_scalecache_add
    limit = zelapi.SCALECACHE_LIMIT
    sw, sh = screen.get_size()
    pixels = {}
    origin_offset = zelapi._origin_offset
    api, host = zelapi, zel6

    def draw_sprite_ext(sprite, subimg, x, y, xscale, yscale, angle, colour, alpha):
        room = api.room
        if room is not None:
            v = room.view_current
            vxs, vys = host.view_xscale, host.view_yscale
            x = (x - room.view_xview[v]) * vxs + room.view_xport[v]
            y = (y - room.view_yview[v]) * vys + room.view_yport[v]
            xscale, yscale = xscale * vxs, yscale * vys
        frames = sprite.subimages
        if not frames:
            raise IndexError(f"draw_sprite_ext(): sprite {sprite.name!r} has no frames to draw")
        frame = int(subimg) % len(frames)
        image = frames[frame]
        fw, fh = image.get_size()
        w, h = int(fw * xscale), int(fh * yscale)
        if w == 0 or h == 0:
            return
        clockwise = int(angle)
        colori = pixels.get(colour)
        if colori is None:
            colori = pixels[colour] = screen.map_rgb(api.color_to_rgb(colour))
        opacity = min(255, max(0, int(alpha * 255 + 0.5)))
        key = (image, w, h, clockwise, colori, opacity)
        cache = sprite.scalecache
        image = cache.pop(key, None) if cache is not None else None
        if image is not None:
            cache[key] = image
        else:
            if cache is not None and len(cache) >= limit:
                del cache[next(iter(cache))]
            image = scalecache_add(sprite, key, frame, w, h, clockwise, colour, colori, opacity, 0)
        left, top = origin_offset(sprite, image, xscale, yscale, w, h, clockwise, x, y)
        iw, ih = image.get_size()
        if left >= sw or top >= sh or left + iw <= 0 or top + ih <= 0:
            return
        blit(image, (left, top))

    return draw_sprite_ext


def f32(value):
    """`value` in single precision, as quorvel keeps a particle's position."""
    return struct.unpack("f", struct.pack("f", value))[0]


class PySystem:
    """A particle system in Python for the frame: particles that stay where they are born and
    live on, each added onto the display from its image with BLEND_ADD, centred on its point
    (as quorvel draws an additive particle of its shape's own size and colour)."""

    def __init__(self, screen, image, points, scale=1.0, port=(0, 0), blit=None):
        self.blit = blit or screen.blit
        self.image = image
        self.scale, self.port = scale, port
        self.ttl = [10**9] * len(points)
        self.points = [(f32(x), f32(y)) for x, y in points]

    def py_RealDraw(self, dx=0, dy=0):
        if isinstance(dx, tuple):
            dx, dy = dx
        dx, dy = int(self.port[0] + dx * self.scale), int(self.port[1] + dy * self.scale)
        image, blit, add = self.image, self.blit, pygame.BLEND_ADD
        hw, hh = image.get_width() >> 1, image.get_height() >> 1
        ttl = self.ttl
        for n, (x, y) in enumerate(self.points):
            ttl[n] -= 1
            blit(image, (int(f32(dx + x)) - hw, int(f32(dy + y)) - hh), None, add)
