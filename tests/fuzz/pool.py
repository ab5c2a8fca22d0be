"""The fuzzer's process set-up and its pool of values.

Importing this module readies the process as the test suite does (headless display, host
stand-in, quorvel from the build tree named by QUORVEL_BUILD). Its public names are the
namespace every generated call is evaluated in: value constructors (`surface`, `guarded`,
`rle`, `hostile`, `sprite`, ...) that a one-line reproduction can use as they stand.
`Gen` draws expressions for values from a random.Random.
"""
import copy  # noqa: F401  (used by generated calls)
import operator  # noqa: F401
import gc
import os
import pickle  # noqa: F401  (used by generated calls)
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
BUILD = os.path.join(ROOT, os.environ.get("QUORVEL_BUILD", "build"))
for _path in (os.path.join(ROOT, "host"), BUILD):
    if _path not in sys.path:
        sys.path.insert(0, _path)
os.environ.setdefault("SDL_VIDEODRIVER", "dummy")
os.environ.setdefault("SDL_AUDIODRIVER", "dummy")
os.environ.setdefault("PYGAME_HIDE_SUPPORT_PROMPT", "1")
os.environ.setdefault("ZEL6_PLACEHOLDERS", "1")  # generated pictures for resources without files

import pygame  # noqa: E402

import zel6  # noqa: E402
import zelapi  # noqa: E402

SCREEN_SIZE = (64, 48)
ICON = pygame.Surface((32, 32))


def _open_display():
    pygame.display.init()
    # Else pygame loads its own icon file, through a path it has freed (pygame 2.1.2).
    pygame.display.set_icon(ICON)
    return pygame.display.set_mode(SCREEN_SIZE, 0, 32)


if pygame.display.get_init() and pygame.display.get_surface() is not None:
    # A harness's display (the test suite's), kept open.
    SCREEN = pygame.display.get_surface()
    DEAD = None
else:
    # A display Surface whose display was closed: its SDL surface is gone.
    DEAD = _open_display()
    pygame.display.quit()
    SCREEN = _open_display()
HOME_SIZE = SCREEN.get_size()

import quorvel  # noqa: E402

zelapi.boot(SCREEN)


def _find_hooks():
    """The test-only extension built beside quorvel: the SIMD level switch and the pixel
    hooks. None where it is not built."""
    try:
        import quorvel_testhooks
    except ImportError:
        return None
    return quorvel_testhooks


HOOKS = _find_hooks()


def simd_levels():
    """The SIMD levels this machine runs, lowest first (just the current one without the
    level switch)."""
    if HOOKS is None:
        return [quorvel._simd_level()]
    saved = quorvel._simd_level()
    levels = []
    for name in HOOKS.simd_levels():
        try:
            HOOKS.set_simd_level(name)
        except ValueError:
            continue
        levels.append(name)
    HOOKS.set_simd_level(saved)
    return levels


# ---- per-call state ------------------------------------------------------------------------

# Surfaces whose outside must not change: (parent, (x, y, w, h), parent bytes at creation);
# the region None for a Surface guarded as a whole (kept()), which has no outside and whose
# bytes only join the call's outcome.
GUARDS = []
# The sprite that hostile "sprite" actions mutate: the last one built.
TARGET = [None]
# The particle list and type that the "plist", "pshape" and "pcache" actions act on.
PLIST = [None]
PTYPE = [None]
# The ZelVar or InstanceList that the "zgrow", "zreset", "zstate" and "ilclear" actions act on.
ZTARGET = [None]
# The surfaces that the "reinit" action may re-create in place (besides the display and the
# target sprite's frames): guarded targets and the ports the host drew backgrounds into.
SURFACES = []
# The instances of the current room, whose sprites the "instsprite" action swaps.
INSTANCES = []
STDERR = sys.stderr
# Set when a hook performed one of the DISRUPTIVE actions during the call.
DISRUPTED = [False]
# Set when an action re-created or resized a surface's pixels or closed the display: the
# bytes of a call's target then say nothing of what the call drew.
RESHAPED = [False]
# Set when the "reinit" action re-created the display object itself.
DISPLAY_REINIT = [False]
# Chooses what the "reinit", "instsprite" and "drawlist" actions act on; seeded per call.
ACT_RNG = random.Random(0)


def begin_call(source=""):
    zel6.view_xscale = zel6.view_yscale = 1.0
    quorvel.set_frame_stats(False)
    quorvel.set_checks(False)
    GUARDS.clear()
    SURFACES.clear()
    INSTANCES.clear()
    TARGET[0] = PLIST[0] = PTYPE[0] = ZTARGET[0] = None
    REENTERED[0] = 0
    RESHAPED[0] = False
    ACT_RNG.seed(source)


def ensure_display():
    """The display open (at its usual size if it had to change) and registered with quorvel
    again."""
    global SCREEN
    if DISPLAY_REINIT[0]:
        # pygame's display state does not survive Surface.__init__ on the display object (its
        # own methods crash later on): the display starts afresh.
        DISPLAY_REINIT[0] = False
        pygame.display.quit()
    if not pygame.display.get_init() or pygame.display.get_surface() is None:
        SCREEN = _open_display()
    else:
        SCREEN = pygame.display.get_surface()
        if SCREEN.get_size() != HOME_SIZE or SCREEN.get_bitsize() != 32:
            pygame.display.set_icon(ICON)
            SCREEN = pygame.display.set_mode(HOME_SIZE, 0, 32)
    zelapi.boot(SCREEN)


# ---- surfaces ------------------------------------------------------------------------------

def _fill(s, seed):
    w, h = s.get_size()
    if w and h:
        buf = s.get_buffer()
        buf.write(random.Random(seed).randbytes(buf.length), 0)
        del buf


def surface(bits, w, h, seed=0, alpha=False):
    """A w x h Surface of `bits` bits, filled with bytes drawn from `seed`."""
    flags = pygame.SRCALPHA if alpha and bits == 32 else 0
    s = pygame.Surface((w, h), flags, bits)
    _fill(s, seed)
    return s


def guarded(bits, w, h, seed=0, margin=2, nest=0):
    """A w x h subsurface (nested `nest` levels deep) of a larger Surface whose bytes outside
    it are checked after the call."""
    m = margin * (nest + 1)
    parent = surface(bits, w + 2 * m, h + 2 * m, seed)
    s = parent
    for _ in range(nest + 1):
        pw, ph = s.get_size()
        s = s.subsurface((margin, margin, pw - 2 * margin, ph - 2 * margin))
    GUARDS.append((parent, s.get_abs_offset() + s.get_size(), bytes(parent.get_buffer().raw)))
    SURFACES.append(s)
    return s


def unaligned(w, h, seed=0, fmt="RGBA"):
    """A Surface over a Python buffer whose pixels start one byte past an aligned address:
    pygame.image.frombuffer of a sliced memoryview, with 32-bit pixels (24-bit for "RGB") at
    addresses that are no multiple of 4. Each side at least 1: frombuffer refuses empty ones.
    Guarded as a whole, as a kept result is: its bytes join the call's outcome."""
    w, h = max(w, 1), max(h, 1)
    size = w * h * len(fmt)
    data = bytearray(random.Random(seed).randbytes(size + 1))
    return kept(pygame.image.frombuffer(memoryview(data)[1:], (w, h), fmt))


def kept(result):
    """A Surface that a call returned, guarded as a whole (nothing of its parent lies outside
    it): its bytes join the call's outcome, so that a pure call's result is compared across
    the SIMD levels as a drawing target is."""
    if isinstance(result, pygame.Surface):
        GUARDS.append((result, None, bytes(result.get_buffer().raw)))
    return result


def rle(bits, w, h, seed=0):
    """A colour-keyed RLE Surface, blitted once so that it is encoded."""
    s = surface(bits, w, h, seed)
    s.set_colorkey(s.get_at((0, 0)) if w and h else 0, pygame.RLEACCEL)
    pygame.Surface((max(w, 1), max(h, 1)), 0, 32).blit(s, (0, 0))
    return s


def locked(bits, w, h, seed=0):
    """A guarded subsurface that stays locked."""
    s = guarded(bits, w, h, seed)
    s.lock()
    return s


def dead():
    """A Surface whose display has been closed."""
    return DEAD


def display():
    return SCREEN


def set_screen(s):
    """Makes `s` the display quorvel draws on (restored after the call)."""
    quorvel.set_SDL_screen(s)
    return s


class SurfaceSubclass(pygame.Surface):
    pass


class FakeSurface:
    """Claims to be a pygame Surface through __class__ and is nothing of the kind."""

    @property
    def __class__(self):
        return pygame.Surface


def fake_surface():
    return FakeSurface()


def subclassed(bits, w, h, seed=0):
    s = SurfaceSubclass((w, h), 0, bits)
    _fill(s, seed)
    return s


# ---- hostile objects -----------------------------------------------------------------------

class HostileError(Exception):
    """Raised by hostile objects; letting it through is the right outcome."""


# Actions that free or replace what a call may be using: the display, a surface's pixels, the
# host's objects, the current room, an instance's sprite, the list being drawn.
DISRUPTIVE = {"sprite", "display", "mode", "quit", "reinit", "rebind", "props", "room",
              "instsprite", "drawlist", "plist", "pshape", "resize"}
RESHAPING = {"mode", "quit", "reinit", "resize"}
# Sizes a surface is re-created at: none of them the display's own.
REINIT_SIZES = [(5, 3), (1, 1), (0, 0), (33, 7), (200, 150)]


def _whole(s):
    """True for a Surface that is not a subsurface (nor one whose display was closed)."""
    try:
        return s.get_parent() is None
    except pygame.error:
        return False


def _act_reinit():
    """Surface.__init__ on the display, a frame of the target sprite, a port or a surface
    the call made: its SDL surface and pixels are replaced in place. Not a subsurface: pygame
    keeps its parent's offset for it, and its own methods then read past the new pixels.
    Pending finalisers run first and none during it: pygame's own Surface.__init__ does not
    survive a finaliser that calls set_mode in the middle of it."""
    gc.collect()
    candidates = list(SURFACES)
    if pygame.display.get_init() and pygame.display.get_surface() is not None:
        candidates.append(pygame.display.get_surface())
    spr = TARGET[0]
    if spr is not None and isinstance(spr.subimages, (list, tuple)):
        candidates += [f for f in spr.subimages if isinstance(f, pygame.Surface)]
    candidates = [s for s in candidates if _whole(s)]
    if not candidates:
        return
    s = ACT_RNG.choice(candidates)
    if s is pygame.display.get_surface():
        DISPLAY_REINIT[0] = True
    bits = ACT_RNG.choice([32, 32, 8])
    flags = pygame.SRCALPHA if bits == 32 and ACT_RNG.random() < 0.5 else 0
    collecting = gc.isenabled()
    gc.disable()
    try:
        pygame.Surface.__init__(s, ACT_RNG.choice(REINIT_SIZES), flags, bits)
        _fill(s, 7)
    finally:
        if collecting:
            gc.enable()


def _act_rebind():
    """The host registered again with objects of its own: new draw settings, a new instance
    dictionary and new instance and particle-system types."""
    zelapi.py_draw_props = zelapi.DrawProps()
    quorvel.RegisterInstancesDict(dict(zelapi.instances), type("Base", (zelapi.ObjectInstance,), {}),
                                  type("Zero", (zelapi.ObjectInstanceZero,), {}),
                                  type("System", (zelapi.py_ParticleSystem,), {}))


def _act_props():
    props = zelapi.DrawProps()
    props.alpha = ACT_RNG.choice([1.0, 0.5, 0.0])
    props.color = ACT_RNG.choice([(10, 200, 30), 0x123456])
    zelapi.py_draw_props = props
    quorvel.RegisterInstancesDict(zelapi.instances, zelapi.ObjectInstance,
                                  zelapi.ObjectInstanceZero, zelapi.py_ParticleSystem)


def _act_room():
    zelapi.room = ACT_RNG.choice([None, zel6.Room("other", 20, 10)])


def _act_instsprite():
    if INSTANCES:
        inst = ACT_RNG.choice(INSTANCES)
        inst.sprite_index = ACT_RNG.choice([None, sprite([surface(32, 3, 2, 9, alpha=True)])])


def _act_drawlist():
    room = zelapi.room
    drawn = getattr(room, "drawn_objects", None)
    if not isinstance(drawn, list):
        return
    how = ACT_RNG.randrange(4)
    if how == 0:
        drawn.clear()
    elif how == 1:
        drawn.reverse()
    elif how == 2:
        drawn.append(Hostile(0, "getattr", "quit"))
    else:
        room.drawn_objects = []


def _act_resize():
    """The window resized behind pygame's back, as a game may do through pygame._sdl2's
    Window, and the display asked for again: SDL frees the window's old surface, which the
    display Surface object held before keeps naming, and get_surface() makes a new one."""
    if pygame.display.get_init() and pygame.display.get_surface() is not None:
        from pygame._sdl2 import video
        video.Window.from_display_module().size = (5, 3)
        pygame.display.get_surface()


# Values a hook gives an instance's drawing attribute: of every kind draw_sprite_ext takes
# or refuses, numbers whose conversion runs a hook, and values whose finaliser runs one when
# the attribute (and the frame's record of it) lets them go.
def _field_value():
    roll = ACT_RNG.randrange(10)
    if roll == 0:
        return float("nan")
    if roll == 1:
        return 2 ** 70
    if roll == 2:
        return quorvel.ZelVar(ACT_RNG.choice([3, 2.5, -1]))
    if roll == 3:
        return Hostile(ACT_RNG.choice([0, 2, 255]), ACT_RNG.choice(["int", "index", "float"]),
                       ACT_RNG.choice(["none", "raise", "fields", "instsprite", "gc"]))
    if roll == 4:
        return Hostile(1, "del", ACT_RNG.choice(["none", "fields", "drawlist", "instsprite", "gc"]))
    if roll == 5:
        return "7"
    if roll == 6:
        return (10, 20, 30)
    return ACT_RNG.choice([0, 1, -3, 0.5, 2.0, 1e300, -1e300])


FIELDS = ["sprite_index", "image_index", "x", "y", "image_xscale", "image_yscale", "image_angle",
          "image_blend", "image_alpha", "py_Draw"]


def _act_fields():
    """A drawing attribute of one of the call's instances set to a value of any kind, or
    deleted; the handler reset, set to default drawing or to a number."""
    if not INSTANCES:
        return
    inst = ACT_RNG.choice(INSTANCES)
    name = ACT_RNG.choice(FIELDS)
    if ACT_RNG.random() < 0.15:
        try:
            delattr(inst, name)
        except AttributeError:
            pass
    elif name == "py_Draw":
        inst.py_Draw = ACT_RNG.choice([0, 1, 2, 1.0])
    else:
        setattr(inst, name, _field_value())


def _act(action):
    """What a hostile hook does when it runs."""
    if action in DISRUPTIVE:
        DISRUPTED[0] = True
    if action in RESHAPING:
        RESHAPED[0] = True
    if action == "raise":
        raise HostileError(action)
    if action == "sprite":
        spr = TARGET[0]
        if spr is not None:
            spr.subimages = [surface(32, 2, 2, 1)]
            spr.scalecache = {}
    elif action == "display":
        quorvel.set_SDL_screen(pygame.Surface((3, 2), 0, 32))
    elif action == "mode":
        pygame.display.set_icon(ICON)  # else pygame loads its own icon file, see _open_display
        pygame.display.set_mode((5, 3), 0, 32)
    elif action == "quit":
        pygame.display.quit()
    elif action == "resize":
        _act_resize()
    elif action == "gc":
        gc.collect()
    elif action == "zgrow":
        if ZTARGET[0] is not None:
            ZTARGET[0][37, 41] = [ZTARGET[0]]
    elif action == "zreset":
        if ZTARGET[0] is not None:
            ZTARGET[0].__init__("reset")
    elif action == "zstate":
        if ZTARGET[0] is not None:
            ZTARGET[0].__setstate__(quorvel.ZelVar(1).__reduce__()[2])
    elif action == "ilclear":
        if ZTARGET[0] is not None and isinstance(ZTARGET[0], list):
            ZTARGET[0].clear()
    elif action == "plist":
        if PLIST[0] is not None:
            PLIST[0].clear()
    elif action == "pshape":
        if PTYPE[0] is not None:
            quorvel.part_type_shape(PTYPE[0], surface(32, 3, 3, 5))
    elif action == "pcache":
        if PTYPE[0] is not None:
            quorvel.CParticle_type_cache_clear(PTYPE[0])
    elif action == "reinit":
        _act_reinit()
    elif action == "rebind":
        _act_rebind()
    elif action == "props":
        _act_props()
    elif action == "room":
        _act_room()
    elif action == "instsprite":
        _act_instsprite()
    elif action == "drawlist":
        _act_drawlist()
    elif action == "fields":
        _act_fields()


# The value each hook returns when its action is "wrong" (a value of the wrong kind).
_WRONG = {"int": "1", "index": 1.5, "float": "x", "len": -1, "hash": "h", "eq": None,
          "copy": None, "bool": 2, "iter": 3, "getitem": None}


class Hostile:
    """A number, sequence and key whose hook `hook` ("int", "index", "float", "len", "hash",
    "eq", "copy", "bool", "iter", "getitem", "getattr", "del") performs `action` ("raise",
    "wrong", "sprite", "display", "mode", "quit", "gc", "none") before answering with
    `value`."""

    def __init__(self, value=0, hook="int", action="raise"):
        self.value, self.hook, self.action = value, hook, action

    def _run(self, hook):
        if hook == self.hook:
            _act(self.action)
            return self.action == "wrong"
        return False

    def __int__(self):
        return _WRONG["int"] if self._run("int") else int(self.value)

    def __index__(self):
        return _WRONG["index"] if self._run("index") else int(self.value)

    def __float__(self):
        return _WRONG["float"] if self._run("float") else float(self.value)

    def __len__(self):
        return _WRONG["len"] if self._run("len") else 3

    def __hash__(self):
        return _WRONG["hash"] if self._run("hash") else hash(self.value)

    def __eq__(self, other):
        return _WRONG["eq"] if self._run("eq") else self.value == other

    def __bool__(self):
        return _WRONG["bool"] if self._run("bool") else bool(self.value)

    def __iter__(self):
        return _WRONG["iter"] if self._run("iter") else iter((self.value, self.value, self.value))

    def __getitem__(self, i):
        if self._run("getitem"):
            return None
        if not -3 <= i < 3:
            raise IndexError(i)
        return self.value

    def copy(self):
        return _WRONG["copy"] if self._run("copy") else self

    def __getattr__(self, name):
        if name.startswith("__"):
            raise AttributeError(name)
        self._run("getattr")
        return self.value

    def __del__(self):
        if self.hook == "del" and self.action != "raise":
            _act(self.action)
        elif self.hook == "del":
            raise HostileError("del")

    def __repr__(self):
        return f"hostile({self.value!r}, {self.hook!r}, {self.action!r})"


def hostile(value=0, hook="int", action="raise"):
    return Hostile(value, hook, action)


def cyclic(action):
    """Drops a reference cycle holding an object whose finaliser performs `action`, and lowers
    the collector's threshold so that it runs soon, in the middle of whatever comes next
    (restored after the call)."""
    a = Hostile(0, "del", action)
    a.cycle = [a]
    gc.set_threshold(1)
    return None


class HostileFrame(pygame.Surface):
    """A sprite frame whose copy() performs an action, or returns another surface."""

    action = "none"

    def copy(self):
        if self.action == "8bit":
            return surface(8, *self.get_size(), 3)
        if self.action == "empty":
            return pygame.Surface((0, 0), 0, 32)
        if self.action == "notsurface":
            return 5
        _act(self.action)
        return pygame.Surface.copy(self)


class HostileProps:
    """Draw settings whose `hook` property ("alpha" or "color") performs `action` when read."""

    def __init__(self, alpha, color, hook, action):
        self._alpha, self._color, self.hook, self.action = alpha, color, hook, action

    @property
    def alpha(self):
        if self.hook == "alpha":
            _act(self.action)
        return self._alpha

    @property
    def color(self):
        if self.hook == "color":
            _act(self.action)
        return self._color


def _register_host():
    quorvel.RegisterInstancesDict(zelapi.instances, zelapi.ObjectInstance, zelapi.ObjectInstanceZero,
                                  zelapi.py_ParticleSystem)


def draw_props(alpha=1.0, color=(255, 255, 255), hook="alpha", action="none"):
    """Makes HostileProps the host's draw settings (restored after the call)."""
    zelapi.py_draw_props = HostileProps(alpha, color, hook, action)
    _register_host()


def loaders(action):
    """Makes the host's image loaders perform `action` before loading (restored after the
    call)."""
    def hostile_loader(load):
        def load_images(*args):
            _act(action)
            return load(*args)
        return load_images

    zel6.SpriteData_load_images = hostile_loader(zel6.SpriteData_load_images)
    zel6.BackgroundData_load_images = hostile_loader(zel6.BackgroundData_load_images)
    _register_host()


class HostileViews(list):
    """A per-view list whose item lookups perform `action` (the first `times` of them)."""

    def __init__(self, items, action, times=1):
        super().__init__(items)
        self.action, self.times = action, times

    def __getitem__(self, i):
        if self.times > 0:
            self.times -= 1
            _act(self.action)
        return list.__getitem__(self, i)


def frame(bits, w, h, seed=0, action="none"):
    s = HostileFrame((w, h), 0, bits)
    _fill(s, seed)
    s.action = action
    return s


class HostileList(list):
    """A frame list whose len() performs an action."""

    action = "none"

    def __len__(self):
        _act(self.action)
        return list.__len__(self)


def sprite(frames=(), cache="dict", frames_kind="list", action="none", xorigin=0, yorigin=0):
    """A ZelSprite holding `frames` (as a list, a tuple or a list whose len() performs
    `action`) and a scale cache ("dict", None, or a hostile object); the target of hostile
    "sprite" actions."""
    spr = quorvel.ZelSprite()
    if frames_kind == "list":
        spr.subimages = list(frames)
    elif frames_kind == "tuple":
        spr.subimages = tuple(frames)
    else:
        frames = HostileList(frames)
        frames.action = action
        spr.subimages = frames
    if cache == "dict":
        spr.scalecache = {}
    elif cache is not None:
        spr.scalecache = cache
    if frames:
        first = frames[0]
        if isinstance(first, pygame.Surface):
            spr.w, spr.h = first.get_size()
    spr.xorigin, spr.yorigin = xorigin, yorigin
    TARGET[0] = spr
    return spr


class SpriteLikeCache:
    """A scale cache that hands out `image` for every key."""

    def __init__(self, image):
        self.image = image

    def pop(self, key, default):
        return self.image

    def __setitem__(self, key, value):
        pass


class SpriteLike:
    """A sprite that is not a record: its subimages, scale cache and origin are attributes,
    the one named `hook` performing `action` when read."""

    def __init__(self, frames, image, hook, action, xorigin=0, yorigin=0):
        self._values = {"subimages": list(frames), "scalecache": SpriteLikeCache(image),
                        "xorigin": xorigin, "yorigin": yorigin, "name": "like"}
        self._hook, self._action = hook, action

    def __getattr__(self, name):
        if name.startswith("_") or name not in self._values:
            raise AttributeError(name)
        if name == self._hook:
            _act(self._action)
        return self._values[name]


def sprite_like(frames, image, hook="xorigin", action="none", xorigin=0, yorigin=0):
    """A SpriteLike whose frames and cached image are targets of "reinit"."""
    SURFACES.extend(f for f in list(frames) + [image] if isinstance(f, pygame.Surface))
    return SpriteLike(frames, image, hook, action, xorigin, yorigin)


class DoomedSurface(pygame.Surface):
    """A Surface whose finaliser performs an action (when the last reference goes)."""

    action = "none"

    def __del__(self):
        _act(self.action)


def doomed(bits, w, h, seed=0, action="none"):
    s = DoomedSurface((w, h), 0, bits)
    _fill(s, seed)
    s.action = action
    return s


class NoisyStream:
    """A sys.stderr whose write() performs an action: the module's messages run it."""

    def __init__(self, action):
        self.action = action

    def write(self, text):
        _act(self.action)
        return len(text)

    def flush(self):
        pass


def noisy(action):
    """Makes sys.stderr a NoisyStream (restored after the call)."""
    sys.stderr = NoisyStream(action)


def system(n=3, life=(1, 3), shape=None, sprite=None, counter=False, extra=(), setters=(),
           keep_type=False):
    """A particle list: `n` particles of a new type of the given life, shape, sprite and
    other settings (("size", (1, 2, 0, 0)), ...), then the `extra` items. Only the particles
    hold the type unless `keep_type` (then the target of "pshape" and "pcache"); the list is
    the target of "plist"."""
    t = quorvel.part_type_create()
    quorvel.part_type_life(t, *life)
    if shape is not None:
        quorvel.part_type_shape(t, shape)
    if sprite is not None:
        quorvel.part_type_sprite(t, sprite, 0, 0, 0)
    for name, args in setters:
        getattr(quorvel, "part_type_" + name)(t, *args)
    particles = []
    quorvel.particles_burst(t, 10.0, 8.0, n, particles, quorvel.Beancounter() if counter else None)
    particles.extend(extra)
    PLIST[0] = particles
    if keep_type:
        PTYPE[0] = t
    return particles


def steps(particles, k, render=False, dx=0, dy=0):
    """`k` steps of a particle list, drawn with `render`; the last count alive."""
    alive = None
    for _ in range(k):
        if render:
            alive = quorvel.particles_step_and_render(particles, dx, dy)
        else:
            alive = quorvel.particles_step(particles)
    return alive


def listed(record, kind):
    """`record`, entered into zel6.game.<kind> (the list is restored after the call)."""
    getattr(zel6.game, kind).append(record)
    return record


# ---- expressions for values ----------------------------------------------------------------

EDGE_INTS = [0, 1, -1, 2, 3, 7, 255, 256, 1000, -1000, 2**15, 2**16, 2**31 - 1, -2**31, 2**31,
             -2**31 - 1, 2**32 - 1, 2**32, 2**53, 2**63 - 1, -2**63, 2**63, 2**64 - 1, 2**64]
INT_TEXT = {2**15: "2**15", 2**16: "2**16", 2**31 - 1: "2**31 - 1", -2**31: "-2**31",
            2**31: "2**31", -2**31 - 1: "-2**31 - 1", 2**32 - 1: "2**32 - 1", 2**32: "2**32",
            2**53: "2**53", 2**63 - 1: "2**63 - 1", -2**63: "-2**63", 2**63: "2**63",
            2**64 - 1: "2**64 - 1", 2**64: "2**64"}
# The edges of the C integer ranges as floats (+-2**31, +-2**63 and their neighbours that
# convert), and the smallest and largest doubles.
C_EDGE_FLOATS = ["2147483647.0", "2147483648.0", "-2147483648.0", "-2147483649.0",
                 "9.223372036854775e18", "9.223372036854776e18", "-9.223372036854776e18",
                 "1.7976931348623157e308", "-1.7976931348623157e308", "2.2250738585072014e-308",
                 "5e-324", "-5e-324"]
EDGE_FLOATS = ["float('nan')", "float('inf')", "float('-inf')", "-0.0", "0.0", "1e308",
               "-1e308", "0.5", "-0.5", "1.0", "2.0", "255.9", "1e10"] + C_EDGE_FLOATS
TEXTS = ["''", "'a'", "'abc'", "'\\x00'", "'\\u00e9t\\u00e9'", "'3'", "'scalar'", "'avx2'",
         "b'x'", "'spr'", "'../x'", "'x' * 300"]
SIZES = [(0, 0), (1, 5000), (5000, 1), (0, 7), (7, 0), (1, 1), (2, 3), (3, 2)]
BITS = [8, 16, 24, 32, 32, 32]
# The layouts of Surfaces over Python buffers whose pixels lie at odd addresses (unaligned()):
# 32-bit with alpha in the top or the low byte, 32-bit without alpha, and 24-bit.
UNALIGNED_FORMATS = ["RGBA", "ARGB", "RGBX", "RGB"]
UNALIGNED_32BIT = ["RGBA", "ARGB", "RGBX"]
HOOKS_OF_HOSTILE = ["int", "index", "float", "len", "hash", "eq", "copy", "bool", "iter",
                    "getitem", "getattr", "del"]
ACTIONS = ["raise", "wrong", "sprite", "display", "mode", "quit", "gc", "none", "zgrow", "zreset",
           "zstate", "ilclear", "reinit", "reinit", "rebind", "props", "room", "instsprite",
           "drawlist"]
PARTICLE_ACTIONS = ["plist", "pshape", "pcache", "quit", "display", "mode", "gc", "raise", "none",
                    "reinit", "rebind"]


def int_text(value):
    return INT_TEXT.get(value, repr(value))


class Gen:
    """Draws expressions (text evaluated in this module's namespace) for the pool's values."""

    def __init__(self, rng):
        self.r = rng

    def chance(self, p):
        return self.r.random() < p

    def choice(self, seq):
        return seq[self.r.randrange(len(seq))]

    # -- scalars --
    def int(self):
        roll = self.r.random()
        if roll < 0.45:
            return int_text(self.choice(EDGE_INTS))
        if roll < 0.75:
            return repr(self.r.randint(-40, 300))
        return int_text(self.r.randint(-2**63, 2**64))

    def small_int(self, lo=-8, hi=40):
        """Mostly a plausible small int, sometimes anything."""
        return repr(self.r.randint(lo, hi)) if self.chance(0.85) else self.int()

    def float(self):
        roll = self.r.random()
        if roll < 0.5:
            return self.choice(EDGE_FLOATS)
        # Far floats come from the edge values; a wide draw stays below 1e5, as an index or
        # a size past that asks, rightly, for gigabytes.
        return repr(self.r.uniform(-4.0, 4.0)) if roll < 0.85 else repr(self.r.uniform(-1e5, 1e5))

    def small_float(self):
        return repr(round(self.r.uniform(-3.0, 3.0), 3)) if self.chance(0.8) else self.float()

    def text(self):
        return self.choice(TEXTS)

    def scalar(self):
        roll = self.r.random()
        if roll < 0.4:
            return self.int()
        if roll < 0.7:
            return self.float()
        if roll < 0.85:
            return self.text()
        return self.choice(["None", "True", "False"])

    # -- containers --
    def seq(self, depth=0):
        n = self.choice([0, 1, 2, 3, 5, 7, 17])
        items = ", ".join(self.any(depth + 1) if self.chance(0.2) else self.scalar() for _ in range(n))
        if self.chance(0.5):
            return f"[{items}]"
        return f"({items},)" if n == 1 else f"({items})"

    def zelvar(self, depth=0):
        inner = self.any(depth + 1)
        if self.chance(0.3):
            return f"quorvel.ZelVar({inner})"
        # a variable grown into an array
        key = self.choice(["3", "(1, 2)", "0", "(0, 4)"])
        return f"zv({inner}, {key}, {self.any(depth + 1)})"

    def hostile(self):
        value = self.choice(["0", "1", "3", "-1", "2**31", "0.5"])
        return f"hostile({value}, {self.choice(HOOKS_OF_HOSTILE)!r}, {self.choice(ACTIONS)!r})"

    # -- surfaces --
    def size(self):
        if self.chance(0.3):
            return self.choice(SIZES)
        return self.r.randint(1, 24), self.r.randint(1, 24)

    def surface(self, guarded_ok=True):
        """Any surface of the pool, mostly a guarded 32-bit one."""
        bits = self.choice(BITS)
        w, h = self.size()
        seed = self.r.randrange(1000)
        roll = self.r.random()
        if roll < 0.45 and guarded_ok:
            nest = 1 if self.chance(0.2) else 0
            return f"guarded({bits}, {w}, {h}, {seed}{', nest=1' if nest else ''})"
        if roll < 0.6:
            return f"surface({bits}, {w}, {h}, {seed}{', alpha=True' if self.chance(0.3) else ''})"
        if roll < 0.68:
            return f"rle({bits}, {w}, {h}, {seed})"
        if roll < 0.74:
            return f"locked({bits}, {w}, {h}, {seed})"
        if roll < 0.78:
            return "dead()"
        if roll < 0.82:
            return "display()"
        if roll < 0.86:
            return "fake_surface()"
        if roll < 0.9:
            return f"quorvel.ZelVar(guarded({bits}, {w}, {h}, {seed}))"
        if roll < 0.94:
            return f"subclassed({bits}, {w}, {h}, {seed})"
        if roll < 0.97:
            return self.unaligned()
        return self.any(1)

    def unaligned(self, formats=UNALIGNED_FORMATS, size=None):
        """A Surface whose pixels lie at addresses that are no multiple of 4."""
        w, h = size or self.size()
        return f"unaligned({w}, {h}, {self.r.randrange(1000)}, {self.choice(formats)!r})"

    def display_target(self, w, h):
        """The statement that makes a w x h drawing target the display quorvel draws on:
        mostly a guarded subsurface, at times one whose pixels lie at odd addresses."""
        if self.chance(0.15):
            return f"set_screen({self.unaligned(UNALIGNED_32BIT, (w, h))})"
        return f"set_screen(guarded(32, {w}, {h}, {self.r.randrange(1000)}))"

    def target(self):
        """A drawing target: mostly a guarded 32-bit subsurface."""
        if self.chance(0.8):
            w, h = self.size()
            nest = ", nest=1" if self.chance(0.15) else ""
            return f"guarded(32, {w}, {h}, {self.r.randrange(1000)}{nest})"
        if self.chance(0.3):
            return self.unaligned(UNALIGNED_32BIT)
        return self.surface()

    def sprite(self):
        n = self.choice([0, 1, 1, 2, 3])
        frames = []
        for _ in range(n):
            bits = self.choice(BITS)
            w, h = self.size() if self.chance(0.3) else (self.r.randint(1, 12), self.r.randint(1, 12))
            seed = self.r.randrange(1000)
            if self.chance(0.25):
                action = self.choice(ACTIONS + ["8bit", "empty", "notsurface"])
                frames.append(f"frame({bits}, {w}, {h}, {seed}, {action!r})")
            elif self.chance(0.2):
                frames.append(self.surface(guarded_ok=False))
            else:
                frames.append(f"surface({bits}, {w}, {h}, {seed}{', alpha=True' if self.chance(0.4) else ''})")
        args = [f"[{', '.join(frames)}]"]
        if self.chance(0.25):
            args.append(f"cache={self.choice(['None', self.hostile(), '[]', '{}'])}")
        if self.chance(0.25):
            args.append(f"frames_kind={self.choice(['tuple', 'hostile'])!r}")
            args.append(f"action={self.choice(ACTIONS)!r}")
        return f"sprite({', '.join(args)})"

    # -- anything --
    def any(self, depth=0):
        roll = self.r.random()
        if depth > 2 or roll < 0.5:
            return self.scalar()
        if roll < 0.6:
            return self.seq(depth)
        if roll < 0.7:
            return self.zelvar(depth)
        if roll < 0.8:
            return self.hostile()
        if roll < 0.9:
            return self.surface()
        return self.choice(["quorvel.ZelSprite()", "quorvel.BackgroundData()",
                            "quorvel.RoomTileData()", "quorvel.Floatlist8()",
                            "quorvel.Beancounter()", "object()", "{}", "pygame.Rect(1, 2, 3, 4)",
                            "quorvel", "quorvel.ZelVar", "print", CAPSULE])


def _recording_ports(draw_backgrounds):
    def record(room, surface, x, y):
        SURFACES.append(surface)
        return draw_backgrounds(room, surface, x, y)
    return record


# What a host's Room_DrawBackgrounds may do to the port surface it is handed, without keeping
# it: the view's next frame must not draw through a port left so.
PORT_CHANGES = {
    "clip": lambda s: s.set_clip((1, 1, 2, 2)),
    "colorkey": lambda s: s.set_colorkey((0, 0, 0)),
    "rle": lambda s: s.set_colorkey((0, 0, 0), pygame.RLEACCEL),
    "alpha": lambda s: s.set_alpha(7),
    "noalpha": lambda s: s.set_alpha(None),
    "lock": lambda s: s.lock(),
    "reinit": lambda s: s.__init__((3, 2)),
    "fill": lambda s: s.fill((9, 9, 9)),
}


def _changing_ports(draw_backgrounds, change):
    def alter(room, surface, x, y):
        result = draw_backgrounds(room, surface, x, y)
        # Only a port: not the display or a target of the call's own making (pygame's own
        # fill of a Surface over an unaligned buffer is not quorvel's to test).
        made = [g[0] for g in GUARDS] + SURFACES + [display()]
        if not any(surface is m for m in made):
            PORT_CHANGES[change](surface)
        return result
    return alter


class FixedX:
    """A data descriptor for x: getattr takes it before the instance's field."""

    def __get__(self, inst, owner=None):
        return 7.5 if inst is not None else self

    def __set__(self, inst, value):
        pass


class PlainInstance:
    """An instance of a plain Python class, beside the host's: its attributes live in its
    dictionary."""

    def __init__(self, x=0.0, y=0.0, sprite=None, depth=0, obj=None):
        self.x, self.y, self.sprite_index, self.depth, self.object_index = float(x), float(y), sprite, depth, obj
        self.image_index = 0
        self.image_xscale = self.image_yscale = 1.0
        self.image_angle = 0
        self.image_blend = 0xFFFFFF
        self.image_alpha = 1.0
        if obj is not None:
            obj.instances.append(self)


def instance_class(kind):
    """A class of instances: the host's, a subclass made for the call that overrides a
    drawing attribute (a data descriptor, a class default, __getattr__, __slots__), or a
    plain Python class."""
    base = zelapi.ObjectInstance
    if kind == "descriptor":
        return type("WithX", (base,), {"x": FixedX()})
    if kind == "default":
        return type("WithAlpha", (base,), {"image_alpha": 0.5})
    if kind == "getattr":
        return type("WithGetattr", (base,), {"__getattr__": lambda self, name: 0x123456})
    if kind == "slots":
        return type("WithSlots", (base,), {"__slots__": ("extra",)})
    if kind == "plain":
        return PlainInstance
    return type("Sub", (base,), {}) if kind == "sub" else base


def frame_room(kind="plain", views=(), draws=(), systems=(), extra=(), w=64, h=48,
               sprites=0, following=False, blend=0xFFFFFF, view_hook=None, view_item=None,
               kinds=("host",), port_change=None):
    """The current room: a host Room or a ZelRoom of w x h, with the given views ((view,
    port) rectangles), an instance per entry of `draws` (the source texts of its draw
    actions), `sprites` instances drawn by default in colour `blend`, of the classes `kinds`
    names in turn (instance_class), particle systems whose py_RealDraw runs the texts of
    `systems`, then the `extra` items in its drawing list. `view_hook` (field, action)
    makes a plain room's per-view list `field` a HostileViews; `view_item` (field, view,
    hook, action) makes that view's item of the list a Hostile. Draw code may call
    act(action); the surfaces the host draws backgrounds into are targets of "reinit", unless
    `port_change` names what the host does to each (PORT_CHANGES) without keeping it."""
    if kind == "plain":
        r = zel6.Room("rm", w, h)
    else:
        r = zel6.init_room(quorvel.ZelRoom(), "rm", w, h, eight=quorvel.Floatlist8)
    r.draw_bgcolor = 0
    zel6.game.rooms.append(r)
    zelapi.room = r
    # for draw code (zelapi's namespace is restored after the call)
    zelapi.quorvel, zelapi.reenter, zelapi.act = quorvel, reenter, _act
    if port_change is None:
        zel6.Room_DrawBackgrounds = _recording_ports(zel6.Room_DrawBackgrounds)
    else:
        zel6.Room_DrawBackgrounds = _changing_ports(zel6.Room_DrawBackgrounds, port_change)
    _register_host()
    for v, (view, port) in enumerate(views):
        zel6.set_view(r, v, view, port, follow=0 if following and v == 0 else -1)
    if view_hook is not None and kind == "plain":
        field, action = view_hook
        setattr(r, field, HostileViews(getattr(r, field), action))
    if view_item is not None:
        field, v, hook, action = view_item
        hostile_item(r, field, v, hook, action, list(getattr(r, field))[v % 8])
    for n, code in enumerate(draws):
        obj = zel6.ObjectDefinition(f"obj{n}", draw=code)
        inst = zelapi.ObjectInstance(3 * n, 2 * n, None, n, obj=obj)
        zel6.Room_AddInstance(r, inst)
        r.drawn_objects.append(inst)
        INSTANCES.append(inst)
    for n in range(sprites):
        spr = quorvel.ZelSprite()
        spr.name = "spr"
        spr.subimages = [surface(32, 4, 4, n, alpha=True)]
        SURFACES.append(spr.subimages[0])
        spr.w = spr.h = 4
        zel6.game.sprites.append(spr)
        cls = instance_class(kinds[n % len(kinds)])
        inst = cls(5 * n, 4, spr, 0, obj=zel6.ObjectDefinition("sobj"))
        inst.image_blend = blend
        if n % 2 == 0:
            inst.py_Draw = 1  # drawn by default from the first frame on
        zel6.Room_AddInstance(r, inst)
        r.drawn_objects.append(inst)
        INSTANCES.append(inst)
    for code in systems:
        ps = HostileSystem()
        ps.code = code
        r.drawn_objects.append(ps)
    r.drawn_objects.extend(extra)
    return r


def background_room(r, images=(), slots=(), tiles=(), colour=False, scale=(1, 1)):
    """Room `r` with backgrounds of the given `images` (None: a background without one), the
    background `slots` (index, x, y, xscale, yscale, htiled, vtiled, visible), `tiles`
    (background_idx, x, y, tilex, tiley, w, h) and its colour drawn or not, at view `scale`."""
    zel6.game.backgrounds[:] = []
    for image in images:
        background = quorvel.BackgroundData()
        background.surf = image
        zel6.game.backgrounds.append(background)
    for slot, (index, x, y, xscale, yscale, htiled, vtiled, visible) in enumerate(slots[:8]):
        zel6.set_background(r, slot, index, x, y, htiled, vtiled, xscale, yscale)
        r.background_visible[slot] = visible
    for idx, x, y, tilex, tiley, w, h in tiles:
        tile = quorvel.RoomTileData()
        tile.background_idx, tile.x, tile.y, tile.tilex, tile.tiley, tile.w, tile.h = idx, x, y, tilex, tiley, w, h
        r.tiles.append(tile)
    r.draw_bgcolor = colour
    zel6.view_xscale, zel6.view_yscale = scale
    return r


BACKGROUND_FIELDS = ["background_index", "background_visible", "background_x", "background_y",
                     "background_xscale", "background_yscale", "background_htiled",
                     "background_vtiled"]


def hostile_item(r, field, slot, hook="float", action="quit", value=1.0):
    """Room `r` with its per-slot or per-view list `field` made a plain list whose item `slot`
    is a Hostile whose conversion `hook` performs `action`."""
    items = list(getattr(r, field))
    items[slot % len(items)] = Hostile(value, hook, action)
    setattr(r, field, items)
    return r


class AnswerCache(dict):
    """A scaled-image cache that answers every lookup with `value`."""

    def __init__(self, value):
        super().__init__()
        self.value = value

    def get(self, key, default=None):
        return self.value


def stale_caches(r, value, exact=True):
    """Puts `value` into every background's scaled-image cache: under the host's keys of the
    slots of room `r` (exact), or as the answer to every lookup."""
    for background in zel6.game.backgrounds:
        if not exact:
            background.scaled_data_cache = AnswerCache(value)
            continue
        cache = {}
        try:
            bw, bh = background.surf.get_size()
            for slot in range(8):
                w = int(bw * (float(r.background_xscale[slot]) or 1.0) * zel6.view_xscale)
                h = int(bh * (float(r.background_yscale[slot]) or 1.0) * zel6.view_yscale)
                cache[(background.surf, w, h)] = value
        except (AttributeError, TypeError, ValueError, OverflowError, pygame.error):
            pass
        background.scaled_data_cache = cache


def surface_bytes(s):
    """The pixels of Surface `s` as bytes, or None when it has none to read (pygame's
    tostring reads a closed display's missing surface: its size is asked first)."""
    try:
        s.get_size()
        return pygame.image.tostring(s, "RGBA")
    except (TypeError, ValueError, pygame.error):
        return None


REENTERED = [0]


def reenter(limit):
    """Draw code drawing the current room again, `limit` times in all during a call (an
    unbounded re-entry from two instances would take 2**depth frames)."""
    if REENTERED[0] < limit:
        REENTERED[0] += 1
        quorvel.Room_Draw(zelapi.room, pygame.display.get_surface())


class HostileSystem(zelapi.py_ParticleSystem):
    """A particle system whose drawing runs a text in zelapi's namespace."""

    code = ""

    def py_RealDraw(self):
        exec(self.code, vars(zelapi))


def instances(n, *extra):
    """An InstanceList of `n` new host instances, then `extra` items put in as a list's."""
    il = quorvel.InstanceList()
    ZTARGET[0] = il
    for _ in range(n):
        il.append(zelapi.ObjectInstance())
    for item in extra:
        list.append(il, item)
    return il


def room():
    """A ZelRoom holding a few instances in its lists."""
    r = quorvel.ZelRoom()
    il = instances(2)
    r.instances = il
    r.drawn_objects = list(il)
    return r


def altered(state, i, value):
    """`state` (a sequence) with item i (modulo its length) replaced by `value`; the value of
    a (name, value) pair."""
    items = list(state)
    if not items:
        return [value]
    i %= len(items)
    if isinstance(items[i], tuple) and len(items[i]) == 2:
        items[i] = (items[i][0], value)
    else:
        items[i] = value
    return type(state)(items) if isinstance(state, (list, tuple)) else items


def setstate(record, state):
    """`record` after record.__setstate__(state), as unpickling does it."""
    record.__setstate__(state)
    return record


# A capsule of another kind than the particle handles, where the module has one.
CAPSULE = "quorvel._testhooks_api" if hasattr(quorvel, "_testhooks_api") else "object()"


def zv(value, key, item):
    """A ZelVar holding `value` in its first cell and `item` at `key`; the target of the
    "zgrow", "zreset" and "zstate" actions."""
    v = quorvel.ZelVar(value)
    v[key] = item
    ZTARGET[0] = v
    return v


__all__ = [n for n in dir() if not n.startswith("_")]
