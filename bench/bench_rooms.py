"""Rooms and instances against what a runtime without quorvel does: InstanceList.remove against
list.remove of the same item, each timed as a remove and a re-insert at the same position so
that every run sees the same 1,000 items; a whole frame of a busy two-view room (roomscene)
drawn by Room_Draw against the runtime's pure-Python frame (pyframe), and one sprite drawn
from the scale cache by quorvel.draw_sprite_ext against the host's Python draw_sprite_ext."""
import pygame

import quorvel
import zel6
import zelapi
from harness import loop
from quorvel import InstanceList
from scene import display

import pyframe
import roomscene

HOST_DRAW_SPRITE_EXT = zelapi.draw_sprite_ext
HOST_DRAW_RECTANGLE = zelapi.draw_rectangle


def run_instancelist(bench, group):
    items = [zelapi.ObjectInstance() for _ in range(1000)]
    stmt = "l.remove(x); l.insert(500, x)"
    bench.compare("InstanceList.remove at 500 of 1000", "InstanceList", "list.remove",
                  loop(stmt, {"l": InstanceList(items), "x": items[500]}),
                  loop(stmt, {"l": list(items), "x": items[500]}), group=group)


class PlainInstance:
    """An instance of a plain class with the host instance's attributes, as before ZelInstance."""

    def __init__(self):
        self.id, self.x, self.y, self.hspeed, self.vspeed = 1, 2.0, 3.0, 0.0, 0.0
        self.sprite_index, self.image_index, self.image_xscale, self.image_yscale = None, 0, 1.0, 1.0
        self.image_angle, self.image_blend, self.image_alpha, self.depth = 0, 0xFFFFFF, 1.0, 0


def run_instance_attributes(bench, group):
    """Game code reading and writing an instance's attributes: a drawing attribute (a field of
    ZelInstance) and another (in the instance's dictionary), on the host's instance against
    an instance of a plain class."""
    ours, plain = zelapi.ObjectInstance(2, 3), PlainInstance()
    for stmt, what in (("o.x", "self.x read"), ("o.hspeed", "self.hspeed read"),
                       ("o.x = 1.5", "self.x write")):
        bench.compare(what, "zelapi.ObjectInstance (ZelInstance)", "plain class instance",
                      loop(stmt, {"o": ours}), loop(stmt, {"o": plain}), group=group)
    zelapi.instances.pop(ours.id, None)


def run_frame(bench, group):
    """Both frames draw the same room, a ZelRoom; each sets the runtime's drawing functions it uses (two
    stores), and quorvel's are the ones registered, as a runtime using quorvel registers them."""
    screen = pygame.display.get_surface()
    zelapi.draw_sprite_ext = quorvel.draw_sprite_ext
    zelapi.boot(screen)
    quorvel.random_seed(1)
    room = roomscene.build(quorvel, room=quorvel.ZelRoom())

    def with_quorvel():
        zelapi.draw_sprite_ext = quorvel.draw_sprite_ext
        zelapi.draw_rectangle = quorvel.draw_rectangle
        quorvel.Room_Draw(room, screen)

    def in_python():
        zelapi.draw_sprite_ext = HOST_DRAW_SPRITE_EXT
        zelapi.draw_rectangle = HOST_DRAW_RECTANGLE
        pyframe.draw_frame(room, screen)

    bench.compare("Room_Draw frame 2 views 1100 instances", "Room_Draw", "pure-Python frame",
                  with_quorvel, in_python, group=group)
    zelapi.draw_sprite_ext, zelapi.draw_rectangle = HOST_DRAW_SPRITE_EXT, HOST_DRAW_RECTANGLE
    zelapi.boot(screen)


def run_sprite(bench, group):
    """A 32 x 32 frame drawn in the unscaled view of the current room with each of the
    scene's mixes of scale, angle, tint and alpha in turn, all cache hits: the time per
    drawing."""
    roomscene.reset_game()
    room = zel6.init_room(quorvel.ZelRoom(), "rm_sprite", eight=quorvel.Floatlist8)
    zel6.set_view(room, 0, (0, 0, 640, 480), (0, 0, 640, 480))
    zelapi.room = room
    quorvel.Room_Draw(room, pygame.display.get_surface())  # the view and its scale, as in a frame
    sprite = quorvel.ZelSprite()
    sprite.name = "spr_bench"
    zel6.SpriteData_load_images(sprite, "spr_bench", 1)
    sprite.xorigin = sprite.yorigin = 16
    mixes = roomscene.drawing_mixes(24)
    for mix in mixes:
        HOST_DRAW_SPRITE_EXT(sprite, 0, 200.5, 150.25, *mix)

    def drawings(f):
        fn = loop("for m in mixes: f(s, 0, 200.5, 150.25, *m)", {"f": f, "s": sprite, "mixes": mixes},
                  ops=20)
        fn.ops *= len(mixes)  # times per drawing
        return fn

    bench.compare("draw_sprite_ext cache hit", "quorvel.draw_sprite_ext", "host draw_sprite_ext",
                  drawings(quorvel.draw_sprite_ext), drawings(HOST_DRAW_SPRITE_EXT), group=group)
    screen = pygame.display.get_surface()
    placed = pyframe.sprite_drawing(screen, lambda image, at: blits.append((image, at)))
    blits = []
    for mix in mixes:
        placed(sprite, 0, 200.5, 150.25, *mix)
    replay = loop("s.blits(b, False)", {"s": screen, "b": blits}, ops=20)
    replay.ops *= len(blits)
    bench.compare("draw_sprite_ext cache hit", "quorvel.draw_sprite_ext", "Surface.blits of the same images",
                  drawings(quorvel.draw_sprite_ext), replay, group=group)
    zelapi.room = None


def run(bench, group):
    display()
    run_instancelist(bench, group)
    run_instance_attributes(bench, group)
    run_frame(bench, group)
    run_sprite(bench, group)
