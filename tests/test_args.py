"""Number arguments as scripts pass them, over every function and method with an integer
argument: a float truncates toward zero, anything with an integer conversion is taken, text
is refused, and an error names the function and the argument.

Each row of ROWS is one callable with a valid argument tuple. To add a function, add a row:
`args` builds fresh arguments (new surfaces every call), `ints` are the positions of its C
integer arguments (32 bits), `longs` those of its 64-bit ones, `masks` those of its unsigned
32-bit masks (colours), `floats` those of its float arguments, and `observe` turns a call into
something to compare (by default the pixels of the surface at position 0 and the result);
`counts` marks integer positions that are counts of things to make, whose largest values are
not tried (they would be honoured, for as long as memory lasts). A
method is a row too: `fn` is the method of the type (`quorvel.ZelRoom.X`), `self` the first of
the arguments, and its errors name it as "ZelRoom.X()"."""
import inspect
import math
import functools
import random
import re
from dataclasses import dataclass, field
from typing import Any, Callable

import pygame
import pytest

import quorvel
import quorvel_testhooks as testhooks
import zelapi
from conftest import SCREEN, SURFACE_NAME

WHITE = testhooks.state()["COLOR_WHITE"]


def pattern(w=24, h=16, seed=3):
    """A 32-bit surface in the display's layout holding seeded noise, so that blends show."""
    rnd = random.Random(seed)
    surface = pygame.Surface((w, h), 0, SCREEN)
    for y in range(h):
        for x in range(w):
            surface.set_at((x, y), (rnd.randrange(256), rnd.randrange(256), rnd.randrange(256)))
    return surface


def pixels(surface):
    return pygame.image.tostring(surface, "RGBA")


def surface_outcome(args, result):
    """The drawn pixels of the target surface (argument 0) and the call's result."""
    return pixels(args[0]), result


def image_outcome(args, result):
    """A returned surface: its size, pixels, alpha mod and colour key."""
    return result.get_size(), pixels(result), result.get_alpha(), result.get_colorkey()


def sprite(frame_count=3):
    s = quorvel.ZelSprite()
    s.subimages = [pattern(8, 6, seed) for seed in range(frame_count)]
    s.w, s.h = 8, 6
    return s


@functools.cache
def _trio():
    return tuple(zelapi.ObjectInstance() for _ in range(3))


def trio():
    """Three instances with consecutive ids, registered with the host."""
    for instance in _trio():
        zelapi.instances[instance.id] = instance
    return _trio()


def list_outcome(args, result):
    """The ids in the instance list (argument 0) after the call, and the call's result."""
    return [x.id for x in args[0]], result


def particle_type(shape=False):
    """A particle type, with a seeded shape when `shape`; drand48 is seeded afresh, so that
    particles made from it come out alike."""
    t = quorvel.part_type_create()
    if shape:
        quorvel.part_type_shape(t, pattern(5, 4, seed=11).convert_alpha())
    quorvel.random_seed(1234)
    return t


def type_outcome(args, result):
    return testhooks.part_type_fields(args[0]), result


def particle_fields(particle):
    fields = testhooks.particle_fields(particle)
    del fields["type"]  # a new capsule every call
    return fields


def particle_outcome(args, result):
    return particle_fields(result)


def display_outcome(args, result):
    """The drawn corner of the display, and the call's result."""
    return pixels(SCREEN.subsurface((0, 0, 48, 48))), result


def on_clear_display(*args):
    SCREEN.fill((0, 0, 0))
    return args


def on_patterned_display(*args):
    SCREEN.fill((0, 0, 0))
    SCREEN.blit(pattern(48, 48, seed=5), (0, 0))
    return args


def shaped_particle():
    return quorvel.CParticle_new(particle_type(shape=True), 10.0, 12.0)


@dataclass
class Row:
    fn: Callable
    args: Callable[[], tuple]
    ints: tuple = ()
    longs: tuple = ()
    masks: tuple = ()
    floats: tuple = ()
    counts: tuple = ()
    observe: Callable[[tuple, Any], Any] = surface_outcome
    id: str = field(default="")

    def __post_init__(self):
        self.id = self.id or self.function()

    def run(self, position=None, value=None):
        args = list(self.args())
        if position is not None:
            args[position] = value
        args = tuple(args)
        return self.observe(args, self.fn(*args))

    def run_or_error(self, position, value):
        """The outcome, or the kind and message of the error the call raised."""
        try:
            return self.run(position, value)
        except Exception as e:
            return type(e), str(e)

    def value(self, position):
        return self.args()[position]

    def name(self, position):
        """The parameter's name, as the signature shows it."""
        return list(inspect.signature(self.fn).parameters)[position]

    def function(self):
        return self.fn.__qualname__ if inspect.ismethoddescriptor(self.fn) else self.fn.__name__


# The rectangle straddles the top edge, so that a y1 floored instead of truncated shows: a
# gradient's progression starts at y1 even above the surface. Colours end in 0xFF: one more
# carries into the next channel, which shows whatever the weights.
RECT = (2, -2, 21, 13)

ROWS = [
    Row(quorvel.fill_translucent, lambda: (pattern(), 2, 1, 21, 13, 0x00A0B0FF, 99),
        ints=(1, 2, 3, 4, 5, 6)),
    Row(quorvel.fast_draw_gradient_v, lambda: (pattern(), *RECT, 0x00F080FF, 0x000C70FF, 140),
        ints=(1, 2, 3, 4, 7), masks=(5, 6)),
    Row(quorvel.fast_draw_gradients_vc,
        lambda: (pattern(), *RECT, 0x00F080FF, 0x000C70FF, 0.5, 0x004060FF, 0.25),
        ints=(1, 2, 3, 4), masks=(5, 6, 8), floats=(7, 9)),
    Row(quorvel.fast_draw_gradients_vv,
        lambda: (pattern(), *RECT, 0x00F080FF, 0x000C70FF, 0.5, 0x004060FF, 0x001020FF, 0.25),
        ints=(1, 2, 3, 4), masks=(5, 6, 8, 9), floats=(7, 10)),
    Row(quorvel.fast_draw_gradients_vcv,
        lambda: (pattern(), *RECT, 0x00F080FF, 0x000C70FF, 0.5, 0x004060FF, 0.25,
                 0x001020FF, 0x00E0D0FF, 0.375),
        ints=(1, 2, 3, 4), masks=(5, 6, 8, 10, 11), floats=(7, 9, 12)),
    Row(quorvel.fast_draw_gradients_vcvvc,
        lambda: (pattern(), *RECT, 0x00F080FF, 0x000C70FF, 0.5, 0x004060FF, 0.25,
                 0x001020FF, 0x00E0D0FF, 0.375, 0x008080FF, 0x000080FF, 0.125, 0x00FF00FF, 0.2),
        ints=(1, 2, 3, 4), masks=(5, 6, 8, 10, 11, 13, 14, 16), floats=(7, 9, 12, 15, 17)),
    # Four different corners, translucent, on the display.
    Row(quorvel.fast_draw_rectangle_color,
        lambda: on_patterned_display(2, -2, 30, 40, 0x00F080FF, 0x000C70FF, 0x004060FF,
                                     0x00E0D0FF, 0.5, 0),
        ints=(0, 1, 2, 3, 9), masks=(4, 5, 6, 7), floats=(8,), observe=display_outcome),
    # A frame of a new sprite, so that its scale cache starts empty.
    Row(quorvel.draw_sprite_ext,
        lambda: on_patterned_display(sprite(), 1, 20.5, 18.5, 1.5, 2.5, 30.5, 0xFFFFFF, 0.75),
        ints=(1,), floats=(2, 3, 4, 5, 6, 8), observe=display_outcome),
    # A mirrored, enlarged, turned, tinted and faded frame; `flatten` picks the alpha path.
    Row(quorvel.sprite_scalecache_add,
        lambda: (sprite(), "k", 1, -13, 9, 30, None, 0x00C080FF, 200, 0),
        ints=(2, 3, 4, 5, 7, 8, 9), observe=image_outcome),
    Row(quorvel.InstanceList.insert, lambda: (quorvel.InstanceList(trio()), 1, trio()[0]),
        ints=(1,), observe=list_outcome),
    Row(quorvel.InstanceList.insert, lambda: (quorvel.InstanceList(trio()), 0, trio()[1].id),
        ints=(1,), longs=(2,), observe=list_outcome, id="InstanceList.insert-by-id"),
    Row(quorvel.InstanceList.append, lambda: (quorvel.InstanceList(), trio()[0].id), longs=(1,),
        observe=list_outcome),
    Row(quorvel.InstanceList.remove, lambda: (quorvel.InstanceList(trio()), trio()[1].id),
        longs=(1,), observe=list_outcome),
    Row(quorvel.part_type_color3, lambda: (particle_type(), 0x0080FF, 0x40C0FF, 0x1020FF),
        ints=(1, 2, 3), observe=type_outcome),
    Row(quorvel.CParticle_new_size_color, lambda: (particle_type(), 3.5, 4.25, 2.5, 0x00C080FF),
        ints=(4,), floats=(1, 2, 3), observe=particle_outcome),
    Row(quorvel.CParticle_new, lambda: (particle_type(), 3.5, 4.25), floats=(1, 2),
        observe=particle_outcome),
    Row(quorvel.CParticle_dec_ttl_and_render, lambda: on_clear_display(shaped_particle(), 3, 5),
        ints=(1, 2), observe=display_outcome),
    Row(quorvel.particles_step_and_render,
        lambda: on_clear_display([shaped_particle(), shaped_particle()], 3, 5),
        ints=(1, 2), observe=display_outcome),
    Row(quorvel.particles_burst, lambda: (particle_type(), 3.5, 4.25, 3, [], None), ints=(3,),
        counts=(3,), floats=(1, 2), observe=lambda args, result: [particle_fields(p) for p in args[4]]),
    *(Row(getattr(quorvel, "part_type_" + name), lambda n=len(values), v=values: (particle_type(), *v),
          floats=tuple(range(1, len(values) + 1)), observe=type_outcome)
      for name, values in [("size", (1.5, 3.5, 0.25, 0.5)), ("speed", (1.5, 3.5, 0.25, 0.5)),
                           ("direction", (10.5, 80.5, 1.5, 2.5)),
                           ("orientation", (10.5, 80.5, 1.5, 2.5, 1.0)), ("life", (20.5, 40.5)),
                           ("gravity", (0.25, 270.5)), ("scale", (1.5, 2.5)),
                           ("alpha2", (1.0, 0.25)), ("alpha3", (1.0, 0.5, 0.25)), ("blend", (1.0,))]),
    Row(quorvel.scale, lambda: (pattern(6, 4), 2.5, 1.75), floats=(1, 2), observe=image_outcome),
    Row(quorvel.rotoscale, lambda: (pattern(6, 4), 1.5, 2.0, 33.0), floats=(1, 2, 3),
        observe=image_outcome),
]


def positions(kind):
    return [pytest.param(row, p, id=f"{row.id}-{row.name(p)}")
            for row in ROWS for p in getattr(row, kind)]


INTS = positions("ints")
LONGS = positions("longs")
INTEGERS = INTS + LONGS + positions("masks")
FLOATS = positions("floats")


def toward_zero(v):
    """A float that truncates to v, and that rounding or flooring would take elsewhere."""
    return v + math.copysign(0.75, v) if v else -0.75


class IndexOnly:
    def __init__(self, v):
        self.v = v

    def __index__(self):
        return self.v


class IntOnly:
    def __init__(self, v):
        self.v = v

    def __int__(self):
        return self.v


class FloatOnly:
    def __init__(self, v):
        self.v = v

    def __float__(self):
        return self.v


def expect_error(row, position, value, error, text=""):
    with pytest.raises(error) as info:
        row.run(position, value)
    message = str(info.value)
    assert f"{row.function()}()" in message and f"'{row.name(position)}'" in message, message
    assert text in message


@pytest.mark.parametrize("row, position", INTEGERS)
def test_a_float_truncates_toward_zero(row, position):
    v = row.value(position)
    # The outcome depends on the argument, so a float rounded or floored would show.
    assert row.run(position, v + (1 if v >= 0 else -1)) != row.run(position, v)
    assert row.run(position, toward_zero(v)) == row.run(position, v)


@pytest.mark.parametrize("make", [quorvel.ZelVar, IndexOnly, IntOnly,
                                  lambda v: quorvel.ZelVar(toward_zero(v))],
                         ids=["ZelVar", "__index__", "__int__", "ZelVar-of-float"])
@pytest.mark.parametrize("row, position", INTEGERS)
def test_integer_conversions_are_taken(row, position, make):
    v = row.value(position)
    assert row.run(position, make(v)) == row.run(position, v)


@pytest.mark.parametrize("row, position", INTEGERS)
def test_bool_is_an_integer(row, position):
    # An instance id of 0 or 1 names no instance: the errors must be alike too.
    assert row.run_or_error(position, True) == row.run_or_error(position, 1)
    assert row.run_or_error(position, False) == row.run_or_error(position, 0)


@pytest.mark.parametrize("text", ["5", b"5", quorvel.ZelVar("5")], ids=["str", "bytes", "ZelVar-of-str"])
@pytest.mark.parametrize("row, position", INTEGERS)
def test_text_is_not_a_number(row, position, text):
    expect_error(row, position, text, TypeError, "must be a number, not")


@pytest.mark.parametrize("row, position", INTEGERS)
def test_other_objects_are_refused_by_name(row, position):
    expect_error(row, position, None, TypeError)
    expect_error(row, position, FloatOnly(1.0), TypeError)


@pytest.mark.parametrize("row, position", INTEGERS)
def test_nan_is_a_value_error(row, position):
    expect_error(row, position, math.nan, ValueError, "NaN")
    expect_error(row, position, quorvel.ZelVar(math.nan), ValueError, "NaN")


@pytest.mark.parametrize("value", [math.inf, -math.inf], ids=["inf", "-inf"])
@pytest.mark.parametrize("row, position", INTEGERS)
def test_infinity_overflows(row, position, value):
    expect_error(row, position, value, OverflowError)


def c_range(row, position):
    bits = 64 if position in row.longs else 32
    return -2**(bits - 1), 2**(bits - 1) - 1


# A float past the range by more than its spacing there (2048 at 2**63).
@pytest.mark.parametrize("past", [2**70, 1, 4096.0], ids=["2**70", "1", "float-4096"])
@pytest.mark.parametrize("row, position", INTS + LONGS)
def test_beyond_the_c_type_overflows(row, position, past):
    low, high = c_range(row, position)
    expect_error(row, position, high + past, OverflowError, "out of range")
    expect_error(row, position, low - past, OverflowError, "out of range")


@pytest.mark.parametrize("row, position", INTS + LONGS)
def test_the_whole_c_range_is_taken(row, position):
    # Drawing at these extremes clips to nothing or to everything; only the parse matters.
    low, high = c_range(row, position)
    for v in (low,) if position in row.counts else (low, high):
        try:
            row.run(position, v)
        except OverflowError as e:  # pragma: no cover - the failure being tested for
            pytest.fail(f"{v} refused: {e}")
        except (IndexError, LookupError, ValueError, MemoryError, pygame.error):
            pass  # a transform may refuse an absurd size, a list an absent id: both parsed it


@pytest.mark.parametrize("row, position", positions("masks"))
def test_masks_keep_the_low_32_bits(row, position):
    v = row.value(position)
    assert row.run(position, v + 2**32) == row.run(position, v)
    assert row.run(position, v + 2**70) == row.run(position, v)
    assert row.run(position, v - 2**32) == row.run(position, v)
    assert row.run(position, float(v + 2**32)) == row.run(position, v)
    assert row.run(position, -1) == row.run(position, 0xFFFFFFFF)


@pytest.mark.parametrize("make", [int, quorvel.ZelVar, FloatOnly, IndexOnly],
                         ids=["int", "ZelVar", "__float__", "__index__"])
@pytest.mark.parametrize("row, position", FLOATS)
def test_float_arguments_take_float_conversions(row, position, make):
    v = row.value(position)
    whole = float(math.trunc(v)) or 1.0
    assert row.run(position, make(int(whole) if make is IndexOnly or make is int else whole)) \
        == row.run(position, whole)


@pytest.mark.parametrize("row, position", FLOATS)
def test_float_arguments_refuse_text_and_huge_ints(row, position):
    expect_error(row, position, "0.5", TypeError, "must be a number")
    expect_error(row, position, IntOnly(1), TypeError, "must be a number")
    expect_error(row, position, 10**400, OverflowError)


@pytest.mark.parametrize("fn, args, message", [
    (quorvel.fill_translucent, (pattern(), 0, 0, 1, 1, 0), r"^fill_translucent\(\) takes exactly 7 arguments \(6 given\)$"),
    (quorvel.ZelSprite_from_surface, (), r"^ZelSprite_from_surface\(\) takes from 1 to 2 arguments \(0 given\)$"),
    (quorvel.RegisterInstancesDict, (1, 2, 3), r"^RegisterInstancesDict\(\) takes exactly 4 arguments \(3 given\)$"),
    (quorvel.set_SDL_screen, (), r"^set_SDL_screen\(\) takes exactly 1 argument \(0 given\)$"),
    (quorvel.flip_v, (1, 2), r"^flip_v\(\) takes exactly 1 argument \(2 given\)$"),
    (quorvel.ZelVar, (1, 2), r"^ZelVar\(\) takes exactly 1 argument \(2 given\)$"),
])
def test_a_wrong_argument_count_names_the_function(fn, args, message):
    with pytest.raises(TypeError, match=message):
        fn(*args)


@pytest.mark.parametrize("fn, args, name, expected", [
    (quorvel.fill_translucent, (1, 0, 0, 1, 1, 0, 9), "surface", SURFACE_NAME),
    (quorvel.fast_draw_gradient_v, (1, 0, 0, 1, 1, 0, 0, 9), "surface", SURFACE_NAME),
    (quorvel.fast_draw_gradients_vv, (1, 0, 0, 1, 1, 0, 0, 9, 0, 0, 9), "surface", SURFACE_NAME),
    (quorvel.flip_h, (1,), "surface", SURFACE_NAME),
    (quorvel.scale, (1, 1.0, 1.0), "surface", SURFACE_NAME),
    (quorvel.rotoscale, (1, 1.0, 1.0, 0.0), "surface", SURFACE_NAME),
    (quorvel.ZelSprite_from_surface, (1,), "surface", SURFACE_NAME),
    (quorvel.set_SDL_screen, (1,), "screen", SURFACE_NAME),
    (quorvel.sprite_scalecache_add, (1, "k", 0, 1, 1, 0, None, 0, 255, 0), "spr", "quorvel.ZelSprite"),
    (testhooks.tint_surface, (1, 0), "surface", SURFACE_NAME),
    (testhooks.flagged_blit, (pattern(), 1, 0, 0, 0), "target", SURFACE_NAME),
])
def test_a_refused_object_names_the_function_and_the_argument(fn, args, name, expected):
    message = rf"^{fn.__name__}\(\) argument '{name}' must be {re.escape(expected)}, not int$"
    with pytest.raises(TypeError, match=message):
        fn(*args)


def test_an_argument_error_changes_nothing():
    surface = pattern()
    before = pixels(surface)
    with pytest.raises(TypeError):
        quorvel.fill_translucent(surface, 0, 0, 10, 10, 0xFFFFFF, "99")
    assert pixels(surface) == before


def test_a_conversion_that_raises_propagates_its_error():
    class Broken:
        def __index__(self):
            raise ZeroDivisionError("from __index__")

    with pytest.raises(ZeroDivisionError, match="from __index__"):
        quorvel.fill_translucent(pattern(), Broken(), 0, 10, 10, 0, 99)


def every_position():
    """Every argument of every row; the `self` of a method is the interpreter's to check."""
    return [pytest.param(row, p, id=f"{row.id}-{row.name(p)}")
            for row in ROWS for p in range(len(row.args()))
            if not (p == 0 and inspect.ismethoddescriptor(row.fn))]


# The parameters that take any object: the scale cache's key and the colour it does not read.
ANY_OBJECT = {"sprite_scalecache_add-key", "sprite_scalecache_add-coloro"}
REFUSALS = (TypeError, ValueError, OverflowError, IndexError, LookupError, AttributeError)


@pytest.mark.parametrize("row, position", every_position())
def test_a_refused_argument_names_the_function(row, position):
    if f"{row.id}-{row.name(position)}" in ANY_OBJECT:
        for anything in (object(), "text"):
            row.run(position, anything)
        return
    # No other parameter takes a bare object or text; a negative float may be a fine number.
    for wrong in (object(), "text"):
        with pytest.raises(REFUSALS) as info:
            row.run(position, wrong)
        assert f"{row.function()}()" in str(info.value), (wrong, str(info.value))
    try:
        row.run(position, -1.5)
    except REFUSALS as e:
        assert f"{row.function()}()" in str(e), str(e)
