"""Whole frames against the ways without quorvel, each anchor doing the same work:

- the demo game's own frame (its steps and Room_Draw) with quorvel's Room_DrawBackgrounds
  bound, against the same frames with the host's Python one; each run plays the game from its
  first frame, so both sides draw the same frames;
- the demo level's backgrounds and tiles of both views, quorvel's Room_DrawBackgrounds against
  the host's;
- the busy two-view room (roomscene) with 100 to 10,000 sprite instances, a tenth as many
  draw-code boxes and particles, drawn by Room_Draw (quorvel's sprite drawing, draw_rectangle
  and particle system) against the pure-Python frame (pyframe: the host's backgrounds and
  draw_rectangle, its draw_sprite_ext with the lookups hoisted, a particle system in Python),
  and against a floor: the fills and Surface.blits of the very images that frame draws;
- the busy room of 1,000 with frame statistics recorded against the same without;
- one 640 x 480 per-pixel alpha image onto the display, quorvel's blend against pygame's blit.

Every pair is checked to draw the same pixels (the floor excepted) before it is timed."""
import os
import random
import subprocess
import sys
import tempfile

import pygame

import zel6  # noqa: I001  (host modules before quorvel)
import zelapi
from scene import display

import quorvel

import bench_particles
import pyframe
import roomscene

DEMO = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "demo")
if DEMO not in sys.path:
    sys.path.append(DEMO)

import level  # noqa: E402
import script  # noqa: E402

HOST_DRAW_BACKGROUNDS = zel6.Room_DrawBackgrounds
HOST_DRAW_SPRITE_EXT = zelapi.draw_sprite_ext
HOST_DRAW_RECTANGLE = zelapi.draw_rectangle
HOST_REAL_DRAW = zelapi.py_ParticleSystem.py_RealDraw
DEMO_FRAMES = 300
COUNTS = (100, 1000, 10000)


def check_same(what, subject, anchor):
    if subject != anchor:
        raise AssertionError(f"{what}: the two sides drew different pixels")


def pixels(surface):
    return bytes(surface.get_view("2"))


# -- the demo game --------------------------------------------------------------------------

class Demo:
    """The demo's world, built afresh for each run, with quorvel's backgrounds or the host's;
    the host's functions that the world wraps with its timer are put back."""

    def __init__(self, screen):
        self.screen = screen
        pygame.font.init()
        self.folder = tempfile.mkdtemp(prefix="quorvel-bench-demo-")

    def world(self, host_backgrounds):
        roomscene.reset_game()
        zelapi.instances.clear()
        try:
            return level.World(self.screen, self.folder, host_backgrounds)
        finally:
            zel6.Room_DrawBackgrounds = HOST_DRAW_BACKGROUNDS
            zelapi.py_ParticleSystem.py_RealDraw = HOST_REAL_DRAW

    def play(self, host_backgrounds, frames=DEMO_FRAMES):
        """Seconds per frame of the first `frames` frames, the last one drawn and the world."""
        world = self.world(host_backgrounds)
        spent = 0.0
        for n in range(frames):
            keys = script.keys_at(n)
            start = pyframe.time.perf_counter()
            world.frame(keys)
            spent += pyframe.time.perf_counter() - start
        return spent / frames, pixels(self.screen), world


def run_demo(bench, group, demo):
    _, ours, _ = demo.play(False, 60)
    _, theirs, _ = demo.play(True, 60)
    check_same("demo frame", ours, theirs)
    bench.compare_runs("demo frame", "C backgrounds bound", "demo frame, host backgrounds",
                       lambda: demo.play(False)[0], lambda: demo.play(True)[0], group=group)


def run_demo_backgrounds(bench, group, demo):
    """Both views of the level part way through the game, each onto its port surface at its
    scale, as Room_DrawView hands them over."""
    _, _, world = demo.play(False, DEMO_FRAMES)
    room = world.room
    views = []
    for v in (0, 1):
        port = pygame.Surface((int(room.view_wport[v]), int(room.view_hport[v])), 0, demo.screen)
        views.append((port, room.view_xview[v], room.view_yview[v],
                      room.view_wport[v] / room.view_wview[v], room.view_hport[v] / room.view_hview[v]))

    def draw_with(fn):
        def draw():
            for port, x, y, sx, sy in views:
                zel6.view_xscale, zel6.view_yscale = sx, sy
                fn(room, port, x, y)
        return draw

    draw_with(quorvel.Room_DrawBackgrounds)()
    ours = [pixels(port) for port, *_ in views]
    draw_with(HOST_DRAW_BACKGROUNDS)()
    check_same("demo level backgrounds", ours, [pixels(port) for port, *_ in views])
    bench.compare("Room_DrawBackgrounds demo level", "quorvel", "host Room_DrawBackgrounds",
                  draw_with(quorvel.Room_DrawBackgrounds), draw_with(HOST_DRAW_BACKGROUNDS), group=group)
    zel6.view_xscale = zel6.view_yscale = 1


# -- the busy room --------------------------------------------------------------------------

class Recording(pygame.Surface):
    """A surface that logs its fills and blits (onto it, or onto the ports made like it)."""

    log = []

    def fill(self, *args):
        Recording.log.append((self, "fill", args))
        return super().fill(*args)

    def blit(self, *args):
        Recording.log.append((self, "blit", args))
        return super().blit(*args)


def recorded_boxes(target):
    """draw_rectangle as a fill of the rectangle it maps to, logged for the floor."""
    def draw_rectangle(x1, y1, x2, y2, outline=0.0):
        room, v = zelapi.room, zelapi.room.view_current
        sx, sy = zel6.view_xscale, zel6.view_yscale
        left = round((x1 - room.view_xview[v]) * sx + room.view_xport[v])
        top = round((y1 - room.view_yview[v]) * sy + room.view_yport[v])
        right = round((x2 - room.view_xview[v]) * sx + room.view_xport[v])
        bottom = round((y2 - room.view_yview[v]) * sy + room.view_yport[v])
        Recording.log.append((target, "fill", (zelapi.py_draw_props.color,
                                               pygame.Rect(left, top, right - left, bottom - top))))
    return draw_rectangle


def floor_of(log, recording, screen, fast=False):
    """The logged work as a function: each fill as it came, each run of blits onto one target
    as one Surface.blits call (with `fast`, each run of plain (image, place) blits as one
    pygame-ce Surface.fblits call); what was drawn on `recording` goes onto `screen`."""
    steps = []
    for target, kind, args in log:
        target = screen if target is recording else target
        if kind == "blit":
            kind = "fblits" if fast and len(args) == 2 else "blits"
        if kind != "fill" and steps and steps[-1][1] == kind and steps[-1][0] is target:
            steps[-1][2].append(args)
        elif kind != "fill":
            steps.append((target, kind, [args]))
        else:
            steps.append((target, "fill", args))
    fill, blits = pygame.Surface.fill, pygame.Surface.blits
    fblits = getattr(pygame.Surface, "fblits", None)

    def floor():
        for target, kind, args in steps:
            if kind == "fill":
                fill(target, *args)
            elif kind == "fblits":
                fblits(target, args)
            else:
                blits(target, args, False)
    return floor


def logged_floor(room, screen, fast=False):
    """The fills and blits of one Python frame of `room` (instances and backgrounds; a room
    without particles), logged as they happen, as a function (floor_of). The drawing
    functions bound before are bound again after."""
    recording = Recording(screen.get_size(), 0, screen)
    Recording.log = []
    bound = zelapi.draw_sprite_ext, zelapi.draw_rectangle
    zelapi.draw_sprite_ext = pyframe.sprite_drawing(recording, recording.blit)
    zelapi.draw_rectangle = recorded_boxes(recording)
    try:
        pyframe.draw_frame(room, recording)
    finally:
        zelapi.draw_sprite_ext, zelapi.draw_rectangle = bound
    return floor_of(Recording.log, recording, screen, fast)


class BusyRoom:
    """roomscene's room with `count` sprites, count / 10 boxes and count / 10 particles that
    stay where they are born and never die, so that every frame draws the same pixels. The
    particle system draws through quorvel or through a PySystem over the same points."""

    def __init__(self, screen, count):
        self.screen = screen
        # Room_Draw calls what the host has bound at boot: quorvel's sprite drawing and
        # backgrounds. The Python frame calls zel6's and zelapi's as it draws: the host's.
        zelapi.draw_sprite_ext = quorvel.draw_sprite_ext
        zel6.Room_DrawBackgrounds = quorvel.Room_DrawBackgrounds
        zelapi.boot(screen)
        zel6.Room_DrawBackgrounds = HOST_DRAW_BACKGROUNDS
        quorvel.random_seed(count)
        self.room = roomscene.build(quorvel, room=quorvel.ZelRoom(), sprites=count, boxes=count // 10)
        self.system = next(o for o in self.room.drawn_objects if type(o) is zelapi.py_ParticleSystem)
        rng = random.Random(count)
        self.points = [(rng.uniform(0, 320), rng.uniform(0, 480)) for _ in range(max(1, count // 10))]
        self.image = bench_particles.dot(screen, (200, 120, 60))
        kind = bench_particles.quorvel_type(self.image, speed=(0.0, 0.0))
        del self.system.particles[:]
        for x, y in self.points:
            quorvel.particles_burst(kind, x, y, 1, self.system.particles, self.system.counter)
        self.python_system = pyframe.PySystem(screen, self.image, self.points)
        self.python_sprites = pyframe.sprite_drawing(screen)

    def with_quorvel(self):
        zelapi.draw_sprite_ext = quorvel.draw_sprite_ext
        zelapi.draw_rectangle = quorvel.draw_rectangle
        self.system.__dict__.pop("py_RealDraw", None)
        quorvel.Room_Draw(self.room, self.screen)

    def in_python(self):
        zelapi.draw_sprite_ext = self.python_sprites
        zelapi.draw_rectangle = HOST_DRAW_RECTANGLE
        self.system.py_RealDraw = self.python_system.py_RealDraw
        pyframe.draw_frame(self.room, self.screen)

    def floor(self):
        """The fills and blits of one Python frame, logged as they happen, as a function."""
        recording = Recording(self.screen.get_size(), 0, self.screen)
        Recording.log = []
        zelapi.draw_sprite_ext = pyframe.sprite_drawing(recording, recording.blit)
        zelapi.draw_rectangle = recorded_boxes(recording)
        self.system.py_RealDraw = pyframe.PySystem(recording, self.image, self.points,
                                                   blit=recording.blit).py_RealDraw
        try:
            pyframe.draw_frame(self.room, recording)
        finally:
            zelapi.draw_sprite_ext, zelapi.draw_rectangle = HOST_DRAW_SPRITE_EXT, HOST_DRAW_RECTANGLE
            self.system.__dict__.pop("py_RealDraw", None)
        return floor_of(Recording.log, recording, self.screen)

    def done(self):
        zelapi.draw_sprite_ext, zelapi.draw_rectangle = HOST_DRAW_SPRITE_EXT, HOST_DRAW_RECTANGLE
        self.system.__dict__.pop("py_RealDraw", None)
        zelapi.boot(self.screen)


def run_busy_room(bench, group, screen, count):
    scene = BusyRoom(screen, count)
    scene.with_quorvel()  # the first frame resolves the draw handlers and fills the caches
    scene.with_quorvel()
    ours = pixels(screen)
    scene.in_python()
    check_same(f"busy room of {count}", ours, pixels(screen))
    name = f"Room_Draw frame 2 views {count} instances"
    bench.compare(name, "Room_Draw", "pure-Python frame", scene.with_quorvel, scene.in_python, group=group)
    if count >= 1000:
        bench.compare(name, "Room_Draw", "fills + Surface.blits of the same images", scene.with_quorvel,
                      scene.floor(), group=group)
    if count == 1000:
        def recorded():
            quorvel.set_frame_stats(True)
            scene.with_quorvel()

        def unrecorded():
            quorvel.set_frame_stats(False)
            scene.with_quorvel()

        bench.compare(f"{name}, frame stats on", "Room_Draw", "frame stats off", recorded, unrecorded,
                      group=group)
        quorvel.set_frame_stats(False)
    scene.done()


# -- the sprite room: what a frame costs per instance ---------------------------------------

SPRITE_COUNTS = (1000, 10000, 100000)
CULLED = 10000


class SpriteRoom:
    """roomscene's room of `count` instances without particles, all drawn by default, or one
    in ten a box drawn by draw code (`code`). About 85% of the instances lie outside each
    view; with `off_view` every one but the followed player lies outside both."""

    def __init__(self, screen, count, code=False, off_view=False):
        self.screen = screen
        zelapi.draw_sprite_ext = quorvel.draw_sprite_ext
        zelapi.draw_rectangle = quorvel.draw_rectangle
        zel6.Room_DrawBackgrounds = quorvel.Room_DrawBackgrounds
        zelapi.boot(screen)
        zel6.Room_DrawBackgrounds = HOST_DRAW_BACKGROUNDS
        boxes = count // 10 if code else 0
        self.room = roomscene.build(quorvel, room=quorvel.ZelRoom(), sprites=count - boxes, boxes=boxes,
                                    sparks=False)
        if off_view:
            # Instances are drawn on the display through either view's mapping, whatever its
            # port: view 0's shows room x below 640, view 1's (about the player at 400, 300)
            # x 320 to 480.
            rng = random.Random(count)
            for inst in list(self.room.instances)[1:]:
                inst.x = rng.uniform(720, 940)
        self.draw()  # the first frame resolves the draw handlers and fills the caches
        self.draw()

    def draw(self):
        quorvel.Room_Draw(self.room, self.screen)

    def in_python(self):
        zelapi.draw_sprite_ext = pyframe.sprite_drawing(self.screen)
        zelapi.draw_rectangle = HOST_DRAW_RECTANGLE
        try:
            pyframe.draw_frame(self.room, self.screen)
        finally:
            zelapi.draw_sprite_ext, zelapi.draw_rectangle = quorvel.draw_sprite_ext, quorvel.draw_rectangle

    def floor(self, fast=False):
        return logged_floor(self.room, self.screen, fast)

    def done(self):
        zelapi.draw_sprite_ext, zelapi.draw_rectangle = HOST_DRAW_SPRITE_EXT, HOST_DRAW_RECTANGLE
        zelapi.boot(self.screen)


def floors(scene):
    """The floors of a scene: fills + Surface.blits, and fills + fblits where pygame has it."""
    found = [("fills + Surface.blits of the same images", scene.floor())]
    if hasattr(pygame.Surface, "fblits"):
        found.append(("fills + fblits of the same images", scene.floor(fast=True)))
    return found


def run_sprite_room(bench, group, screen, count):
    """Room_Draw against the floors of its own blits; the frame's median time."""
    scene = SpriteRoom(screen, count)
    scene.draw()
    ours = pixels(screen)
    name = f"Room_Draw sprites 2 views {count} instances"
    for anchor, floor in floors(scene):
        floor()
        check_same(f"{name} against {anchor}", ours, pixels(screen))
        bench.compare(name, "Room_Draw", anchor, scene.draw, floor, group=group)
    spent = bench.median_time(scene.draw)
    scene.done()
    return spent


def run_draw_code_room(bench, group, screen, count=1000):
    scene = SpriteRoom(screen, count, code=True)
    scene.draw()
    ours = pixels(screen)
    scene.in_python()
    check_same("sprite room with draw code", ours, pixels(screen))
    name = f"Room_Draw sprites 2 views {count} instances, one in ten with draw code"
    bench.compare(name, "Room_Draw", "pure-Python frame", scene.draw, scene.in_python, group=group)
    for anchor, floor in floors(scene):
        bench.compare(name, "Room_Draw", anchor, scene.draw, floor, group=group)
    scene.done()


def run_culled(bench, group, screen):
    """The time of an instance that a view leaves undrawn: a room of CULLED instances outside
    both views against the room of its player alone, per instance and view."""
    crowded = SpriteRoom(screen, CULLED, off_view=True)
    crowded_s = bench.median_time(crowded.draw)
    empty = SpriteRoom(screen, 0)
    empty_s = bench.median_time(empty.draw)
    empty.done()
    bench.report("culled instance", "Room_Draw, per instance and view", (crowded_s - empty_s) / (2 * CULLED),
                 "budget of 25 ns", 25e-9, group=group)


def peak_memory_mb(count):
    """Peak resident memory of an interpreter that builds the sprite room of `count` and draws
    it, in MB (a fresh process: the peak is a process's)."""
    done = subprocess.run([sys.executable, os.path.abspath(__file__), "--peak", str(count)],
                          capture_output=True, text=True, check=True)
    return float(done.stdout.split()[-1])


# -- one large alpha image ------------------------------------------------------------------

def run_alpha_blit(bench, group, screen):
    """A 640 x 480 frame of per-pixel alpha (random colours, alpha of every value) drawn unscaled
    as a sprite, a scale cache hit: quorvel's blend against pygame's blit of the same image."""
    rng = random.Random(640)
    image = pygame.Surface(screen.get_size(), pygame.SRCALPHA, 32)
    image.get_buffer().write(rng.randbytes(640 * 480 * 4))
    image = image.convert_alpha(screen)
    sprite = quorvel.ZelSprite()
    sprite.subimages = [image]
    sprite.w, sprite.h = image.get_size()
    sprite.scalecache = {}
    ground = pygame.Surface(screen.get_size(), 0, screen)
    ground.get_buffer().write(rng.randbytes(640 * 480 * 4))
    zelapi.room = None
    draw, blit = quorvel.draw_sprite_ext, screen.blit

    def ours():
        draw(sprite, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1.0)

    def theirs():
        blit(image, (0, 0))

    screen.blit(ground, (0, 0))
    ours()
    got = pixels(screen)
    screen.blit(ground, (0, 0))
    theirs()
    check_same("alpha blit", got, pixels(screen))
    # Each call blends onto what the one before left: the same work, whatever the pixels.
    bench.compare("alpha blit 640x480", "quorvel draw_sprite_ext", "pygame per-pixel-alpha blit",
                  ours, theirs, group=group)


def run(bench, group):
    screen = display()
    demo = Demo(screen)
    run_demo(bench, group, demo)
    run_demo_backgrounds(bench, group, demo)
    roomscene.reset_game()
    zelapi.instances.clear()
    zelapi.boot(screen)
    for count in COUNTS:
        run_busy_room(bench, group, screen, count)
    per_instance = {count: run_sprite_room(bench, group, screen, count) / count for count in SPRITE_COUNTS}
    bench.report(f"Room_Draw sprites 2 views {SPRITE_COUNTS[-1]} instances, per instance", "Room_Draw",
                 per_instance[SPRITE_COUNTS[-1]], f"per instance at {SPRITE_COUNTS[-2]}",
                 per_instance[SPRITE_COUNTS[-2]], group=group)
    run_draw_code_room(bench, group, screen)
    run_culled(bench, group, screen)
    for count in (0, SPRITE_COUNTS[-1]):
        bench.note(f"peak memory MB, sprite room of {count}", peak_memory_mb(count))
    run_alpha_blit(bench, group, screen)
    zelapi.boot(screen)


def draw_for_peak(count):
    """Builds the sprite room of `count`, draws three frames, prints the peak memory in MB."""
    scene = SpriteRoom(display(), count)
    scene.draw()
    # VmHWM, not getrusage: ru_maxrss carries the parent's peak over fork and exec.
    with open("/proc/self/status") as f:
        peak_kb = next(int(line.split()[1]) for line in f if line.startswith("VmHWM:"))
    print(peak_kb / 1024)


if __name__ == "__main__" and sys.argv[1:2] == ["--peak"]:
    draw_for_peak(int(sys.argv[2]))
