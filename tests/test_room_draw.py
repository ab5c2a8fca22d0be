"""Room_Draw: the frame counter, rooms with and without views, following, the view scale
and port, particle systems, draw handler resolution, errors held through a frame, and whole
frames compared with the runtime's pure-Python frame."""

import pygame
import pytest

import quorvel
import quorvel_testhooks as testhooks
import zel6
import zelapi
from conftest import run_python, SURFACE_NAME
from roomkit import bind, frame_shots, instance, make_room, sprite

import pyframe
import roomscene


@pytest.fixture
def log(monkeypatch):
    """A list in the scripting namespace that draw code appends to."""
    entries = []
    monkeypatch.setattr(zelapi, "log", entries, raising=False)
    return entries


def drawn_area(surface):
    """The bounding rectangles of the pixels that are not black."""
    mask = pygame.mask.from_threshold(surface, (0, 0, 0, 255), (1, 1, 1, 255))
    mask.invert()
    return mask.get_bounding_rects()


def tile(x, y, tilex=0, tiley=0, w=8, h=8, background_idx=0, depth=0):
    t = quorvel.RoomTileData()
    t.x, t.y, t.tilex, t.tiley, t.w, t.h = x, y, tilex, tiley, w, h
    t.background_idx, t.layer_depth = background_idx, depth
    return t


def background(colour, size=(16, 16)):
    b = quorvel.BackgroundData()
    b.name = "bg"
    b.surf = pygame.Surface(size, 0, 32)
    b.surf.fill(colour)
    zel6.game.backgrounds.append(b)
    return b


# -- the frame counter ------------------------------------------------------------------------

def test_frames_are_counted_per_second(game, screen):
    room = make_room()
    testhooks.set_frame_clock(1000)
    quorvel.Room_Draw(room, screen)  # a new second: publishes the count of the old one
    for _ in range(59):
        quorvel.Room_Draw(room, screen)
    zelapi.fps = "untouched"
    quorvel.Room_Draw(room, screen)
    assert zelapi.fps == "untouched" and testhooks.state()["current_fps"] == 61
    testhooks.set_frame_clock(1001)
    quorvel.Room_Draw(room, screen)
    assert zelapi.fps == 61 and testhooks.state()["current_fps"] == 1
    testhooks.set_frame_clock(990)  # a clock going back also starts a new second
    quorvel.Room_Draw(room, screen)
    assert zelapi.fps == 1 and testhooks.state()["this_second"] == 990


def test_the_first_frame_publishes_zero():
    result = run_python(
        "import pygame, zel6, zelapi, quorvel, quorvel_testhooks as testhooks\n"
        "pygame.display.init(); s = pygame.display.set_mode((64, 64), 0, 32); zelapi.boot(s)\n"
        "quorvel.Room_Draw(zel6.Room(), s)\n"
        "print(zelapi.fps, testhooks.state()['current_fps'])\n")
    assert result.returncode == 0, result.stderr
    assert result.stdout.split() == ["0", "1"]


# -- without views ---------------------------------------------------------------------------

@pytest.mark.parametrize("kind", ["plain", "zelroom"])
def test_without_views_backgrounds_then_tiles_then_objects(game, screen, log, kind, monkeypatch):
    room = make_room(kind)
    calls = []

    def draw_backgrounds(r, surface, x, y):
        calls.append((surface, x, y, type(x)))
        surface.fill((0, 0, 90))

    monkeypatch.setattr(zel6, "Room_DrawBackgrounds", draw_backgrounds)
    zelapi.boot(screen)
    try:
        background((0, 255, 0))
        room.tiles.append(tile(10, 10, depth=1000))
        room.tiles.append(tile(14, 10, w=4, h=4, depth=-1000))
        instance(room, draw=["log.append(('first', tuple(screen.get_at((11, 11)))[:3]))"])
        instance(room, draw=["log.append(('second', self.x))"], x=3)
        zelapi.screen = screen
        quorvel.Room_Draw(room, screen)
    finally:
        del zelapi.screen
    assert calls == [(screen, 0, 0, int)]
    # Tiles come after the backgrounds and before every object, whatever their depth.
    assert log == [("first", (0, 255, 0)), ("second", 3.0)]
    assert tuple(screen.get_at((17, 13)))[:3] == (0, 255, 0)
    assert tuple(screen.get_at((18, 10)))[:3] == (0, 0, 90)
    state = testhooks.state()
    assert (state["g_view_xscale"], state["g_view_yscale"]) == (1.0, 1.0)
    assert room.view_current == 0


def test_tiles_are_cut_from_their_background_in_list_order(game, screen):
    room = make_room()
    _red, blue = background((255, 0, 0)), background((0, 0, 255), size=(40, 40))
    blue.surf.fill((0, 255, 255), (20, 20, 20, 20))
    room.tiles.append(tile(0, 0, w=30, h=30, background_idx=1))  # the corner of blue
    room.tiles.append(tile(10, 10, tilex=20, tiley=20, w=8, h=8, background_idx=1))
    room.tiles.append(tile(12, 12, w=2, h=2, background_idx=0))
    quorvel.Room_Draw(room, screen)
    assert tuple(screen.get_at((5, 5)))[:3] == (0, 0, 255)
    assert tuple(screen.get_at((11, 11)))[:3] == (0, 255, 255)
    assert tuple(screen.get_at((12, 12)))[:3] == (255, 0, 0)
    assert tuple(screen.get_at((35, 5)))[:3] == (0, 0, 0)


def test_tile_positions_do_not_wrap_at_16_bits(game, screen):
    room = make_room()
    background((255, 0, 0))
    room.tiles.append(tile(65536 + 100, 100, w=16, h=16))
    room.tiles.append(tile(100, -65536 + 100, w=16, h=16))
    quorvel.Room_Draw(room, screen)
    assert drawn_area(screen) == []


@pytest.mark.parametrize("index", [1, -1, 1 << 20])
def test_tile_background_outside_the_list(game, screen, index):
    room = make_room()
    background((255, 0, 0))
    room.tiles.append(tile(0, 0, background_idx=index))
    with pytest.raises(IndexError, match="background_idx"):
        quorvel.Room_Draw(room, screen)


def test_without_tiles_the_game_is_not_read(game, screen, monkeypatch):
    room = make_room()
    monkeypatch.delattr(zelapi, "game")
    quorvel.Room_Draw(room, screen)


def test_without_views_an_object_lacking_draw(game, screen, log, capfd):
    room = make_room()
    instance(room, draw=["log.append('drawn')"])
    room.drawn_objects.append(object())
    with pytest.raises(AttributeError, match="Draw"):
        quorvel.Room_Draw(room, screen)
    assert log == ["drawn"]
    assert capfd.readouterr().err == "ERror!\n"


def test_without_views_a_failing_draw_and_backgrounds(game, screen, capfd, monkeypatch):
    room = make_room()
    instance(room, draw=["1 / 0"])
    with pytest.raises(ZeroDivisionError):
        quorvel.Room_Draw(room, screen)
    assert capfd.readouterr().err == "Error!\n"
    monkeypatch.setattr(zel6, "Room_DrawBackgrounds", lambda *a: {}[1])
    with pytest.raises(KeyError):
        quorvel.Room_Draw(room, screen)
    assert capfd.readouterr().err == "Drawing backgrounds failed.\n"


def test_a_drawing_list_that_is_not_a_sequence(game, screen, capfd):
    room = make_room()
    room.drawn_objects = 5
    with pytest.raises(TypeError):
        quorvel.Room_Draw(room, screen)
    assert capfd.readouterr().err == "Error making tuple from drawn_objects\n"


def test_the_drawing_list_is_taken_once_per_frame(game, screen, log):
    room = make_room()
    zel6.set_view(room, 0, (0, 0, 640, 480), (0, 0, 640, 480))
    zel6.set_view(room, 1, (0, 0, 640, 480), (0, 0, 640, 480))
    late = instance(room, draw=["log.append('late')"])
    room.drawn_objects.remove(late)
    instance(room, draw=["log.append(zelapi_room.view_current); zelapi_room.drawn_objects.append(late)"])
    zelapi.zelapi_room, zelapi.late = room, late
    try:
        quorvel.Room_Draw(room, screen)
    finally:
        del zelapi.zelapi_room, zelapi.late
    assert log == [0, 1]  # `late` joins the next frame


# -- views -----------------------------------------------------------------------------------

@pytest.fixture
def backgrounds_seen(monkeypatch):
    seen = []
    real = zel6.Room_DrawBackgrounds

    def record(room, surface, x, y):
        seen.append((room.view_current, surface, x, y, zel6.view_xscale, zel6.view_yscale))
        return real(room, surface, x, y)

    monkeypatch.setattr(zel6, "Room_DrawBackgrounds", record)
    zelapi.boot(pygame.display.get_surface())
    return seen


@pytest.mark.parametrize("kind", ["plain", "zelroom"])
def test_only_view_3(game, screen, log, backgrounds_seen, kind):
    room = make_room(kind)
    zel6.set_view(room, 3, (40, 30, 640, 480), (0, 0, 640, 480))
    zel6.set_view(room, 5, (0, 0, 640, 480), (0, 0, 640, 480), visible=False)
    instance(room, draw=["log.append(self.x)"])
    quorvel.Room_Draw(room, screen)
    quorvel.Room_Draw(room, screen)
    assert [(v, x, y) for v, _, x, y, _, _ in backgrounds_seen] == [(3, 40.0, 30.0)] * 2
    assert log == [0.0, 0.0] and room.view_current == 3


def test_an_unscaled_view_draws_straight_onto_the_target(game, screen, backgrounds_seen):
    room = make_room()
    zel6.set_view(room, 0, (0, 0, 640, 480), (0, 0, 640, 480))
    quorvel.Room_Draw(room, screen)
    (_, surface, _, _, xs, ys), = backgrounds_seen
    assert surface is screen and (xs, ys) == (1, 1) and type(xs) is int
    state = testhooks.state()
    assert (state["g_view_xscale"], state["g_view_yscale"]) == (1.0, 1.0)


def test_a_320_by_240_view_in_a_640_by_480_port(game, screen, backgrounds_seen):
    room = make_room()
    room.draw_bgcolor, room.bgcolor = 1, 0x0000FF  # red
    zel6.set_view(room, 0, (0, 0, 320, 240), (0, 0, 640, 480))
    quorvel.Room_Draw(room, screen)
    (_, surface, _, _, xs, ys), = backgrounds_seen
    assert surface is not screen and surface.get_size() == (640, 480)
    assert (xs, ys) == (2.0, 2.0)
    state = testhooks.state()
    assert (state["g_view_xscale"], state["g_view_yscale"]) == (2.0, 2.0)
    assert tuple(screen.get_at((639, 479)))[:3] == (255, 0, 0)


def test_the_port_is_blitted_at_its_place(game, screen):
    room = make_room()
    room.draw_bgcolor, room.bgcolor = 1, 0x00FF00
    zel6.set_view(room, 0, (0, 0, 100, 50), (300.9, 200.2, 50, 25))
    quorvel.Room_Draw(room, screen)
    assert drawn_area(screen) == [pygame.Rect(300, 200, 50, 25)]
    assert testhooks.state()["g_view_xscale"] == 0.5


@pytest.mark.parametrize("x, border, room_width, wview, expected", [
    (50, 100, 800, 320, 0),          # kept at the room's left edge
    (1000, 100, 800, 320, 480),      # and at its right edge
    (400, 100, 800, 320, 300),
    (100, 50, 200, 320, -120),       # a view wider than the room ends negative
])
def test_following(game, screen, x, border, room_width, wview, expected):
    room = make_room(width=room_width, height=480)
    followed = zel6.ObjectDefinition("hero", draw=["pass"])
    instance(room, x=x, y=300, obj=followed)
    zel6.set_view(room, 0, (7, 0, wview, 240), (0, 0, 640, 480), follow=0, border=(border, 200))
    quorvel.Room_Draw(room, screen)
    assert room.view_xview[0] == expected
    assert room.view_yview[0] == 100  # 300 - 200


@pytest.mark.parametrize("view_object, expected", [(-0.5, 120.0), (0.9, 120.0), (-1, 7.0), (2, 7.0)])
def test_following_truncates_the_object_index(game, screen, view_object, expected):
    room = make_room(width=2000)
    zel6.ObjectDefinition("parent")  # object 0: no instances of its own
    child = zel6.ObjectDefinition("child", parent=zel6.game.objects[0], draw=["pass"])
    zel6.ObjectDefinition("empty")  # object 2: nothing anywhere
    instance(room, x=220, y=0, obj=child)
    zel6.set_view(room, 0, (7, 0, 320, 240), (0, 0, 640, 480), border=(100, 0))
    room.view_object[0] = view_object
    quorvel.Room_Draw(room, screen)
    assert room.view_xview[0] == expected


def test_following_searches_depth_first(game, screen):
    room = make_room(width=2000)
    root = zel6.ObjectDefinition("root")
    first = zel6.ObjectDefinition("first", parent=root)
    deep = zel6.ObjectDefinition("deep", parent=first, draw=["pass"])
    second = zel6.ObjectDefinition("second", parent=root, draw=["pass"])
    instance(room, x=900, obj=second)
    instance(room, x=500, obj=deep)
    zel6.set_view(room, 0, (0, 0, 320, 240), (0, 0, 640, 480), follow=0, border=(100, 0))
    quorvel.Room_Draw(room, screen)
    assert room.view_xview[0] == 400


def test_following_an_object_beyond_the_list_fails_the_frame(game, screen, log, capfd):
    room = make_room()
    instance(room, draw=["log.append('drawn')"])
    zel6.set_view(room, 0, (5, 0, 320, 240), (0, 0, 640, 480), follow=7)
    with pytest.raises(IndexError):
        quorvel.Room_Draw(room, screen)
    assert room.view_xview[0] == 5 and log == ["drawn"]
    # Every checkpoint after the failure writes its line, in the frame's order.
    assert capfd.readouterr().err == ("An error has occurred 615\nAn error has occurred 638\n660\n660 a\n"
                                      "An error has occurred 661\nError after GI 0\n"
                                      "Error drawing instance\nAn error has occurred\n")


# -- particle systems ------------------------------------------------------------------------

class RecordingSystem:
    calls = []
    py_automatic_draw = True

    def py_RealDraw(self, *offsets):
        RecordingSystem.calls.append(offsets)


@pytest.fixture
def systems(monkeypatch):
    RecordingSystem.calls = []
    monkeypatch.setattr(zelapi, "py_ParticleSystem", RecordingSystem)
    zelapi.boot(pygame.display.get_surface())
    return RecordingSystem.calls


@pytest.mark.parametrize("visible, expected", [
    ((0, 1), [(-10, -20)]),
    ((1,), []),
    ((0, 1, 2), [(-10, -20)]),
])
def test_particle_systems_draw_once_per_frame_in_view_0(game, screen, systems, visible, expected):
    room = make_room()
    zel6.set_view(room, 0, (10.7, 20.2, 320, 240), (0, 0, 320, 240), visible=False)
    for v in visible:
        zel6.set_view(room, v, (10.7 + v, 20.2, 320, 240), (0, 0, 320, 240))
    room.drawn_objects.append(RecordingSystem())
    quorvel.Room_Draw(room, screen)
    assert systems == expected


def test_a_particle_system_not_drawing_automatically(game, screen, systems):
    room = make_room()
    zel6.set_view(room, 0, (0, 0, 640, 480), (0, 0, 640, 480))
    quiet = RecordingSystem()
    quiet.py_automatic_draw = 0
    room.drawn_objects.append(quiet)
    quorvel.Room_Draw(room, screen)
    assert systems == []


def test_a_subclass_is_not_a_particle_system(game, screen, systems, log):
    room = make_room()
    zel6.set_view(room, 0, (0, 0, 640, 480), (0, 0, 640, 480))

    class Sub(RecordingSystem):
        py_Draw = 1
        sprite_index = image_index = x = y = image_xscale = image_yscale = None
        image_angle = image_blend = image_alpha = None

    room.drawn_objects.append(Sub())
    zelapi.draw_sprite_ext = lambda *a: log.append("sprite")
    zelapi.boot(screen)
    quorvel.Room_Draw(room, screen)
    assert systems == [] and log == ["sprite"]


def test_a_particle_system_without_automatic_draw_fails_the_frame(game, screen, systems, log):
    room = make_room()
    zel6.set_view(room, 0, (0, 0, 640, 480), (0, 0, 640, 480))
    system = RecordingSystem()
    room.drawn_objects.append(system)
    instance(room, draw=["log.append('after')"])
    del RecordingSystem.py_automatic_draw
    try:
        with pytest.raises(AttributeError, match="py_automatic_draw"):
            quorvel.Room_Draw(room, screen)
    finally:
        RecordingSystem.py_automatic_draw = True
    assert log == ["after"]


# -- draw handlers ---------------------------------------------------------------------------

def two_views(room):
    zel6.set_view(room, 0, (0, 0, 640, 480), (0, 0, 640, 480))
    zel6.set_view(room, 1, (0, 0, 640, 480), (0, 0, 640, 480))


def test_draw_code_resolves_and_runs_in_the_first_view(game, screen, log):
    room = make_room()
    two_views(room)
    inst = instance(room, draw=["log.append((room.view_current, self is me))", "log.append('second action')"])
    zelapi.me = inst
    try:
        quorvel.Room_Draw(room, screen)
        assert inst.py_Draw is inst.object_index.py_objectdata.events[8][0].python
        quorvel.Room_Draw(room, screen)
    finally:
        del zelapi.me
    assert log == [(0, True), (1, True), (0, True), (1, True)]
    assert zelapi.self is None and zelapi.py_self_stack == []


def test_draw_code_drawing_the_room_again_is_bounded(game, screen, log):
    """Draw code that draws its own room nests Room_Draw; the nesting stops at 16 frames
    with a RecursionError, raised by every frame around it, long before the C stack ends."""
    room = make_room()
    zel6.set_view(room, 0, (0, 0, 640, 480), (0, 0, 640, 480))
    instance(room, draw=["log.append(1); again()"])
    zelapi.again = lambda: quorvel.Room_Draw(room, screen)
    try:
        with pytest.raises(RecursionError, match="more than 16 frames"):
            quorvel.Room_Draw(room, screen)
    finally:
        del zelapi.again
    assert len(log) == 16
    log.clear()
    room.drawn_objects[:] = []
    quorvel.Room_Draw(room, screen)  # the count of nested frames went back to 0


def test_draw_code_rebinding_the_host_mid_view(game, screen, log):
    """The view keeps the draw_sprite_ext it started with, held by its own reference, when
    draw code rebinds the host and so drops the host's last reference to it."""
    room = make_room()
    zel6.set_view(room, 0, (0, 0, 640, 480), (0, 0, 640, 480))
    spr = sprite()
    zelapi.draw_sprite_ext = lambda *args: log.append(("first",) + args[2:4])
    zelapi.boot(screen)
    instance(room, draw=["rebind()"])
    later = instance(room, spr=spr, x=5, y=6)
    later.py_Draw = 1

    def rebind():
        zelapi.draw_sprite_ext = lambda *args: log.append(("second",) + args[2:4])
        zelapi.boot(screen)
    zelapi.rebind = rebind
    try:
        quorvel.Room_Draw(room, screen)
        quorvel.Room_Draw(room, screen)
    finally:
        del zelapi.rebind
    assert log == [("first", 5.0, 6.0), ("second", 5.0, 6.0)]


def test_an_instance_without_draw_actions_is_drawn_in_the_view_that_resolves_it(game, screen, log):
    room = make_room()
    two_views(room)
    spr = sprite()
    inst = instance(room, spr=spr, x=20, y=20)
    zelapi.draw_sprite_ext = lambda *args: log.append((zelapi.room.view_current,) + args)
    zelapi.boot(screen)
    quorvel.Room_Draw(room, screen)
    assert inst.py_Draw == 1
    assert log == [(v, spr, 0, 20.0, 20.0, 1.0, 1.0, 0, 0xFFFFFF, 1.0) for v in (0, 1)]
    inst.py_Draw = 0  # the host asks for a new resolution
    log.clear()
    quorvel.Room_Draw(room, screen)
    assert [entry[0] for entry in log] == [0, 1]


def test_default_drawing_reads_the_nine_attributes_in_order(game, screen):
    room = make_room()
    zel6.set_view(room, 0, (0, 0, 640, 480), (0, 0, 640, 480))
    read = []

    class Watched:
        py_Draw = 5

        def __getattribute__(self, name):
            read.append(name)
            return object.__getattribute__(self, name) if name == "py_Draw" else len(read)

    room.drawn_objects.append(Watched())
    got = []
    zelapi.draw_sprite_ext = lambda *args: got.append(args)
    zelapi.boot(screen)
    quorvel.Room_Draw(room, screen)
    assert read == ["py_Draw", "sprite_index", "image_index", "x", "y", "image_xscale",
                    "image_yscale", "image_angle", "image_blend", "image_alpha"]
    assert got == [tuple(range(2, 11))]


DRAWN = ("sprite_index", "image_index", "x", "y", "image_xscale", "image_yscale", "image_angle",
         "image_blend", "image_alpha")


class Fixed:
    """A data descriptor: getattr takes it before the instance's dictionary."""

    def __get__(self, inst, owner=None):
        return 77.0

    def __set__(self, inst, value):
        pass


class WithDescriptor(zelapi.ObjectInstance):
    x = Fixed()


class WithClassDefault(zelapi.ObjectInstance):
    image_alpha = 0.5


class WithGetattr(zelapi.ObjectInstance):
    def __getattr__(self, name):
        return 0x123456 if name == "image_blend" else object.__getattribute__(self, name)


@pytest.mark.parametrize("kind, hide", [
    (zelapi.ObjectInstance, None),
    (WithDescriptor, None),
    (WithClassDefault, "image_alpha"),
    (WithGetattr, "image_blend"),
], ids=["plain", "data descriptor", "class default", "__getattr__"])
def test_default_drawing_reads_what_getattr_gives(game, screen, kind, hide):
    room = make_room()
    zel6.set_view(room, 0, (0, 0, 640, 480), (0, 0, 640, 480))
    inst = kind(20, 30, sprite(), 0, obj=zel6.ObjectDefinition("obj"))
    inst.__dict__["x"] = 5.0  # what a data descriptor hides
    inst.__dict__.pop(hide, None)
    room.drawn_objects.append(inst)
    got = []
    zelapi.draw_sprite_ext = lambda *args: got.append(args)
    zelapi.boot(screen)
    quorvel.Room_Draw(room, screen)  # resolves the handler and draws
    quorvel.Room_Draw(room, screen)
    assert got == [tuple(getattr(inst, name) for name in DRAWN)] * 2


def test_a_descriptor_added_between_frames_is_read(game, screen):
    room = make_room()
    zel6.set_view(room, 0, (0, 0, 640, 480), (0, 0, 640, 480))

    class Late(zelapi.ObjectInstance):
        pass

    inst = Late(20, 30, sprite(), 0, obj=zel6.ObjectDefinition("obj"))
    room.drawn_objects.append(inst)
    got = []
    zelapi.draw_sprite_ext = lambda *args: got.append(args[2])
    zelapi.boot(screen)
    quorvel.Room_Draw(room, screen)
    quorvel.Room_Draw(room, screen)
    zelapi.ObjectInstance.x = Fixed()  # on a base class: the subclass changes with it
    try:
        quorvel.Room_Draw(room, screen)
    finally:
        del zelapi.ObjectInstance.x
    assert got == [20.0, 20.0, 77.0]


def test_the_scale_caches_keep_the_keys_and_order_of_call_by_call_drawing(game, screen):
    def caches(draw_sprite_ext):
        bind(True)
        zelapi.draw_sprite_ext = draw_sprite_ext
        zelapi.boot(screen)
        quorvel.random_seed(77)
        room = roomscene.build(quorvel, room=quorvel.ZelRoom(), sprites=300, boxes=0)
        for _ in range(2):
            quorvel.Room_Draw(room, screen)
            roomscene.step(room)
        frame = {id(f): n for s in zel6.game.sprites for n, f in enumerate(s.subimages)}
        return [[(frame[id(key[0])],) + key[1:] for key in s.scalecache] for s in zel6.game.sprites]

    ours = caches(quorvel.draw_sprite_ext)
    # Bound through a Python function, each call builds its own key.
    theirs = caches(lambda *args: quorvel.draw_sprite_ext(*args))
    assert ours == theirs and all(ours)


def test_events_of_8_items_fail_the_frame(game, screen, capfd):
    room = make_room()
    zel6.set_view(room, 0, (0, 0, 640, 480), (0, 0, 640, 480))
    inst = instance(room, draw=["pass"], spr=sprite())
    inst.object_index.py_objectdata.events = [[]] * 8
    with pytest.raises(RuntimeError, match="fewer than 9"):
        quorvel.Room_Draw(room, screen)
    assert inst.py_Draw == 1
    assert capfd.readouterr().err == "Events too small!\n"


def test_an_object_without_events_draws_by_default_but_the_frame_fails(game, screen, capfd, log):
    room = make_room()
    zel6.set_view(room, 0, (0, 0, 640, 480), (0, 0, 640, 480))
    inst = instance(room, draw=["pass"], spr=sprite())
    del inst.object_index.py_objectdata.events
    zelapi.draw_sprite_ext = lambda *args: log.append(args[0])
    zelapi.boot(screen)
    with pytest.raises(AttributeError, match="events"):
        quorvel.Room_Draw(room, screen)
    assert inst.py_Draw == 1 and log == [inst.sprite_index]  # drawn in the frame that resolved it
    assert capfd.readouterr().err == ("Error drawing instance\n"
                                      "An error has occurred\n")


def test_failing_first_run_of_draw_code(game, screen, capfd):
    room = make_room()
    zel6.set_view(room, 0, (0, 0, 640, 480), (0, 0, 640, 480))
    inst = instance(room, draw=["undefined_name"])
    with pytest.raises(NameError):
        quorvel.Room_Draw(room, screen)
    assert inst.py_Draw is inst.object_index.py_objectdata.events[8][0].python
    assert capfd.readouterr().err == "Code eval failed\nError drawing instance\nAn error has occurred\n"
    assert zelapi.self is None and zelapi.py_self_stack == []


@pytest.mark.parametrize("handler", ["text", 2.5, None])
def test_a_handler_that_is_neither_int_nor_code(game, screen, handler):
    room = make_room()
    zel6.set_view(room, 0, (0, 0, 640, 480), (0, 0, 640, 480))
    inst = instance(room)
    inst.py_Draw = handler
    with pytest.raises(TypeError, match="code object"):
        quorvel.Room_Draw(room, screen)


def test_popping_an_empty_self_stack_changes_nothing(game, screen, capfd):
    room = make_room()
    zel6.set_view(room, 0, (0, 0, 640, 480), (0, 0, 640, 480))
    inst = instance(room, draw=["py_self_stack.clear()"])
    quorvel.Room_Draw(room, screen)
    assert capfd.readouterr().err == "Error in PyList_GetItem -1\n"
    assert zelapi.self is inst


# -- errors held through a frame ----------------------------------------------------------------

def test_checkpoints_follow_a_held_error_and_drawing_goes_on(game, screen, log, capfd):
    room = make_room()
    zel6.set_view(room, 0, (0, 0, 640, 480), (0, 0, 640, 480))
    zel6.set_view(room, 1, (0, 0, 640, 480), (0, 0, 640, 480))
    failing = instance(room, draw=["log.append('a'); 1 / 0"])
    instance(room, draw=["log.append('b')"])
    failing.py_Draw = failing.object_index.py_objectdata.events[8][0].python
    with pytest.raises(ZeroDivisionError):
        quorvel.Room_Draw(room, screen)
    assert log == ["a", "b"]  # the second object is drawn; view 1 is not
    assert capfd.readouterr().err == ("Error drawing instance\n"
                                      "Error after GI 1\n"
                                      "Error drawing instance\n"
                                      "An error has occurred\n")


def test_the_first_held_error_is_raised(game, screen, monkeypatch, capfd):
    room = make_room()
    zel6.set_view(room, 0, (0, 0, 640, 480), (0, 0, 640, 480))
    instance(room, draw=["raise KeyError('second')"]).py_Draw = 0

    def failing_backgrounds(*args):
        raise LookupError("first")

    monkeypatch.setattr(zel6, "Room_DrawBackgrounds", failing_backgrounds)
    zelapi.boot(screen)
    with pytest.raises(LookupError, match="first") as caught:
        quorvel.Room_Draw(room, screen)
    assert caught.type is LookupError
    assert capfd.readouterr().err == ("660\n660 a\nAn error has occurred 661\nError after GI 0\n"
                                      "Code eval failed\nError drawing instance\nAn error has occurred\n")


def test_an_unbound_draw_sprite_ext_fails_the_frame(game, screen, monkeypatch):
    room = make_room()
    zel6.set_view(room, 0, (0, 0, 640, 480), (0, 0, 640, 480))
    instance(room).py_Draw = 1
    monkeypatch.delattr(zelapi, "draw_sprite_ext")
    zelapi.boot(screen)
    with pytest.raises(RuntimeError, match="draw_sprite_ext"):
        quorvel.Room_Draw(room, screen)


@pytest.mark.parametrize("bad", [
    lambda room: setattr(room, "view_visible", None),
    lambda room: setattr(room, "drawn_objects", None),
    lambda room: delattr(room, "view_enabled"),
])
def test_a_room_missing_its_fields(game, screen, bad):
    room = make_room()
    zel6.set_view(room, 0, (0, 0, 640, 480), (0, 0, 640, 480))
    bad(room)
    with pytest.raises((TypeError, AttributeError)):
        quorvel.Room_Draw(room, screen)


class Untruthful:
    def __bool__(self):
        raise ArithmeticError("no truth")


def test_a_view_flag_without_truth_fails_the_frame_after_the_views_before(game, screen, log):
    room = make_room()
    zel6.set_view(room, 0, (0, 0, 640, 480), (0, 0, 640, 480))
    room.view_visible = [1, Untruthful(), 1]
    instance(room, draw=["log.append(zelapi_room.view_current)"])
    zelapi.zelapi_room = room
    try:
        with pytest.raises(ArithmeticError, match="no truth"):
            quorvel.Room_Draw(room, screen)
    finally:
        del zelapi.zelapi_room
    assert log == [0]


def test_a_short_view_list_ends_the_views(game, screen, log):
    room = make_room()
    zel6.set_view(room, 0, (0, 0, 640, 480), (0, 0, 640, 480))
    room.view_visible = [1]
    instance(room, draw=["log.append(1)"])
    quorvel.Room_Draw(room, screen)
    assert log == [1]


def test_a_port_that_cannot_be_made_fails_the_frame(game, screen, log):
    room = make_room()
    zel6.set_view(room, 0, (0, 0, 10, 10), (0, 0, -5, 10))
    instance(room, draw=["log.append(1)"])
    with pytest.raises(ValueError, match="port size"):
        quorvel.Room_Draw(room, screen)
    assert log == [1]


def test_arguments(game, screen):
    with pytest.raises(TypeError, match="exactly 2"):
        quorvel.Room_Draw(make_room())
    with pytest.raises(TypeError, match=SURFACE_NAME):
        quorvel.Room_Draw(make_room(), "screen")


# -- colours ----------------------------------------------------------------------------------

@pytest.mark.parametrize("colour, expected", [
    ((255, 0, 0), 0xFF0000), ((1, 2, 3, 4), 0x010203), ((1, 2), "white"), (7, 7), (7.9, 7),
    (quorvel.ZelVar(5), 5), ((300, 0, 0), 300 << 16),
])
def test_color_as_int(screen, colour, expected):
    if expected == "white":
        expected = testhooks.state()["COLOR_WHITE"]
    assert testhooks.color_as_int(colour) == expected


# -- whole frames ----------------------------------------------------------------------------

def draw_frames(draw, own, kind, frames=3):
    bind(own)
    quorvel.random_seed(77)
    room = roomscene.build(quorvel, room=quorvel.ZelRoom() if kind == "zelroom" else None,
                           sprites=300, boxes=60)
    return frame_shots(draw, room, roomscene.step, frames)


@pytest.mark.parametrize("kind", ["plain", "zelroom"])
@pytest.mark.parametrize("own", [True, False], ids=["quorvel-drawing", "host-drawing"])
def test_a_busy_two_view_frame_matches_the_python_frame(game, screen, kind, own):
    expected = draw_frames(pyframe.draw_frame, False, kind)
    got = draw_frames(quorvel.Room_Draw, own, kind)
    assert len(set(expected)) == 3  # the frames differ from each other: things move
    for n, (e, g) in enumerate(zip(expected, got)):
        if e != g:
            first = next(i for i in range(0, len(e), 4) if e[i:i + 3] != g[i:i + 3]) // 4
            pytest.fail(f"frame {n}: first differing pixel {(first % 640, first // 640)}: "
                        f"{tuple(e[first * 4:first * 4 + 3])} != {tuple(g[first * 4:first * 4 + 3])}")


def test_a_busy_frame_without_views_matches_the_python_frame(game, screen):
    def without_views(draw):
        def run(room, surface):
            room.view_enabled = 0
            draw(room, surface)
        return run

    expected = draw_frames(without_views(pyframe.draw_frame), False, "zelroom")
    got = draw_frames(without_views(quorvel.Room_Draw), True, "zelroom")
    assert expected == got


BGR = (0xFF, 0xFF00, 0xFF0000, 0)  # a display format other than the window's


def frames_through_changes(draw, own, displays):
    """A busy room drawn frame after frame while its scaled view's port changes size and, with
    `displays` "same" or "bgr", the display changes object (of the window's format or of
    another channel order): the display after each frame."""
    bind(own)
    quorvel.random_seed(77)
    room = roomscene.build(quorvel, sprites=120, boxes=30)
    window = pygame.display.get_surface()
    shown = [window] * 7
    if displays != "window":
        masks = BGR if displays == "bgr" else window.get_masks()
        other = pygame.Surface(window.get_size(), 0, 32, masks)
        shown[3:6] = [other, other, pygame.Surface(window.get_size(), 0, 32, masks)]
    ports = [(320, 480), (320, 480), (200, 300), (200, 300), (200, 300), (200, 300), (161, 239)]
    shots = []
    for display, (w, h) in zip(shown, ports):
        zelapi.boot(display)
        room.view_wport[1], room.view_hport[1] = w, h
        display.fill((0, 0, 0))
        draw(room, display)
        shots.append(pygame.image.tostring(display, "RGBX"))
        roomscene.step(room)
    return shots


# The host's sprite drawing (the Python frame's) draws onto the window whatever the display,
# so a display that is not the window is drawn by it in both frames.
@pytest.mark.parametrize("own, displays", [(True, "window"), (False, "window"), (False, "same"),
                                           (False, "bgr")])
def test_frames_match_the_python_frame_through_port_and_display_changes(game, screen, own,
                                                                          displays):
    expected = frames_through_changes(pyframe.draw_frame, False, displays)
    got = frames_through_changes(quorvel.Room_Draw, own, displays)
    assert len(set(expected)) == len(expected)  # every frame differs from the one before
    for n, (e, g) in enumerate(zip(expected, got)):
        assert e == g, f"frame {n} differs from the Python frame"


def test_a_steady_frame_allocates_nothing_per_instance(game, screen):
    # What a steady frame still asks Python's allocators for does not grow with its instances:
    # the snapshots of the drawing and tile lists, and the scale caches' dicts compacting now
    # and then (a hit moves to the end). Port surfaces and cache keys are kept.
    def ten_steady_frames(sprites):
        bind(True)
        quorvel.random_seed(77)
        room = roomscene.build(quorvel, sprites=sprites, boxes=0, sparks=False)
        for _ in range(3):  # the caches fill, the ports and the cache keys are made
            quorvel.Room_Draw(room, screen)
        return sum(testhooks.count_allocations(lambda: quorvel.Room_Draw(room, screen))
                   for _ in range(10))

    few, many = ten_steady_frames(1), ten_steady_frames(300)
    assert many - few < 10 * 10, (few, many)


def test_a_port_held_by_the_game_is_not_drawn_again(game, screen, monkeypatch):
    # A Room_DrawBackgrounds that keeps its surface gets a new one the next frame: the one it
    # kept is never cleared or drawn over behind its back.
    room = make_room()
    zel6.set_view(room, 0, (0, 0, 320, 240), (0, 0, 640, 480))
    kept = []
    real = zel6.Room_DrawBackgrounds

    def keep(room, surface, x, y):
        kept.append(surface)
        return real(room, surface, x, y)

    monkeypatch.setattr(zel6, "Room_DrawBackgrounds", keep)
    zelapi.boot(screen)
    quorvel.Room_Draw(room, screen)
    kept[0].fill((1, 2, 3))
    quorvel.Room_Draw(room, screen)
    assert kept[1] is not kept[0] and tuple(kept[0].get_at((5, 5)))[:3] == (1, 2, 3)
