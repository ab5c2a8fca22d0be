"""Particles: birth values drawn from drand48 in a fixed order, motion from direction and
speed, the angle and size steps with their clamps, counters, and a leak loop."""
import gc
import math
import os

import numpy as np
import pygame
import pytest

import quorvel
import quorvel_testhooks as testhooks
from conftest import SANITIZED

F32 = np.float32


class Drand48:
    """The C library's drand48, as POSIX defines it: X' = (a X + c) mod 2**48."""

    def __init__(self, seed):
        self.x = ((seed & 0xFFFFFFFF) << 16) | 0x330E

    def __call__(self):
        self.x = (0x5DEECE66D * self.x + 0xB) % 2**48
        return self.x / 2**48


def draw(lo, rng, u):
    return float(F32(float(F32(lo)) + float(F32(rng)) * u))


def velocities(direction, speed):
    r = float(F32(direction)) * 0.017453292519943295 + 1.5707963267948966
    return float(F32(speed * math.cos(r))), float(F32(speed * math.sin(r)))


def ranged_type():
    t = quorvel.part_type_create()
    quorvel.part_type_direction(t, 10, 50, 0, 0)
    quorvel.part_type_speed(t, 1, 4, 0, 0)
    quorvel.part_type_size(t, 0.5, 2.5, 0, 0)
    quorvel.part_type_life(t, 20, 40)
    quorvel.part_type_orientation(t, -30, 60, 0, 0, 0)
    quorvel.part_type_color3(t, 1, 2, 3)
    return t


def test_birth_draws_in_order():
    quorvel.random_seed(1234)
    rand = Drand48(1234)
    t = ranged_type()
    for _ in range(5):
        f = testhooks.particle_fields(quorvel.CParticle_new(t, 3.5, -2.25))
        u = [rand() for _ in range(5)]
        direction, speed = draw(10, 40, u[0]), draw(1, 3, u[1])
        xvel, yvel = velocities(direction, speed)
        ttl = int(20 + 20 * u[3])
        expected = dict(x=3.5, y=-2.25, direction=direction, speed=speed, xvel=xvel, yvel=yvel,
                        size=draw(0.5, 2.0, u[2]), ttl=ttl, lifespan=float(ttl),
                        angle=draw(-30, 90, u[4]), startcolor=1, halfcolor=2, endcolor=3,
                        beancounter=None, type=t)
        assert f == expected


def test_birth_with_size_and_colour_draws_in_order():
    quorvel.random_seed(99)
    rand = Drand48(99)
    t = ranged_type()
    f = testhooks.particle_fields(quorvel.CParticle_new_size_color(t, 1, 2, 7.5, 0x123456))
    u = [rand() for _ in range(4)]
    direction, speed = draw(10, 40, u[0]), draw(1, 3, u[1])
    assert (f["direction"], f["speed"], f["angle"]) == (direction, speed, draw(-30, 90, u[2]))
    assert (f["xvel"], f["yvel"]) == velocities(direction, speed)
    assert f["ttl"] == int(20 + 20 * u[3])
    assert (f["size"], f["startcolor"], f["halfcolor"], f["endcolor"]) == (7.5,) + (0x123456,) * 3


def test_default_particle():
    f = testhooks.particle_fields(quorvel.CParticle_new(quorvel.part_type_create(), 0, 0))
    assert (f["direction"], f["speed"], f["xvel"], f["yvel"], f["size"], f["ttl"],
            f["lifespan"], f["angle"]) == (0, 0, 0, 0, 1.0, 30, 30.0, 0)


@pytest.mark.parametrize("direction, speed, xvel, yvel", [
    (0, 2, 2 * math.cos(math.pi / 2), 2.0),
    (90, 1, -1.0, float(F32(math.sin(math.pi)))),
    (180, 1, float(F32(math.cos(math.pi * 1.5))), -1.0),
    (270, 3, 3.0, float(F32(3 * math.sin(2 * math.pi)))),
])
def test_velocity_from_direction(direction, speed, xvel, yvel):
    t = quorvel.part_type_create()
    quorvel.part_type_direction(t, direction, direction, 0, 0)
    quorvel.part_type_speed(t, speed, speed, 0, 0)
    p = quorvel.CParticle_new(t, 100, 100)
    f = testhooks.particle_fields(p)
    assert f["xvel"] == pytest.approx(xvel, abs=1e-7) and f["yvel"] == pytest.approx(yvel)
    if direction == 0:
        assert 0 < f["xvel"] < 1e-15  # 2 cos(pi/2) in double precision, not exactly 0
    quorvel.CParticle_step(p)
    g = testhooks.particle_fields(p)
    assert (g["x"], g["y"]) == (float(F32(100) + F32(f["xvel"])), float(F32(100) + F32(f["yvel"])))


def test_life_range_excludes_its_maximum():
    t = quorvel.part_type_create()
    quorvel.part_type_life(t, 10, 20)
    ttls = {testhooks.particle_fields(quorvel.CParticle_new(t, 0, 0))["ttl"] for _ in range(2000)}
    assert ttls == set(range(10, 20))


def test_ttl_runs_past_zero():
    t = quorvel.part_type_create()
    quorvel.part_type_life(t, 1, 1)
    p = quorvel.CParticle_new(t, 0, 0)
    assert [quorvel.CParticle_step(p), quorvel.CParticle_step(p)] == [0, -1]
    assert quorvel.CParticle_dec_ttl(p) == -2
    assert testhooks.particle_fields(p)["x"] == 0.0


def oriented(born, lo, hi, incr, wiggle=0):
    t = quorvel.part_type_create()
    quorvel.part_type_orientation(t, born, born, 0, 0, 0)
    p = quorvel.CParticle_new(t, 0, 0)
    quorvel.part_type_orientation(t, lo, hi, incr, wiggle, 0)
    return t, p


@pytest.mark.parametrize("born, lo, hi, incr, after", [
    (355, 0, 360, 10, 5),      # wraps once
    (350, 0, 360, 10, 360),    # exactly 360 is kept
    (5, 0, 360, -10, 355),     # below 0 wraps up
    (5, -360, 360, -10, 355),  # wraps even where the range would allow -5
    (100, 0, 50, 0, 50),       # a narrowed range clamps without increment or wiggle
    (-40, -10, 50, 0, -10),
])
def test_angle_step(born, lo, hi, incr, after):
    _, p = oriented(born, lo, hi, incr)
    quorvel.CParticle_step(p)
    assert testhooks.particle_fields(p)["angle"] == after


def test_wiggles_draw_orientation_then_size():
    quorvel.random_seed(7)
    rand = Drand48(7)
    t = quorvel.part_type_create()
    p = quorvel.CParticle_new_size_color(t, 0, 0, 1.5, 0)
    [rand() for _ in range(4)]
    quorvel.part_type_orientation(t, -100, 100, 0, 3.0, 0)
    quorvel.part_type_size(t, 1, 2, 0.25, 0.5)  # wiggle 0.5, incr 0.25 stored
    quorvel.CParticle_step(p)
    u1, u2 = rand(), rand()
    angle = float(F32(float(F32(6.0)) * u1 - 3.0 + 0.0))
    size = float(F32(float(F32(1.0)) * u2 - 0.5 + 1.5))
    size = min(max(float(F32(size) + F32(0.25)), 1.0), 2.0)
    f = testhooks.particle_fields(p)
    assert (f["angle"], f["size"]) == (angle, size)


@pytest.mark.parametrize("born, incr, expected", [
    (1.8, 0.5, 2.0),   # 2.3 clamped to the maximum
    (1.2, 0.5, 1.7),
    (5.0, 0.0, 5.0),   # neither increment nor wiggle: left alone, not clamped
    (0.1, 0.0, 0.1),
])
def test_size_step(born, incr, expected):
    t = quorvel.part_type_create()
    quorvel.part_type_size(t, 1, 2, incr, 0)
    p = quorvel.CParticle_new_size_color(t, 0, 0, born, 0)
    quorvel.CParticle_step(p)
    assert testhooks.particle_fields(p)["size"] == float(F32(expected) if incr == 0 else
                                                      min(F32(born) + F32(incr), F32(2.0)))


def test_counters():
    t = quorvel.part_type_create()
    a, b = quorvel.Beancounter(), quorvel.Beancounter()
    p, q = quorvel.CParticle_new(t, 0, 0), quorvel.CParticle_new(t, 0, 0)
    assert quorvel.CParticle_attach_beancounter(p, a) is None
    quorvel.CParticle_attach_beancounter(q, a)
    assert int(a) == 2
    quorvel.CParticle_attach_beancounter(p, a)  # the same one again: unchanged
    assert int(a) == 2
    quorvel.CParticle_attach_beancounter(p, b)
    assert (int(a), int(b)) == (1, 1)
    assert testhooks.particle_fields(p)["beancounter"] is b
    del p
    assert (int(a), int(b)) == (1, 0)
    del q
    assert int(a) == 0


@pytest.mark.parametrize("counter", [0, None, quorvel.ZelVar(quorvel.Beancounter()), object()])
def test_counter_must_be_a_beancounter(counter):
    p = quorvel.CParticle_new(quorvel.part_type_create(), 0, 0)
    with pytest.raises(TypeError, match="Beancounter"):
        quorvel.CParticle_attach_beancounter(p, counter)
    assert testhooks.particle_fields(p)["beancounter"] is None


def test_a_particle_keeps_its_type_alive(screen):
    t = quorvel.part_type_create()
    quorvel.part_type_shape(t, pygame.Surface((4, 4)))
    quorvel.part_type_life(t, 5, 5)
    p = quorvel.CParticle_new(t, 20, 20)
    holder = quorvel.ZelVar(t)
    del t
    holder[0] = 0  # the last script reference to the type goes
    gc.collect()
    assert quorvel.CParticle_dec_ttl_and_render(p, 0, 0) == 4
    assert testhooks.part_type_fields(testhooks.particle_fields(p)["type"])["life_min"] == 5


def test_bad_particle_arguments(capsys):
    with pytest.raises(TypeError, match="argument 'particle' must be a particle, not int"):
        quorvel.CParticle_dec_ttl(3)
    with pytest.raises(TypeError):
        quorvel.CParticle_step()
    with pytest.raises(TypeError, match="'x' must be a number"):
        quorvel.CParticle_new(quorvel.part_type_create(), "1", 0)
    assert capsys.readouterr().out == ""


def rss_kb():
    with open(f"/proc/{os.getpid()}/statm") as f:
        return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE") // 1024


def test_create_step_render_free_does_not_grow(screen):
    shape = pygame.Surface((8, 8), pygame.SRCALPHA, 32)
    shape.fill((200, 100, 50, 180))
    types = []
    for blend in (0, 1):
        t = quorvel.part_type_create()
        quorvel.part_type_shape(t, shape)
        quorvel.part_type_blend(t, blend)
        quorvel.part_type_size(t, 0.5, 3, 0.05, 0.2)
        quorvel.part_type_orientation(t, 0, 360, 7, 3, 0)
        quorvel.part_type_alpha3(t, 1, 0.6, 0)
        quorvel.part_type_color3(t, 0xFFFFFF, 0x00FFFF, 0x0000FF)
        quorvel.part_type_life(t, 2, 9)
        types.append(t)
    counter = quorvel.Beancounter()

    def churn(n):
        for i in range(n):
            p = quorvel.CParticle_new(types[i & 1], (i * 7) % 700 - 30, (i * 3) % 500 - 10)
            quorvel.CParticle_attach_beancounter(p, counter)
            quorvel.CParticle_step(p)
            quorvel.CParticle_dec_ttl_and_render(p, 1, -1)
            del p
        batch = []
        quorvel.particles_burst(types[0], 100, 100, 50, batch, counter)
        while quorvel.particles_step_and_render(batch, 0, 0):
            pass

    churn(2000)
    gc.collect()
    before = rss_kb()
    churn(20000)
    gc.collect()
    assert int(counter) == 0
    if not SANITIZED:
        assert rss_kb() - before < 2048


def test_host_particle_system(screen):
    import zelapi

    quorvel.random_seed(3)
    system = zelapi.py_ParticleSystem()
    system.burst(100, 100, 30, speed=2.0, ttl=10, colour=0x00FFFF)
    assert system.count() == len(system.particles) == 30
    shape = pygame.Surface((3, 3), 0, screen)
    shape.fill((0, 0, 255))
    smoke = quorvel.part_type_create()
    quorvel.part_type_shape(smoke, shape)
    quorvel.part_type_life(smoke, 5, 5)
    emitter = system.add_emitter(smoke, 300, 300, 300, 300, 0.5)
    screen.fill((0, 0, 0))
    assert system.py_RealDraw((0, 0)) == 30
    assert screen.get_at((300, 300))[:3] == (0, 0, 0)  # half a particle is not one yet
    system.py_RealDraw(5, 0)                      # the emitter's first, drawn shifted by 5
    assert screen.get_at((305, 300))[:3] == (0, 0, 255)
    assert screen.get_at((100, 100))[:3] != (0, 0, 0)
    system.remove_emitter(emitter)
    for _ in range(12):
        system.Draw()
    assert system.count() == len(system.particles) == 0
    assert system.py_automatic_draw


def test_host_particle_system_in_a_room_with_a_view(screen):
    """Room drawing hands the system its view's offsets: a particle at room point (110, 120)
    seen through a view at (10, 20) is drawn at (100, 100) of the display."""
    import zel6
    import zelapi
    from roomkit import make_room

    room = make_room()
    zel6.set_view(room, 0, (10, 20, 640, 480), (0, 0, 640, 480))
    room.draw_bgcolor = 0
    system = zelapi.py_ParticleSystem()
    shape = pygame.Surface((1, 1), 0, screen)
    shape.fill((0, 255, 0))
    t = quorvel.part_type_create()
    quorvel.part_type_shape(t, shape)
    system.burst(110, 120, 1, part_type=t)
    room.drawn_objects.append(system)
    screen.fill((0, 0, 0))
    quorvel.Room_Draw(room, screen)
    assert screen.get_at((100, 100))[:3] == (0, 255, 0)
    assert len(system.particles) == system.count() == 1
