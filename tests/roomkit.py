"""Small rooms for the room drawing tests: a fixture that leaves the host as it found it,
and builders of rooms, objects and instances."""
import os
import sys

import pygame
import pytest

import quorvel
import quorvel_testhooks as testhooks
import zel6
import zelapi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "bench"))

HOST_DRAW_SPRITE_EXT = zelapi.draw_sprite_ext
HOST_DRAW_RECTANGLE = zelapi.draw_rectangle
HOST_DRAW_BACKGROUNDS = zel6.Room_DrawBackgrounds


def bind(own):
    """The runtime's drawing functions: quorvel's (own) or the host's Python ones."""
    zelapi.draw_sprite_ext = quorvel.draw_sprite_ext if own else HOST_DRAW_SPRITE_EXT
    zelapi.draw_rectangle = quorvel.draw_rectangle if own else HOST_DRAW_RECTANGLE
    zel6.Room_DrawBackgrounds = quorvel.Room_DrawBackgrounds if own else HOST_DRAW_BACKGROUNDS
    zelapi.boot(pygame.display.get_surface())


@pytest.fixture
def game(screen):
    """An empty game and a clean host; everything put back afterwards."""
    saved = {name: list(getattr(zel6.game, name)) for name in ("sprites", "backgrounds", "rooms", "objects")}
    for name in saved:
        getattr(zel6.game, name).clear()
    zelapi.py_self_stack.clear()
    zelapi.self = None
    zelapi.py_draw_props.color, zelapi.py_draw_props.alpha = (255, 255, 255), 1.0
    yield zel6.game
    for name, items in saved.items():
        getattr(zel6.game, name)[:] = items
    zelapi.room = None
    zelapi.self = None
    zelapi.py_self_stack.clear()
    zelapi.py_draw_props.color, zelapi.py_draw_props.alpha = (255, 255, 255), 1.0
    zel6.view_xscale = zel6.view_yscale = 1.0
    testhooks.set_frame_clock(None)
    bind(False)


def make_room(kind="plain", width=640, height=480):
    if kind == "zelroom":
        room = zel6.init_room(quorvel.ZelRoom(), "rm", width, height, eight=quorvel.Floatlist8)
    else:
        room = zel6.Room("rm", width, height)
    room.draw_bgcolor = 0
    zel6.game.rooms.append(room)
    zelapi.room = room
    return room


def sprite(colour=(200, 40, 40), size=(8, 8)):
    frame = pygame.Surface(size, pygame.SRCALPHA, 32)
    frame.fill(colour + (255,))
    s = quorvel.ZelSprite()
    s.name = "spr"
    s.subimages = [frame]
    s.w, s.h = size
    zel6.game.sprites.append(s)
    return s


def instance(room, x=0, y=0, draw=None, spr=None, obj=None, depth=0):
    """An instance added to `room`: of object `obj`, or of a new object whose draw event
    runs the source texts in `draw`."""
    obj = obj or zel6.ObjectDefinition("obj", draw=draw or ())
    inst = zelapi.ObjectInstance(x, y, spr, depth, obj=obj)
    zel6.Room_AddInstance(room, inst)
    room.drawn_objects.append(inst)
    return inst


def pixels(surface):
    return pygame.image.tostring(surface, "RGBX")
