"""Small rooms for the room drawing tests: builders of rooms, objects and instances, and the
binding of the runtime's drawing functions to quorvel's or the host's."""
import pygame

import quorvel
import zel6
import zelapi

HOST_DRAW_SPRITE_EXT = zelapi.draw_sprite_ext
HOST_DRAW_RECTANGLE = zelapi.draw_rectangle
HOST_DRAW_BACKGROUNDS = zel6.Room_DrawBackgrounds


def bind(own):
    """The runtime's drawing functions: quorvel's (own) or the host's Python ones."""
    zelapi.draw_sprite_ext = quorvel.draw_sprite_ext if own else HOST_DRAW_SPRITE_EXT
    zelapi.draw_rectangle = quorvel.draw_rectangle if own else HOST_DRAW_RECTANGLE
    zel6.Room_DrawBackgrounds = quorvel.Room_DrawBackgrounds if own else HOST_DRAW_BACKGROUNDS
    zelapi.boot(pygame.display.get_surface())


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


def frame_shots(draw, room, step, frames=3):
    """The display after each of `frames` frames of `room` drawn by `draw` from black, with
    `step(room)` between them."""
    screen = pygame.display.get_surface()
    screen.fill((0, 0, 0))
    shots = []
    for _ in range(frames):
        draw(room, screen)
        shots.append(pixels(screen))
        step(room)
    return shots
