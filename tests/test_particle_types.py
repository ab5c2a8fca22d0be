"""Particle types: the defaults of a new type, what each setter stores (in single precision,
with its truncations), shapes and sprites, and how handles are told apart."""
import datetime

import numpy as np
import pygame
import pytest

import quorvel
import quorvel_testhooks as testhooks
from conftest import run_python, SURFACE_NAME

F32 = np.float32


def fields(t):
    return testhooks.part_type_fields(t)


def test_new_type_defaults():
    f = fields(quorvel.part_type_create())
    white = testhooks.state()["COLOR_WHITE"]
    assert white == 0xFFFFFF
    expected = dict(
        shape=None, blend=0, animate=0, stretch=0, random=0, size=1.0, size_min=1.0,
        size_max=1.0, size_range=0.0, size_incr=0.0, size_wiggle=0.0, size_xscale=1.0,
        size_yscale=1.0, startcolor=white, halfcolor=white, endcolor=white, startalpha=1.0,
        halfalpha=1.0, endalpha=1.0, speed_min=0.0, speed_max=0.0, speed_range=0.0,
        speed_incr=0.0, speed_wiggle=0.0, dir_min=0.0, dir_max=0.0, dir_range=0.0,
        dir_incr=0.0, dir_wiggle=0.0, life_min=30, life_max=30, life_range=0, grav_amount=0.0,
        grav_dir=0.0, orientation_min=0.0, orientation_max=0.0, orientation_incr=0.0,
        orientation_wiggle=0.0, orientation_relative=0.0, cached=0)
    assert f == expected


def test_colours_are_white_as_it_was_at_creation():
    code = ("import zel6, zelapi, quorvel, quorvel_testhooks as testhooks, pygame\n"
            "t = quorvel.part_type_create()\n"
            "pygame.display.init(); s = pygame.display.set_mode((8, 8), 0, 32)\n"
            "quorvel.set_SDL_screen(s)\n"
            "u = quorvel.part_type_create()\n"
            "print(hex(testhooks.part_type_fields(t)['startcolor']), "
            "hex(testhooks.part_type_fields(u)['endcolor']))\n")
    result = run_python(code)
    assert result.returncode == 0, result.stderr
    assert result.stdout.split() == ["0xffffff00", "0xffffff"]


def f32(*values):
    return [float(F32(v)) for v in values]


@pytest.mark.parametrize("setter, args, expected", [
    ("part_type_size", (1.0, 3.0, 0.5, 0.1),
     dict(size_min=1.0, size_max=3.0, size_range=2.0, size_incr=1.0,
          size_wiggle=float(F32(2.0) * F32(0.1)), size=1.0)),
    ("part_type_size", (0.1, 0.7, 0.3, 0.0),
     dict(size_range=float(F32(0.7) - F32(0.1)),
          size_incr=float((F32(0.7) - F32(0.1)) * F32(0.3)))),
    ("part_type_speed", (1.0, 3.0, 0.5, 0.1),
     dict(speed_min=1.0, speed_max=3.0, speed_range=2.0, speed_incr=0.5,
          speed_wiggle=f32(0.1)[0])),
    ("part_type_direction", (10.0, 350.5, 1.5, 2.5),
     dict(dir_min=10.0, dir_max=350.5, dir_range=340.5, dir_incr=1.5, dir_wiggle=2.5)),
    ("part_type_orientation", (0, 360, 5, 0, 0.9),
     dict(orientation_min=0.0, orientation_max=360.0, orientation_incr=5.0,
          orientation_wiggle=0.0, orientation_relative=0.0)),
    ("part_type_orientation", (0, 360, 5, 0, 1.5), dict(orientation_relative=1.0)),
    ("part_type_life", (10.9, 20.9), dict(life_min=10, life_max=20, life_range=10)),
    ("part_type_life", (-2.5, 3.0), dict(life_min=-2, life_max=3, life_range=5)),
    ("part_type_gravity", (0.3, 270.0), dict(grav_amount=f32(0.3)[0], grav_dir=270.0)),
    ("part_type_scale", (2.0, 0.5), dict(size_xscale=2.0, size_yscale=0.5)),
    ("part_type_alpha2", (1.0, 0.0), dict(startalpha=1.0, halfalpha=0.5, endalpha=0.0)),
    ("part_type_alpha2", (0.3, 0.6),
     dict(halfalpha=float((F32(0.3) + F32(0.6)) * F32(0.5)))),
    ("part_type_alpha3", (0.1, 0.2, 0.3), dict(zip(("startalpha", "halfalpha", "endalpha"),
                                                 f32(0.1, 0.2, 0.3)))),
    ("part_type_color3", (0x0000FF, 0x00FF00, 0xFF0000),
     dict(startcolor=0xFF, halfcolor=0xFF00, endcolor=0xFF0000)),
    ("part_type_blend", (1.9,), dict(blend=1)),
    ("part_type_blend", (-0.5,), dict(blend=0)),
    ("part_type_blend", (128,), dict(blend=128)),
])
def test_setters_store(setter, args, expected):
    t = quorvel.part_type_create()
    assert getattr(quorvel, setter)(t, *args) is None
    f = fields(t)
    assert {k: f[k] for k in expected} == expected


def test_setters_take_script_values():
    """ZelVars stand for their first value: as the handle and as every number."""
    t = quorvel.part_type_create()
    quorvel.part_type_life(quorvel.ZelVar(t), quorvel.ZelVar(12), 14.5)
    assert (fields(t)["life_min"], fields(t)["life_max"]) == (12, 14)


def test_shape_needs_a_surface(capsys):
    t = quorvel.part_type_create()
    with pytest.raises(TypeError, match=SURFACE_NAME):
        quorvel.part_type_shape(t, "not a surface")
    assert capsys.readouterr().err == "part_type_shape: A pygame Surface is required.\n"
    assert fields(t)["shape"] is None
    # A ZelVar holding a Surface is not a Surface: shapes are recognised by type.
    with pytest.raises(TypeError):
        quorvel.part_type_shape(t, quorvel.ZelVar(pygame.Surface((4, 4))))


def test_shape_replaces_and_keeps_the_cache(screen):
    t = quorvel.part_type_create()
    first, second = pygame.Surface((4, 4), 0, 32), pygame.Surface((6, 6), 0, 32)
    quorvel.part_type_shape(t, first)
    quorvel.part_type_color3(t, 0xFF, 0xFF, 0xFF)  # tinted: the opaque cached path
    quorvel.CParticle_dec_ttl_and_render(quorvel.CParticle_new(t, 10, 10), 0, 0)
    assert fields(t)["cached"] == 1
    quorvel.part_type_shape(t, second)
    assert fields(t)["shape"] is second and fields(t)["cached"] == 1
    assert quorvel.CParticle_type_cache_clear(t) is None
    assert fields(t)["cached"] == 0
    assert quorvel.CParticle_type_cache_clear(t) is None  # an empty cache too


def test_shape_before_the_host_is_registered():
    code = ("import zel6, zelapi, quorvel, pygame\n"
            "t = quorvel.part_type_create()\n"
            "try:\n    quorvel.part_type_shape(t, pygame.Surface((4, 4)))\n"
            "except TypeError as e:\n    print('TypeError')\n")
    result = run_python(code)
    assert result.stdout.split() == ["TypeError"]
    assert result.stderr.endswith("part_type_shape: A pygame Surface is required.\n")


@pytest.mark.parametrize("args, animate, stretch, message", [
    ((0, 3, 1), 0, 0, "XXX need to select a random subimage.\n"),
    ((1, 2.7, 0), 1, 2, ""),
    ((0, 5, 0), 0, 0, ""),
    ((-0.5, 1, 1), 1, 1, ""),
])
def test_sprite_flags(capsys, args, animate, stretch, message):
    t = quorvel.part_type_create()
    shape = object()
    assert quorvel.part_type_sprite(t, shape, *args) is None
    f = fields(t)
    assert (f["shape"], f["animate"], f["stretch"], f["random"]) == (shape, animate, stretch, 0)
    assert capsys.readouterr().out == message


def test_zelvar_handle_works_everywhere():
    t = quorvel.part_type_create()
    v = quorvel.ZelVar(t)
    quorvel.part_type_speed(v, 2, 2, 0, 0)
    quorvel.part_type_life(v, 7, 7)
    p = quorvel.CParticle_new(v, 0, 0)
    assert testhooks.particle_fields(p)["type"] is t
    assert testhooks.particle_fields(p)["speed"] == 2.0
    assert quorvel.CParticle_step(p) == 6


@pytest.mark.parametrize("handle, printed", [
    (5, True),
    (None, True),
    ("quorvel.part_type", True),
    (quorvel.ZelVar(5), False),
    (datetime.datetime_CAPI, False),  # a capsule of another module
])
def test_bad_handles(capsys, handle, printed):
    with pytest.raises(TypeError, match="argument 'handle' must be a particle type"):
        quorvel.part_type_life(handle, 1, 2)
    assert capsys.readouterr().out == ("Returning NULL!\n" if printed else "")


def test_a_particle_is_not_a_type_and_a_type_not_a_particle(capsys):
    t = quorvel.part_type_create()
    p = quorvel.CParticle_new(t, 0, 0)
    with pytest.raises(TypeError, match="not quorvel.particle"):
        quorvel.part_type_size(p, 1, 2, 0, 0)
    with pytest.raises(TypeError, match="not quorvel.part_type"):
        quorvel.CParticle_step(t)
    with pytest.raises(TypeError, match="must be a particle"):
        quorvel.CParticle_step(quorvel.ZelVar(p))
    assert capsys.readouterr().out == ""


@pytest.mark.parametrize("call", [
    lambda t: quorvel.part_type_size(t, "1", 2, 0, 0),
    lambda t: quorvel.part_type_size(t, 1, 2, 0),
    lambda t: quorvel.part_type_color3(t, 1.5j, 0, 0),
    lambda t: quorvel.part_type_sprite(t, None, "a", 0, 0),
])
def test_bad_arguments_change_nothing(call):
    t = quorvel.part_type_create()
    before = fields(t)
    with pytest.raises(TypeError):
        call(t)
    assert fields(t) == before


def test_colour_out_of_int_range():
    with pytest.raises(OverflowError, match="part_type_color3.*'start'"):
        quorvel.part_type_color3(quorvel.part_type_create(), 2**32, 0, 0)


def test_signatures():
    import inspect
    assert str(inspect.signature(quorvel.part_type_size)) == "(handle, min, max, incr, wiggle, /)"
    assert quorvel.part_type_size.__doc__.splitlines()[0] == "Set min/max/incr/wiggle for particle size."
