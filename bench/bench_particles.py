"""Particles against a particle system written in Python as a runtime would write it without
quorvel: a class with the same fields and step, drawn with pygame (a prepared 8 x 8 image
blitted with BLEND_ADD per particle). One particle's step, one step and draw, and a system of
10,000 particles of mixed keys, stepped and drawn a frame at a time."""
import random

import pygame

import scene  # noqa: I001  (host modules before quorvel)

import quorvel

SYSTEM = 10000
LONG_LIFE = 10**9  # particles that outlive the run, so every frame draws the same number


class PyParticleType:
    def __init__(self, image, speed=(0.0, 0.05), direction=(0.0, 360.0), size=(1.0, 1.0, 0.0),
                 orientation=(0.0, 0.0, 0.0, 0.0), life=(LONG_LIFE, LONG_LIFE)):
        self.image = image
        self.speed_min, self.speed_max = speed
        self.dir_min, self.dir_max = direction
        self.size_min, self.size_max, self.size_incr = size
        self.size_wiggle = 0.0
        (self.orientation_min, self.orientation_max, self.orientation_incr,
         self.orientation_wiggle) = orientation
        self.life_min, self.life_max = life
        self.startcolor = self.halfcolor = self.endcolor = 0xFFFFFF


class PyParticle:
    __slots__ = ("x", "y", "direction", "speed", "xvel", "yvel", "type", "size", "ttl",
                 "startcolor", "halfcolor", "endcolor", "lifespan", "angle")

    def __init__(self, t, x, y, rand=random.random):
        import math

        self.type = t
        self.x, self.y = x, y
        self.direction = t.dir_min + (t.dir_max - t.dir_min) * rand()
        self.speed = t.speed_min + (t.speed_max - t.speed_min) * rand()
        r = math.radians(self.direction) + math.pi / 2
        self.xvel, self.yvel = self.speed * math.cos(r), self.speed * math.sin(r)
        self.size = t.size_min + (t.size_max - t.size_min) * rand()
        self.ttl = int(t.life_min + (t.life_max - t.life_min) * rand())
        self.startcolor, self.halfcolor, self.endcolor = t.startcolor, t.halfcolor, t.endcolor
        self.lifespan = float(self.ttl)
        self.angle = t.orientation_min + (t.orientation_max - t.orientation_min) * rand()

    def step(self, rand=random.random):
        t = self.type
        self.ttl -= 1
        self.x += self.xvel
        self.y += self.yvel
        if t.orientation_wiggle:
            w = t.orientation_wiggle
            self.angle += (w + w) * rand() - w
        if t.orientation_incr:
            self.angle += t.orientation_incr
            if self.angle < 0:
                self.angle += 360
            elif self.angle > 360:
                self.angle -= 360
        if self.angle > t.orientation_max:
            self.angle = t.orientation_max
        elif self.angle < t.orientation_min:
            self.angle = t.orientation_min
        if t.size_wiggle or t.size_incr:
            if t.size_wiggle:
                s = t.size_wiggle
                self.size += (s + s) * rand() - s
            self.size += t.size_incr
            if self.size < t.size_min:
                self.size = t.size_min
            elif self.size > t.size_max:
                self.size = t.size_max
        return self.ttl


def py_system_frame(particles, blit, flags=pygame.BLEND_ADD):
    alive = []
    for p in particles:
        if p.step() > 0:
            blit(p.type.image, (int(p.x) - 4, int(p.y) - 4), None, flags)
            alive.append(p)
    particles[:] = alive


def dot(screen, colour):
    image = pygame.Surface((8, 8), 0, screen)
    image.fill((0, 0, 0))
    pygame.draw.circle(image, colour, (4, 4), 3)
    return image


def quorvel_type(shape, blend=1, alpha=None, colour=None, size=None, orientation=None,
                 speed=(0.0, 0.05)):
    t = quorvel.part_type_create()
    quorvel.part_type_shape(t, shape)
    quorvel.part_type_blend(t, blend)
    quorvel.part_type_life(t, LONG_LIFE, LONG_LIFE)
    quorvel.part_type_speed(t, *speed, 0, 0)
    quorvel.part_type_direction(t, 0, 360, 0, 0)
    if alpha is not None:
        quorvel.part_type_alpha2(t, alpha, alpha)
    if colour is not None:
        quorvel.part_type_color3(t, colour, colour, colour)
    if size is not None:
        quorvel.part_type_size(t, *size)
    if orientation is not None:
        quorvel.part_type_orientation(t, *orientation)
    return t


def run(bench, group):
    screen = scene.display()
    shape = dot(screen, (200, 120, 60))
    rng = random.Random(5)

    # One particle, stepping: an angle that turns and wraps, a size that grows to its clamp.
    t = quorvel_type(shape, orientation=(0, 360, 7, 0, 0), size=(0.5, 2, 0.01, 0))
    p = quorvel.CParticle_new(t, 320, 240)
    pt = PyParticleType(shape, size=(0.5, 2, 0.01), orientation=(0, 360, 7, 0))
    pp = PyParticle(pt, 320, 240)
    bench.compare("step", "quorvel.CParticle_step", "pure-Python step",
                  bench_loop("step(p)", step=quorvel.CParticle_step, p=p),
                  bench_loop("p.step()", p=pp), group=group)

    # One particle, stepped and drawn from its cached faded image, additively; it stays where
    # it is, so that every call draws (a moving one would soon leave the screen).
    t = quorvel_type(shape, alpha=0.5, speed=(0.0, 0.0))
    p = quorvel.CParticle_new(t, 320, 240)
    quorvel.CParticle_dec_ttl_and_render(p, 0, 0)  # the image is made once, then served
    pp = PyParticle(PyParticleType(dot(screen, (100, 60, 30)), speed=(0.0, 0.0)), 320, 240)
    bench.compare("dec_ttl_and_render cached 8x8 additive", "quorvel", "pure-Python step + BLEND_ADD blit",
                  bench_loop("render(p, 0, 0)", render=quorvel.CParticle_dec_ttl_and_render, p=p),
                  bench_loop("p.step(); blit(image, (int(p.x) - 4, int(p.y) - 4), None, flags)",
                             p=pp, blit=screen.blit, image=pp.type.image, flags=pygame.BLEND_ADD),
                  group=group)

    # A system of 10,000 spread over the screen, each drawn additively from an 8 x 8 image as
    # the anchor draws them, of four kinds with their own keys: faded at three angles, tinted,
    # faded and tinted, and the shape itself.
    kinds = [quorvel_type(shape, alpha=0.5, orientation=(0, 3, 0, 0, 0)),
             quorvel_type(shape, colour=0x40C0FF),
             quorvel_type(shape, alpha=0.7, colour=0xFFA040),
             quorvel_type(shape)]
    py_kinds = [PyParticleType(dot(screen, c)) for c in
                [(100, 60, 30), (50, 90, 60), (200, 100, 30), (200, 120, 60)]]
    positions = [(rng.uniform(0, 640), rng.uniform(0, 480)) for _ in range(SYSTEM)]
    system = [quorvel.CParticle_new(kinds[n % 4], x, y) for n, (x, y) in enumerate(positions)]
    loop_system = [quorvel.CParticle_new(kinds[n % 4], x, y) for n, (x, y) in enumerate(positions)]
    py_system = [PyParticle(py_kinds[n % 4], x, y) for n, (x, y) in enumerate(positions)]
    quorvel.particles_step_and_render(system, 0, 0)  # every image made once

    def python_loop():
        render = quorvel.CParticle_dec_ttl_and_render
        loop_system[:] = [p for p in loop_system if render(p, 0, 0) > 0]

    def quorvel_system():
        quorvel.particles_step_and_render(system, 0, 0)

    bench.compare(f"system of {SYSTEM}", "particles_step_and_render", "pure-Python system",
                  quorvel_system, lambda: py_system_frame(py_system, screen.blit), group=group)
    bench.compare(f"system of {SYSTEM}", "particles_step_and_render",
                  "Python loop of dec_ttl_and_render", quorvel_system, python_loop, group=group)
    assert len(system) == len(loop_system) == len(py_system) == SYSTEM


def bench_loop(stmt, **names):
    from harness import loop

    return loop(stmt, names)
