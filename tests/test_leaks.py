"""Leak loops and collector stress.

Each function runs 20,000 times with good arguments and 20,000 times with bad ones (every
call raising); afterwards the process may hold no more gc-tracked objects, traced Python
memory or resident memory than the tolerances, which a leak of one object (or one small
surface) per call exceeds many times over. Collector stress builds reference cycles through
ZelVar cells, record fields, instance lists and rooms with the collector running at every allocation, and requires
the cycles to be collected.

Both also run their cases in several random orders, so that a fault that shows only after
other cases have run is found: the orders come from one seed, written to the terminal as the
tests start and taken from QUORVEL_LEAK_SEED to replay them."""
import copy
import ctypes
import gc
import os
import operator
import pickle
import random
import sys
import resource
import tracemalloc

import pygame
import pytest

import quorvel
import zel6
import zelapi
from conftest import SANITIZED, SCREEN, run_python  # SANITIZED: freed memory is held back, RSS says nothing
from roomkit import bind

CALLS = 20_000
# A leak of one object per call gives CALLS objects, at least 16 bytes each, and a leaked
# 4 x 4 surface some 200 bytes of C memory per call.
MAX_OBJECTS = CALLS // 20
MAX_RSS = CALLS * 200 // 4
# Tracing slows every allocation: only the last calls run traced.
TRACED_CALLS = 2_000
MAX_TRACED = TRACED_CALLS * 16 // 4


def rss():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * resource.getpagesize()


def release_free_memory():
    """Hands the C allocator's free memory back to the system, so that what a loop then
    allocates and keeps shows in the resident size instead of filling old free space."""
    if not SANITIZED:
        ctypes.CDLL(None).malloc_trim(0)


def run(call, calls):
    for _ in range(calls):
        try:
            call()
        except Exception:  # bad arguments raise, each time
            pass


def assert_no_growth(call, cases=1, context=""):
    """`call` makes `cases` calls of the loops' functions; it runs CALLS of those in all."""
    run(call, max(1, 500 // cases))  # caches, interned names and free lists settle
    gc.collect()
    release_free_memory()
    objects, memory = len(gc.get_objects()), rss()
    run(call, (CALLS - TRACED_CALLS) // cases)
    tracemalloc.start()
    try:
        traced = tracemalloc.get_traced_memory()[0]
        run(call, TRACED_CALLS // cases)
        gc.collect()
        traced = tracemalloc.get_traced_memory()[0] - traced
    finally:
        tracemalloc.stop()
    grown = len(gc.get_objects()) - objects
    assert grown < MAX_OBJECTS, f"{grown} more gc-tracked objects{context}"
    assert traced < MAX_TRACED, f"{traced} more bytes traced{context}"
    memory = rss() - memory
    if not SANITIZED and memory >= MAX_RSS:
        # The C allocator may extend its heap once under a new pattern of allocations (SDL's
        # aligned pixel blocks): a leak grows the resident size again in a second window.
        gc.collect()
        release_free_memory()
        memory = rss()
        run(call, CALLS // cases)
        gc.collect()
        memory = rss() - memory
    assert SANITIZED or memory < MAX_RSS, f"{memory} more resident bytes{context}, in two windows"


# Python 3.13 renamed it, and 3.14 warns at every call of the old name (each warning recorded
# by the test run is memory kept).
clear_attribute_cache = getattr(sys, "_clear_internal_caches", None) or sys._clear_type_cache

# The random orders: one seed for the run, each order drawn from it and its number.
ORDER_SEED = int(os.environ.get("QUORVEL_LEAK_SEED", random.SystemRandom().randrange(2**32)))
ORDERS = 3


@pytest.fixture(scope="module")
def order_seed(request):
    """The seed of the random orders, written to the terminal at once (a crash loses what
    the tests print)."""
    plugins = request.config.pluginmanager
    reporter, capture = plugins.get_plugin("terminalreporter"), plugins.get_plugin("capturemanager")
    line = f"random orders of the leak and collector loops: QUORVEL_LEAK_SEED={ORDER_SEED}"
    if reporter is not None and capture is not None:
        with capture.global_and_fixture_disabled():
            reporter.write_line(line)
    print(line)
    return ORDER_SEED


def shuffled(items, seed, order):
    items = list(items)
    random.Random(f"{seed}:{order}").shuffle(items)
    return items


@pytest.fixture(scope="module")
def world():
    """Surfaces and records shared by the loops."""
    target = pygame.Surface((6, 5), 0, 32).subsurface((1, 1, 4, 3))
    frame = pygame.Surface((4, 4), 0, 32)
    spr = quorvel.ZelSprite()
    spr.subimages = [frame]
    game = zel6.Game()
    saved, zel6.game = zel6.game, game
    room = zel6.init_room(quorvel.ZelRoom(), "rm", 16, 12, eight=quorvel.Floatlist8)
    zel6.set_view(room, 0, (0, 0, 16, 12), (0, 0, 8, 6))
    inst = zelapi.ObjectInstance(2, 2, None, 0, obj=zel6.ObjectDefinition("obj", draw=["x = 1"]))
    zel6.Room_AddInstance(room, inst)
    room.drawn_objects.append(inst)
    # drawn by default from its record, with values of changing kinds
    sprite_room = zel6.init_room(quorvel.ZelRoom(), "rm", 16, 12, eight=quorvel.Floatlist8)
    zel6.set_view(sprite_room, 0, (0, 0, 16, 12), (0, 0, 8, 6))
    drawn_sprite = quorvel.ZelSprite()
    drawn_sprite.subimages, drawn_sprite.scalecache = [frame], {}
    drawn = zelapi.ObjectInstance(2, 2, drawn_sprite, 0, obj=zel6.ObjectDefinition("obj"))
    drawn.py_Draw = 1
    sprite_room.drawn_objects.append(drawn)
    # instances made for one frame each, whose default drawing fails
    failing_room = zel6.init_room(quorvel.ZelRoom(), "rm", 16, 12, eight=quorvel.Floatlist8)
    zel6.set_view(failing_room, 0, (0, 0, 16, 12), (0, 0, 8, 6))
    failing_sprite = quorvel.ZelSprite()
    failing_sprite.subimages, failing_sprite.scalecache = [frame], {}
    saved_room, zelapi.room = zelapi.room, room
    ptype = quorvel.part_type_create()
    quorvel.part_type_life(ptype, 1, 2)
    quorvel.part_type_shape(ptype, frame)
    yield dict(target=target, frame=frame, spr=spr, rle=rle_surface(), game=game, room=room,
               inst=inst, sprite_room=sprite_room, drawn=drawn, failing_room=failing_room,
               failing_sprite=failing_sprite, failing_object=zel6.ObjectDefinition("failing"),
               bare_room=zel6.init_room(quorvel.ZelRoom(), "rm", 16, 12, eight=quorvel.Floatlist8), ptype=ptype, counter=quorvel.Beancounter(),
               pickled_room=pickle.dumps(zel6.init_room(quorvel.ZelRoom(), "r", 8, 8, eight=quorvel.Floatlist8)))
    zelapi.room = saved_room
    zelapi.instances.pop(inst.id, None)
    zelapi.instances.pop(drawn.id, None)
    zel6.game = saved
    quorvel.set_SDL_screen(SCREEN)
    zelapi.boot(SCREEN)


def rle_surface():
    s = pygame.Surface((4, 4), 0, 32)
    s.set_colorkey((0, 0, 0), pygame.RLEACCEL)
    pygame.Surface((4, 4), 0, 32).blit(s, (0, 0))
    return s


class PlainInstance:
    """An instance of a plain class, numbered as the host numbers its own."""

    next_id = 900001
    Draw = zelapi.ObjectInstance.Draw

    def __init__(self, x, y, sprite, depth, obj):
        self.id = PlainInstance.next_id
        PlainInstance.next_id += 1
        self.x, self.y, self.sprite_index, self.depth, self.object_index = x, y, sprite, depth, obj
        self.image_index, self.image_xscale, self.image_yscale, self.image_angle = 0, 1.0, 1.0, 0
        self.image_blend, self.image_alpha = 0xFFFFFF, 1.0


# name -> (good call, bad call); each takes the world.
GRADIENT_TAIL = {"fast_draw_gradients_vc": (0.5, 7, 0.5), "fast_draw_gradients_vv": (0.5, 1, 2, 0.5),
                 "fast_draw_gradients_vcv": (0.5, 7, 0.5, 1, 2, 0.5),
                 "fast_draw_gradients_vcvvc": (0.5, 7, 0.5, 1, 2, 0.5, 3, 4, 0.5, 9, 0.5)}
CASES = {
    "fill_translucent": (lambda w: quorvel.fill_translucent(w["target"], 0, 0, 3, 2, 0x123456, 77),
                         lambda w: quorvel.fill_translucent(w["target"], 0, 0, 3, "2", 0x123456, 77)),
    "fast_draw_gradient_v": (lambda w: quorvel.fast_draw_gradient_v(w["target"], 0, 0, 3, 2, 1, 2, 99),
                             lambda w: quorvel.fast_draw_gradient_v(w["frame"], 0, 0, 3, 2, 1, 2, None)),
    **{name: (lambda w, n=name, t=tail: getattr(quorvel, n)(w["target"], 0, 0, 3, 2, 0xFF, 0xFF00, *t),
              lambda w, n=name, t=tail: getattr(quorvel, n)(w["target"], 0, 0, 3, 2, 0xFF, 0xFF00, *t[:-1], "x"))
       for name, tail in GRADIENT_TAIL.items()},
    "fast_draw_rectangle_color": (lambda w: quorvel.fast_draw_rectangle_color(1, 1, 5, 5, 1, 2, 3, 4, 0.5, 0),
                                  lambda w: quorvel.fast_draw_rectangle_color(1, 1, 5, 5, 1, 2, 3, 4, 0.5)),
    "flip_v": (lambda w: quorvel.flip_v(w["frame"]), lambda w: quorvel.flip_v(3)),
    "flip_h": (lambda w: quorvel.flip_h(w["frame"]), lambda w: quorvel.flip_h(pygame.Surface((2, 2), 0, 8))),
    "flip_vh": (lambda w: quorvel.flip_vh(w["frame"]), lambda w: quorvel.flip_vh(None)),
    "scale": (lambda w: quorvel.scale(w["frame"], 1.5, 0.5), lambda w: quorvel.scale(w["frame"], float("nan"), 1)),
    "rotoscale": (lambda w: quorvel.rotoscale(w["frame"], 1.0, 1.0, 30),
                  lambda w: quorvel.rotoscale(w["frame"], 1.0, 1.0, float("inf"))),
    "sprite_scalecache_add": (
        lambda w: quorvel.sprite_scalecache_add(w["spr"], "k", 0, 3, 5, 90, 0, 0xFFFFFF, 200, 0),
        lambda w: quorvel.sprite_scalecache_add(w["spr"], "k", 5, 3, 5, 90, 0, 0xFFFFFF, 200, 0)),
    "sprite_scalecache_add colour": (
        lambda w: quorvel.sprite_scalecache_add(w["spr"], "c", 0, 4, 4, 0, 0, 0x123456, 255, 0),
        lambda w: quorvel.sprite_scalecache_add(w["spr"], "c", 0, 4, 4, 0, 0, 0x123456, "x", 0)),
    "sprite_scalecache_add flattened": (
        lambda w: quorvel.sprite_scalecache_add(w["spr"], "f", 0, -4, 8, 30, 0, 0x123456, 99, 1),
        lambda w: quorvel.sprite_scalecache_add(w["spr"], "f", 0, 2**31 - 1, 8, 0, 0, 0x123456, 99, 1)),
    "display of another format": (lambda w: on_display(pygame.Surface((3, 2), 0, 8), w),
                                  lambda w: on_display(pygame.Surface((3, 2), 0, 16), w, subimg=5)),
    "ZelSprite_from_surface": (lambda w: quorvel.ZelSprite_from_surface(w["frame"], "n"),
                               lambda w: quorvel.ZelSprite_from_surface("frame")),
    "set_SDL_screen": (lambda w: quorvel.set_SDL_screen(SCREEN), lambda w: quorvel.set_SDL_screen(1.5)),
    "set_checks": (lambda w: quorvel.set_checks(quorvel.set_checks(True)),
                   lambda w: checked(lambda: quorvel.fill_translucent(w["target"], 0, 0, 3, 2, 0xFF, 0.5))),
    "RegisterInstancesDict": (
        lambda w: quorvel.RegisterInstancesDict(zelapi.instances, zelapi.ObjectInstance,
                                                zelapi.ObjectInstanceZero, zelapi.py_ParticleSystem),
        lambda w: quorvel.RegisterInstancesDict(zelapi.instances)),
    "ZelVar arithmetic": (lambda w: quorvel.ZelVar(2) * 3 + quorvel.ZelVar(1.5) - 1,
                          lambda w: quorvel.ZelVar(2) + "x"),
    "ZelVar cells": (lambda w: operator.setitem(quorvel.ZelVar(1), (3, 4), "v"),
                     lambda w: quorvel.ZelVar(1)[2**70]),
    "ZelVar pickling": (lambda w: pickle.loads(pickle.dumps(zelvar_array())),
                        lambda w: quorvel.ZelVar(0).__setstate__((1, 2))),
    "ZelSprite pickling": (lambda w: pickle.loads(pickle.dumps(quorvel.ZelSprite())),
                           lambda w: quorvel.ZelSprite().__setstate__((0,) * 15 + ("n", "x"))),
    "BackgroundData pickling": (lambda w: pickle.loads(pickle.dumps(quorvel.BackgroundData())),
                                lambda w: quorvel.BackgroundData().__setstate__(("bg", None))),
    "RoomTileData pickling": (lambda w: pickle.loads(pickle.dumps(quorvel.RoomTileData())),
                              lambda w: quorvel.RoomTileData().__setstate__((1,) * 9)),
    "record numbers": (lambda w: (int(listed(w, quorvel.ZelSprite())), str(quorvel.BackgroundData())),
                       lambda w: int(quorvel.ZelSprite())),
    "Floatlist8": (lambda w: pickle.loads(pickle.dumps(quorvel.Floatlist8(*range(8)) + 1.5))[3],
                   lambda w: quorvel.Floatlist8()[9]),
    "Beancounter": (lambda w: int(pickle.loads(pickle.dumps(quorvel.Beancounter()))),
                    lambda w: quorvel.Beancounter().__setstate__("x")),
    "particle types": (lambda w: configured_type(w["frame"]),
                       lambda w: quorvel.part_type_size(quorvel.part_type_create(), 1, "2", 0, 0)),
    "particle systems": (lambda w: particle_system(w),
                         lambda w: quorvel.particles_step_and_render([w["ptype"]], 0, 0)),
    "single particles": (lambda w: quorvel.CParticle_dec_ttl(quorvel.CParticle_new_size_color(w["ptype"], 1, 2, 3, 4)),
                         lambda w: quorvel.CParticle_step(w["ptype"])),
    "Room_Draw": (lambda w: quorvel.Room_Draw(w["room"], SCREEN), lambda w: quorvel.Room_Draw(w["room"], 3)),
    "ZelInstance": (lambda w: copy.deepcopy(pickle.loads(pickle.dumps(filled_instance()))),
                    lambda w: quorvel.ZelInstance().__setstate__(3)),
    "ZelInstance drawing": (lambda w: draw_moved(w, quorvel.ZelVar(1.5), 2.5),
                            lambda w: draw_moved(w, 1.0, float("nan"))),
    **{f"failed default drawing of a new {kind.__name__} by {'quorvel' if own else 'the host'}": (
        lambda w, k=kind, o=own: draw_new(w, k, o),
        lambda w, k=kind, o=own, f=fault: draw_new(w, k, o, **f))
       for kind, fault in [(zelapi.ObjectInstance, {"sprite_index": 0}), (PlainInstance, {"image_xscale": "2"})]
       for own in (True, False)},
    "Room_Draw failing in the room": (lambda w: quorvel.Room_Draw(w["bare_room"], SCREEN),
                                      lambda w: draw_room_with(w, tiles=None)),
    "Room_Draw failing at an object": (lambda w: draw_room_with(w, drawn_objects=[]),
                                       lambda w: draw_room_with(w, drawn_objects=[w["failing_object"]])),
    "Room_DrawBackgrounds": (lambda w: draw_backgrounds(w["failing_room"], SCREEN),
                             lambda w: draw_room_with(w, "failing_room", draw_backgrounds, tiles=3)),
    "draw_sprite_ext": (lambda w: quorvel.draw_sprite_ext(w["spr"], 0, 1, 1, 1.0, 1.0, 0, 0xFFFFFF, 1.0),
                        lambda w: quorvel.draw_sprite_ext(EmptySprite(), 0, 1, 1, 1.0, 1.0, 0, 0xFFFFFF, 1.0)),
    "draw_rectangle": (lambda w: quorvel.draw_rectangle(1, 1, 5, 4, 1), lambda w: quorvel.draw_rectangle(1, 1, "5", 4)),
    "InstanceList": (lambda w: (instance_list(w)[0], w["inst"].id in instance_list(w),
                                pickle.loads(pickle.dumps(quorvel.InstanceList()))),
                     lambda w: instance_list(w)[5]),
    "ZelRoom pickling": (lambda w: pickle.loads(w["pickled_room"]),
                         lambda w: quorvel.ZelRoom().__setstate__((("name", 1), 3))),
}


def on_display(display, world, subimg=0):
    """The scale cache's colour and flattening, and a sprite drawn, with `display` registered
    for the while: white is another pixel there."""
    quorvel.set_SDL_screen(display)
    try:
        quorvel.sprite_scalecache_add(world["spr"], "d", 0, 4, 4, 0, 0, 0x123456, 200, 0)
        quorvel.draw_sprite_ext(world["spr"], 0, 1, 1, 1.0, 1.0, 0, 0x123456, 1.0)
        quorvel.sprite_scalecache_add(world["spr"], "d", subimg, 4, 4, 0, 0, 0x123456, 200, 1)
    finally:
        quorvel.set_SDL_screen(SCREEN)


class Instance(quorvel.ZelInstance):
    pass


def filled_instance():
    inst = Instance()
    inst.x, inst.sprite_index, inst.image_blend, inst.other = 1.5, None, (1, 2, 3), [4]
    return inst


def draw_moved(w, x, alpha):
    """The sprite room's instance moved (its record made again) and drawn; its sprite's cache
    emptied, which would otherwise fill up to its limit with the frame of every display
    format another case registers."""
    w["drawn"].x = x
    w["drawn"].image_alpha = alpha
    try:
        quorvel.Room_Draw(w["sprite_room"], SCREEN)
    finally:
        w["drawn"].x = 2.0
        w["drawn"].sprite_index.scalecache.clear()


def draw_new(w, kind, own, **fields):
    """An instance of `kind` made for this frame alone, with `fields` set, drawn by default
    by quorvel's draw_sprite_ext (own) or the host's. A game makes instances every frame: making one changes its class
    (the id counter), which moves the class's entries in the interpreter's type attribute cache."""
    obj = w["failing_object"]
    # registered in a dictionary of its own: the host's registry holds what other tests left
    # in it, and its table, made again as ids come and go, would count as memory kept
    registry, zelapi.instances = zelapi.instances, {}
    try:
        inst = kind(2, 2, w["failing_sprite"], 0, obj)
    finally:
        zelapi.instances = registry
    inst.py_Draw = 1
    for name, value in fields.items():
        setattr(inst, name, value)
    w["failing_room"].drawn_objects[:] = [inst]
    bind(own)
    try:
        quorvel.Room_Draw(w["failing_room"], SCREEN)
    finally:
        bind(False)
        w["failing_room"].drawn_objects.clear()
        obj.instances.clear()
        w["failing_sprite"].scalecache.clear()


def draw_room_with(w, room="bare_room", draw=quorvel.Room_Draw, **fields):
    """The world's `room` (by default the one without views) drawn by `draw` with its
    `fields` set for the while."""
    room = w[room]
    saved = {name: getattr(room, name) for name in fields}
    for name, value in fields.items():
        setattr(room, name, value)
    try:
        draw(room, SCREEN)
    finally:
        for name, value in saved.items():
            setattr(room, name, value)


def draw_backgrounds(room, surface):
    quorvel.Room_DrawBackgrounds(room, surface, 1.5, 0)


class EmptySprite:
    """A sprite with no frames, which is not a record: draw_sprite_ext names it from its name."""

    def __init__(self):
        self.subimages, self.name = [], "empty"


def configured_type(shape):
    t = quorvel.part_type_create()
    quorvel.part_type_size(t, 1, 2, 0.1, 0)
    quorvel.part_type_color3(t, 1, 2, 3)
    quorvel.part_type_shape(t, shape)
    return t


def particle_system(world):
    particles = []
    quorvel.particles_burst(world["ptype"], 4.0, 3.0, 3, particles, world["counter"])
    while quorvel.particles_step_and_render(particles, 1, 1):
        pass


def instance_list(world):
    il = quorvel.InstanceList()
    il.append(world["inst"])
    return il


def zelvar_array():
    v = quorvel.ZelVar(1)
    v[2, 3] = "text"
    v[1] = [1, 2]
    return v


def checked(call):
    """`call` in checked mode."""
    was = quorvel.set_checks(True)
    try:
        return call()
    finally:
        quorvel.set_checks(was)


def listed(world, record):
    world["game"].sprites[:] = [record]
    return record


@pytest.mark.parametrize("quality", ["good", "bad"])
@pytest.mark.parametrize("name", sorted(CASES))
def test_no_leak(world, name, quality):
    call = CASES[name][quality == "bad"]
    if quality == "bad":
        with pytest.raises(Exception):
            call(world)
    else:
        call(world)
    assert_no_growth(lambda: call(world))


@pytest.mark.parametrize("order", range(ORDERS))
def test_no_leak_in_a_random_order(world, order_seed, order):
    """Every good and bad call, one after another in a random order, as one loop."""
    calls = shuffled([(name, bad) for name in sorted(CASES) for bad in (False, True)], order_seed, order)

    failed = set()

    def one_pass():
        for name, bad in calls:
            try:
                CASES[name][bad](world)
            except Exception as e:
                if not bad:
                    failed.add(f"{name}: {e!r}")
        # CPython's attribute cache keeps the last name looked up in each of its slots, and
        # unpickling looks classes up by names made from the pickled bytes: what it keeps
        # depends on the order, not on a leak. Each case alone still counts it.
        clear_attribute_cache()

    context = f" (QUORVEL_LEAK_SEED={order_seed}, order {order})"
    assert_no_growth(one_pass, len(calls), context)
    assert not failed, f"good calls raised{context}: {sorted(failed)}"


def test_the_loops_see_a_leak_of_one_object_per_call():
    kept = []
    with pytest.raises(AssertionError, match="gc-tracked objects"):
        assert_no_growth(lambda: kept.append([]))
    kept.clear()
    with pytest.raises(AssertionError, match="bytes traced"):
        assert_no_growth(lambda: kept.append(1.5 * len(kept)))


@pytest.mark.skipif(SANITIZED, reason="the sanitizer holds freed memory back: RSS says nothing")
def test_the_loops_see_a_leak_of_c_memory():
    """What a surface never freed does, invisible to tracing and gc: 256 bytes a call. In a
    fresh interpreter, whose heap holds no free memory left by earlier tests to hide it in
    (Debian 13's C library kept several megabytes of it resident after the whole suite)."""
    result = run_python(f"""
import ctypes, sys
sys.path[:0] = {[os.path.dirname(__file__)]!r}
import test_leaks
libc = ctypes.CDLL(None)
libc.malloc.restype = ctypes.c_void_p
try:
    test_leaks.assert_no_growth(lambda: libc.memset(ctypes.c_void_p(libc.malloc(256)), 1, 256))
except AssertionError as e:
    print(e)
""")
    assert "more resident bytes" in result.stdout, result.stderr[-2000:]


# ---- collector stress ----------------------------------------------------------------------

def zelvar_cycles():
    v = quorvel.ZelVar(0)
    v[0] = v
    w = quorvel.ZelVar(1)
    w[2, 3] = [w]
    return [v, w]


def sprite_cycle():
    spr = quorvel.ZelSprite()
    spr.subimages = [spr]
    spr.scalecache = {"k": spr}
    spr.name = (spr,)
    return [spr]


def background_cycle():
    bg = quorvel.BackgroundData()
    bg.name = bg
    bg.scaled_data_cache = {0: bg}
    return [bg]


def room_cycles():
    il = quorvel.InstanceList()
    list.append(il, il)
    room = quorvel.ZelRoom()
    room.name = room
    room.instances = il
    room.drawn_objects = [room, il]
    return [il, room]


def instance_cycles():
    inst = quorvel.ZelInstance()
    inst.sprite_index = inst
    sub = Instance()
    sub.x, sub.other = sub, [inst, sub]
    return [inst, sub]


# Reference cycles through every object field a script can set.
CYCLES = [zelvar_cycles, sprite_cycle, background_cycle, room_cycles, instance_cycles]


def count(types):
    return sum(type(o) in types for o in gc.get_objects())


@pytest.mark.parametrize("order", range(ORDERS))
def test_cycles_are_collected_under_collector_stress(order_seed, order, rounds=3000):
    """Each round builds the cycles in an order of its own, drawn from the seed."""
    types = {quorvel.ZelVar, quorvel.ZelSprite, quorvel.BackgroundData, quorvel.InstanceList,
             quorvel.ZelRoom, quorvel.ZelInstance}
    gc.collect()
    before = count(types)
    threshold = gc.get_threshold()
    rng = random.Random(f"{order_seed}:{order}")
    gc.set_threshold(1)
    try:
        for _ in range(rounds):
            objects = [make() for make in rng.sample(CYCLES, len(CYCLES))]
            del objects
    finally:
        gc.set_threshold(*threshold)
    gc.collect()
    assert count(types) - before < 10, f"QUORVEL_LEAK_SEED={order_seed}, order {order}"
