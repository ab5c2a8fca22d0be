"""A frame of a room drawn in pure Python, as the runtime draws it without quorvel: the
reference that quorvel's Room_Draw is compared with, pixel for pixel in the tests and for
speed in the benchmarks.

It uses the host's own drawing (zelapi.draw_sprite_ext, zelapi.draw_rectangle, the room's
backgrounds) and the same rules: the view follows its object within the room, a view that is
moved or scaled gets a port-sized surface for its backgrounds, particle systems draw in view
0 only, and an instance's draw handler is resolved on its first draw and kept in py_Draw.
"""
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
    """The first draw of an instance: its draw code (run at once), or 1 for the sprite."""
    actions = inst.object_index.py_objectdata.events[8]
    if not actions:
        inst.py_Draw = 1
        return
    inst.py_Draw = actions[0].python
    run_as(inst, inst.py_Draw)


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
        port = pygame.Surface((int(room.view_wport[v]), int(room.view_hport[v])), 0, surface)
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
            resolve(o)
        elif type(handler) is int:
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
