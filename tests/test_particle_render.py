"""Particle drawing: the path each particle takes and its cache key, the prepared images and
the drawn pixels against a numpy reference (at every SIMD level), the cache bound, sprite
shapes, far positions, and the whole-list calls against the per-particle ones."""
import io
import sys

import numpy as np
import pygame
import pytest
from gfx_reference import rotozoom

import quorvel
import quorvel_testhooks as hooks

from pixelkit import surface_of_words, words


def random_shape(w, h, seed, opaque=False):
    a = np.random.default_rng(seed).integers(0, 2**32, (h, w), dtype=np.uint32)
    if opaque:
        a |= np.uint32(0xFF000000)
    return surface_of_words(a), a


# -- reference of the pixel arithmetic (ARGB: alpha on top, red in bits 16-23) ----------------

def tint_ref(a, colour):
    inv = 0xFFFFFF - colour
    sub = ((inv & 0xFF) << 16) | (inv & 0xFF00) | ((inv >> 16) & 0xFF)
    return satusub_ref(a, sub)


def satusub_ref(a, value):
    b = a.view(np.uint8).reshape(a.shape + (4,)).astype(np.int16)
    v = np.array([(value >> (8 * k)) & 0xFF for k in range(4)], dtype=np.int16)
    return np.maximum(b - v, 0).astype(np.uint8).reshape(-1).view(np.uint32).reshape(a.shape)


def translucentify_ref(a, alpha):
    p = a.astype(np.uint64)
    return ((p & 0xFFFFFF) | (((p >> 8) * alpha) & 0xFF000000)).astype(np.uint32)


def add_ref(dst, src):
    d = dst.view(np.uint8).astype(np.int16) + src.view(np.uint8).astype(np.int16)
    return np.minimum(d, 255).astype(np.uint8).view(np.uint32).reshape(dst.shape)


def blit_ref(screen_words, image, x, y):
    """The display as `screen_words` after SDL's ordinary blit of `image` at (x, y): the
    reference image goes through the same SDL blend (pygame's own blit blends otherwise).
    The display's pixels are put back afterwards."""
    display = pygame.display.get_surface()
    drawn = words(display)
    pygame.surfarray.pixels2d(display)[:] = screen_words.T
    hooks.flagged_blit(surface_of_words(image), display, x, y, 0)
    expected = words(display)
    pygame.surfarray.pixels2d(display)[:] = drawn.T
    return expected


def particle_type(shape, **settings):
    t = quorvel.part_type_create()
    quorvel.part_type_shape(t, shape)
    for name, args in settings.items():
        getattr(quorvel, "part_type_" + name)(t, *args)
    return t


def draw_one(t, x, y, dx=0, dy=0):
    return quorvel.CParticle_dec_ttl_and_render(quorvel.CParticle_new(t, x, y), dx, dy)


def cache(t):
    return {k: words(v) for k, v in hooks.part_type_cache(t).items()}


GREY = 0x40506070


def grey_screen(screen):
    screen.fill((0x50, 0x60, 0x70))
    return words(screen)


# -- the four paths ----------------------------------------------------------------------

@pytest.mark.parametrize("angle", [0, 45])
def test_untinted_opaque_particle_is_the_shape_itself(screen, angle):
    shape, a = random_shape(16, 16, 1)
    t = particle_type(shape, orientation=(angle, angle, 0, 0, 0))
    before = grey_screen(screen)
    assert draw_one(t, 10.7, 20.2) == 29
    assert np.array_equal(words(screen), blit_ref(before, a, 2, 12))
    assert cache(t) == {}


def test_particle_whose_life_ends_is_not_drawn(screen):
    shape, _ = random_shape(8, 8, 2, opaque=True)
    t = particle_type(shape, life=(1, 1))
    before = grey_screen(screen)
    assert draw_one(t, 30, 30) == 0
    assert np.array_equal(words(screen), before)


# A colour for the whole life counts by its three low bytes, as the interpolation gives it.
@pytest.mark.parametrize("colour", [0x0000FF, 0xFF0000FF - 2**32])
def test_opaque_tinted_particle(screen, level, colour):
    shape, a = random_shape(16, 16, 3)
    t = particle_type(shape, color3=(colour,) * 3, orientation=(0, 360, 0, 0, 0))
    before = grey_screen(screen)
    draw_one(t, 40, 40)
    tinted = tint_ref(a, 0x0000FF)
    assert list(cache(t)) == [(16, 16, 0x0000FF, 255)]
    assert np.array_equal(cache(t)[(16, 16, 0x0000FF, 255)], tinted)
    assert np.array_equal(words(screen), blit_ref(before, tinted, 32, 32))
    for _ in range(5):  # every angle shares the one unrotated image
        draw_one(t, 40, 40)
    assert list(cache(t)) == [(16, 16, 0x0000FF, 255)]


def test_translucent_particle(screen, level):
    shape, a = random_shape(12, 10, 4)
    t = particle_type(shape, alpha2=(0.5, 0.5), color3=(0x80C0FF,) * 3)
    before = grey_screen(screen)
    draw_one(t, 100, 50)
    prepared = translucentify_ref(tint_ref(a, 0x80C0FF), 127)
    assert list(cache(t)) == [(12, 10, 0x80C0FF, 127, 0)]
    assert np.array_equal(cache(t)[(12, 10, 0x80C0FF, 127, 0)], prepared)
    assert np.array_equal(words(screen), blit_ref(before, prepared, 94, 45))


# Turned by the whole angle itself: 360 is a turn (a larger image), not 0.
@pytest.mark.parametrize("angle, key_angle", [(37.6, 37), (360.5, 360), (-720.2, -720)])
def test_translucent_key_takes_the_whole_angle(screen, angle, key_angle):
    shape, a = random_shape(12, 12, 5)
    t = particle_type(shape, alpha2=(0.5, 0.5), orientation=(angle, angle, 0, 0, 0))
    draw_one(t, 50, 50)
    (key, image), = cache(t).items()
    assert key == (12, 12, 0xFFFFFF, 127, key_angle)
    assert np.array_equal(image, rotozoom(translucentify_ref(a, 127), key_angle))


def test_faded_normal_particle_keeps_its_transparency(screen):
    """A faded image keeps per-pixel alpha: transparent pixels of the shape stay so."""
    shape = pygame.Surface((10, 10), pygame.SRCALPHA, 32)
    shape.fill((0, 0, 0, 0))
    shape.fill((255, 255, 255, 255), (4, 4, 2, 2))
    t = particle_type(shape, alpha2=(0.5, 0.5))
    before = grey_screen(screen)
    draw_one(t, 50, 50)
    after = words(screen)
    # The picture is the display's colour channels: SDL2 over SDL3 writes the spare byte of
    # every pixel in a blit's rectangle (0xFF), transparent ones included, and SDL2 leaves it.
    r, g, b, _ = screen.get_masks()
    changed = np.argwhere((after ^ before) & (r | g | b))
    assert {tuple(p) for p in changed} == {(49, 49), (49, 50), (50, 49), (50, 50)}


# The image is turned by the key angle itself: 4080 is not 120 (SDL_gfx's sines of the two
# differ, and so do a few pixels), 720 is a turn (a larger image), not 0.
@pytest.mark.parametrize("angle, key_angle", [(0, 0), (17.9, 16), (359.9, 352), (-1, 4080),
                                              (-5, 4080), (-16, 4080), (725, 720)])
def test_resized_key_quantises_the_angle(screen, angle, key_angle):
    shape, a = random_shape(8, 8, 6)
    t = particle_type(shape, size=(2, 2, 0, 0), orientation=(angle, angle, 0, 0, 0))
    draw_one(t, 50, 50)
    (key, image), = cache(t).items()
    assert key == (16, 16, 0xFFFFFF, 255, key_angle)
    zoomed = np.repeat(np.repeat(a, 2, axis=0), 2, axis=1)
    assert np.array_equal(image, rotozoom(zoomed, key_angle) if key_angle else zoomed)


def test_resized_tinted_faded(screen, level):
    shape, a = random_shape(6, 5, 7)
    t = particle_type(shape, scale=(2, 1), alpha2=(0.25, 0.25), color3=(0x3060F0,) * 3)
    before = grey_screen(screen)
    draw_one(t, 200, 100)
    (key, image), = cache(t).items()
    assert key == (12, 5, 0x3060F0, 63, 0)
    expected = translucentify_ref(tint_ref(np.repeat(a, 2, axis=1), 0x3060F0), 63)
    assert np.array_equal(image, expected)
    assert np.array_equal(words(screen), blit_ref(before, expected, 194, 98))


def test_wiggling_size_is_always_resized(screen):
    shape, _ = random_shape(8, 8, 8)
    t = particle_type(shape, size=(1, 1, 0, 0.5))  # range 0: stored wiggle 0 ...
    draw_one(t, 50, 50)
    assert cache(t) == {}                           # ... so the shape itself
    t = particle_type(shape, size=(1, 1.0001, 0, 0.5))
    quorvel.part_type_size(t, 1, 1.0001, 0, 0.5)
    p = quorvel.CParticle_new_size_color(t, 50, 50, 1.0, 0xFFFFFF)
    quorvel.part_type_size(t, 1, 1, 0, 0)
    t_fields = hooks.part_type_fields(t)
    assert t_fields["size_wiggle"] == 0
    quorvel.part_type_size(t, 1, 1.0001, 0, 0.5)
    quorvel.CParticle_dec_ttl_and_render(p, 0, 0)
    assert [k[:2] for k in cache(t)] == [(8, 8)]     # same size, resized path all the same


def test_too_small_draws_nothing(screen):
    shape, _ = random_shape(8, 8, 9)
    t = particle_type(shape, size=(0.1, 0.1, 0, 0))
    before = grey_screen(screen)
    draw_one(t, 50, 50)
    assert np.array_equal(words(screen), before) and cache(t) == {}


@pytest.mark.parametrize("alpha", [128, 200, 10])
def test_additive_fade(screen, level, alpha):
    shape, a = random_shape(10, 8, 10, opaque=True)
    t = particle_type(shape, blend=(1,), alpha2=(alpha / 255 + 1e-4,) * 2)
    before = grey_screen(screen)
    draw_one(t, 300, 200)
    (key, image), = cache(t).items()
    assert key == (10, 8, 0xFFFFFF, alpha, 0)
    faded = satusub_ref(a, (255 - alpha) * 0x01010101)
    assert np.array_equal(image & 0xFFFFFF, faded & 0xFFFFFF)
    expected = before.copy()
    expected[196:204, 295:305] = add_ref(before[196:204, 295:305], image)
    assert np.array_equal(words(screen) & 0xFFFFFF, expected & 0xFFFFFF)


def test_additive_resized_fade(screen, level):
    shape, a = random_shape(4, 4, 11, opaque=True)
    t = particle_type(shape, blend=(128,), alpha2=(0.5, 0.5), size=(2, 2, 0, 0))
    before = grey_screen(screen)
    draw_one(t, 20, 20)
    (key, image), = cache(t).items()
    assert key == (8, 8, 0xFFFFFF, 127, 0)
    expected_image = satusub_ref(np.repeat(np.repeat(a, 2, 0), 2, 1), 128 * 0x01010101)
    assert np.array_equal(image & 0xFFFFFF, expected_image & 0xFFFFFF)
    expected = before.copy()
    expected[16:24, 16:24] = add_ref(before[16:24, 16:24], image)
    assert np.array_equal(words(screen) & 0xFFFFFF, expected & 0xFFFFFF)


def test_additive_untinted_opaque_adds_the_shape(screen, level):
    shape, a = random_shape(9, 7, 12, opaque=True)
    t = particle_type(shape, blend=(1,))
    before = grey_screen(screen)
    draw_one(t, -2, 3)  # partly off the left edge
    expected = before.copy()
    expected[0:7, 0:3] = add_ref(before[0:7, 0:3], a[:, 6:])  # centred: x = -2 - 9 // 2
    assert np.array_equal(words(screen) & 0xFFFFFF, expected & 0xFFFFFF)
    assert cache(t) == {}


def test_additive_colour_keyed_shape_adds_nothing_where_keyed(screen):
    shape = pygame.Surface((6, 6), 0, 32)
    shape.fill((255, 0, 255))
    shape.fill((10, 20, 30), (2, 2, 2, 2))
    shape.set_colorkey((255, 0, 255))
    t = particle_type(shape, blend=(1,))
    before = grey_screen(screen)
    draw_one(t, 50, 50)
    after = words(screen)
    assert {tuple(p) for p in np.argwhere(after != before)} == {(49, 49), (49, 50), (50, 49), (50, 50)}
    assert after[49, 49] & 0xFFFFFF == (before[49, 49] & 0xFFFFFF) + 0x0A141E


def test_alpha_above_one_is_opaque(screen):
    shape, a = random_shape(8, 8, 13, opaque=True)
    t = particle_type(shape, alpha2=(2.0, 2.0))
    before = grey_screen(screen)
    draw_one(t, 20, 20)
    assert cache(t) == {}  # alpha 255: the shape itself, not a wrapped faint copy
    assert np.array_equal(words(screen), blit_ref(before, a, 16, 16))


def test_unexpected_blend_mode_is_reported_and_drawn_normally(screen, capsys):
    shape, a = random_shape(4, 4, 14, opaque=True)
    t = particle_type(shape, blend=(2,))
    before = grey_screen(screen)
    draw_one(t, 10, 10)
    assert capsys.readouterr().out == "Error: Unexpected additive blend mode 2\n"
    assert np.array_equal(words(screen), blit_ref(before, a, 8, 8))
    draw_one(t, 1000, 10)  # off the right edge: nothing drawn, nothing said
    assert capsys.readouterr().out == ""


# -- the cache bound ---------------------------------------------------------------------

def test_102nd_resized_image_empties_the_cache(screen):
    shape, _ = random_shape(4, 4, 15)
    t = particle_type(shape)
    for n in range(102):
        p = quorvel.CParticle_new_size_color(t, 50, 50, 2 + n / 4, 0xFFFFFF)
        quorvel.CParticle_dec_ttl_and_render(p, 0, 0)
        assert len(cache(t)) == (n + 1 if n < 101 else 1)


@pytest.mark.parametrize("settings", [
    lambda t, n: quorvel.part_type_alpha2(t, n / 300, n / 300),  # translucent path
    lambda t, n: quorvel.part_type_color3(t, n, n, n),  # opaque tinted path
])
def test_every_path_is_bounded(screen, settings):
    shape, _ = random_shape(4, 4, 16)
    t = particle_type(shape)
    for n in range(1, 250):
        settings(t, n)
        draw_one(t, 50, 50)
        assert hooks.part_type_fields(t)["cached"] <= 101


# -- shapes other than a Surface -----------------------------------------------------------

def sprite_of(frames):
    s = quorvel.ZelSprite()
    s.subimages = frames
    return s


def test_sprite_shape_draws_its_frames(screen):
    frames = [pygame.Surface((6, 6), 0, 32) for _ in range(3)]
    for n, f in enumerate(frames):
        f.fill((60 * (n + 1), 0, 0))
    t = quorvel.part_type_create()
    quorvel.part_type_sprite(t, sprite_of(frames), 0, 0, 0)
    grey_screen(screen)
    draw_one(t, 20, 20)
    assert screen.get_at((20, 20))[:3] == (60, 0, 0)
    quorvel.part_type_sprite(t, sprite_of(frames), 1, 0, 0)  # one frame per step, looping
    quorvel.part_type_life(t, 10, 10)
    p = quorvel.CParticle_new(t, 40, 40)
    seen = []
    for _ in range(5):
        quorvel.CParticle_dec_ttl_and_render(p, 0, 0)
        seen.append(screen.get_at((40, 40))[0])
    assert seen == [60, 120, 180, 60, 120]
    quorvel.part_type_sprite(t, sprite_of(frames), 1, 1, 0)  # stretched over the life
    p = quorvel.CParticle_new(t, 60, 60)
    seen = []
    for _ in range(9):
        quorvel.CParticle_dec_ttl_and_render(p, 0, 0)
        seen.append(screen.get_at((60, 60))[0])
    assert seen == [60] * 3 + [120] * 3 + [180] * 3


def test_sprite_frames_have_their_own_keys(screen):
    frames = [pygame.Surface((6, 6), 0, 32) for _ in range(2)]
    t = quorvel.part_type_create()
    quorvel.part_type_sprite(t, sprite_of(frames), 1, 0, 0)
    quorvel.part_type_color3(t, 0xFF, 0xFF, 0xFF)
    p = quorvel.CParticle_new(t, 40, 40)
    quorvel.CParticle_dec_ttl_and_render(p, 0, 0)
    quorvel.CParticle_dec_ttl_and_render(p, 0, 0)
    assert sorted(cache(t)) == [(6, 6, 0xFF, 255, 0), (6, 6, 0xFF, 255, 1)]


@pytest.mark.parametrize("shape", [None, 5, "text", [pygame.Surface((4, 4))]])
def test_other_shapes_draw_nothing(screen, shape):
    t = quorvel.part_type_create()
    if shape is not None:
        quorvel.part_type_sprite(t, shape, 0, 0, 0)
    before = grey_screen(screen)
    assert draw_one(t, 20, 20) == 29
    assert np.array_equal(words(screen), before)
    t = quorvel.part_type_create()
    quorvel.part_type_sprite(t, sprite_of([]), 0, 0, 0)
    assert draw_one(t, 20, 20) == 29 and np.array_equal(words(screen), before)


# -- positions -----------------------------------------------------------------------------

@pytest.mark.parametrize("blend", [0, 1])
@pytest.mark.parametrize("x, dx", [(1e9, 0), (-1e9, 0), (0, 2**31 - 1), (40000, 0),
                                   (100, -2**31), (-65536 + 100, 0)])
def test_far_positions_draw_nothing_and_never_wrap(screen, blend, x, dx):
    shape, _ = random_shape(8, 8, 17, opaque=True)
    t = particle_type(shape, blend=(blend,))
    before = grey_screen(screen)
    draw_one(t, x, 50, dx, 0)
    assert np.array_equal(words(screen), before)


def test_before_a_display_is_set():
    from conftest import run_python
    result = run_python("import zel6, zelapi, quorvel, quorvel_testhooks as hooks\n"
                        "p = quorvel.CParticle_new(quorvel.part_type_create(), 0, 0)\n"
                        "try:\n    quorvel.CParticle_dec_ttl_and_render(p, 0, 0)\n"
                        "except RuntimeError:\n    print('RuntimeError', hooks.particle_fields(p)['ttl'])\n")
    assert result.stdout.split() == ["RuntimeError", "30"]


# -- whole lists -------------------------------------------------------------------------

def mixed_types():
    keyed = random_shape(6, 6, 22, opaque=True)[0]
    keyed.set_colorkey(keyed.get_at((0, 0)))
    shapes = [random_shape(8, 8, 20)[0], random_shape(5, 7, 21, opaque=True)[0], keyed]
    kinds = [
        dict(life=(3, 12), speed=(0.5, 2, 0, 0), direction=(0, 360, 0, 0)),
        dict(blend=(1,), life=(2, 9), alpha3=(1, 0.5, 0), size=(0.5, 2, 0.1, 0.2),
             speed=(1, 3, 0, 0), direction=(0, 360, 0, 0), orientation=(0, 360, 5, 10, 0)),
        dict(color3=(0xFFFFFF, 0x00FFFF, 0x0000FF), life=(4, 8), alpha2=(1, 0.2),
             orientation=(0, 90, 0, 0, 0)),
        dict(life=(1, 6), size=(1, 3, 0, 0), orientation=(0, 360, 0, 7, 0)),
        # Additive at full size and alpha: the shape added as it is, a colour-keyed one
        # through its prepared copy, and one colour for the whole life.
        dict(blend=(1,), life=(5, 9), speed=(1, 2, 0, 0), direction=(0, 360, 0, 0)),
        dict(blend=(128,), life=(4, 10)),
        dict(blend=(1,), color3=(0x30C0F0,) * 3, life=(3, 7), alpha2=(1, 0.4)),
    ]
    return [particle_type(shapes[n % 3], **k) for n, k in enumerate(kinds)]


def spawn(types, per_type, counter):
    out = []
    for n, t in enumerate(types):
        for k in range(per_type):
            p = quorvel.CParticle_new(t, 30 + 40 * k % 600, 40 + 25 * n)
            quorvel.CParticle_attach_beancounter(p, counter)
            out.append(p)
    return out


def snapshot(particles, types):
    """The particles' fields, with their type as its index and the counter left out (it is
    compared by its count)."""
    out = []
    for p in particles:
        f = hooks.particle_fields(p)
        f["type"] = next(n for n, t in enumerate(types) if t is f["type"])
        del f["beancounter"]
        out.append(f)
    return out


def test_step_and_render_matches_the_per_particle_calls(screen):
    results = []
    for batched in (False, True):
        quorvel.random_seed(4242)
        types = mixed_types()
        counter = quorvel.Beancounter()
        particles = spawn(types, 12, counter)
        grey_screen(screen)
        frames = []
        for _ in range(10):
            if batched:
                alive = quorvel.particles_step_and_render(particles, 3, -2)
            else:
                particles = [p for p in particles
                             if quorvel.CParticle_dec_ttl_and_render(p, 3, -2) > 0]
                alive = len(particles)
            frames.append((alive, int(counter), snapshot(particles, types)))
        results.append((frames, words(screen), [sorted(cache(t)) for t in types]))
    (frames_a, pixels_a, keys_a), (frames_b, pixels_b, keys_b) = results
    assert frames_a == frames_b
    assert frames_a[0][0] > frames_a[-1][0]  # some died on the way
    assert np.array_equal(pixels_a, pixels_b)
    assert keys_a == keys_b and any(keys_a)


def test_step_matches_the_per_particle_calls():
    results = []
    for batched in (False, True):
        quorvel.random_seed(77)
        types = mixed_types()
        counter = quorvel.Beancounter()
        particles = spawn(types, 10, counter)
        for _ in range(8):
            if batched:
                quorvel.particles_step(particles)
            else:
                particles = [p for p in particles if quorvel.CParticle_step(p) > 0]
        results.append((snapshot(particles, types), int(counter)))
    assert results[0] == results[1]


def test_step_and_render_keeps_the_list_in_place_and_in_order(screen):
    t = quorvel.part_type_create()
    quorvel.part_type_shape(t, pygame.Surface((2, 2)))
    lives = [3, 1, 2, 1, 5, 1]
    particles = []
    for life in lives:
        quorvel.part_type_life(t, life, life)
        particles.append(quorvel.CParticle_new(t, 10, 10))
    keep = [particles[0], particles[2], particles[4]]
    same = particles
    assert quorvel.particles_step_and_render(particles, 0, 0) == 3
    assert same is particles and particles == keep
    assert quorvel.particles_step_and_render(particles, 0, 0) == 2
    assert particles == [keep[0], keep[2]]


def test_a_particle_listed_twice_is_stepped_twice(screen):
    t = quorvel.part_type_create()
    quorvel.part_type_life(t, 2, 2)
    p = quorvel.CParticle_new(t, 0, 0)
    particles = [p, p]
    assert quorvel.particles_step(particles) == 1  # 1 then 0, as two calls give
    assert particles == [p]


def test_burst_is_n_calls_of_new():
    types = mixed_types()
    quorvel.random_seed(5)
    one_by_one = [quorvel.CParticle_new(types[1], 7.5, 8.5) for _ in range(20)]
    quorvel.random_seed(5)
    counter = quorvel.Beancounter()
    burst = [one_by_one[0]]
    assert quorvel.particles_burst(types[1], 7.5, 8.5, 20, burst, counter) is None
    assert burst[0] is one_by_one[0]
    assert int(counter) == 20
    assert snapshot(burst[1:], types) == snapshot(one_by_one, types)
    quorvel.particles_burst(types[1], 0, 0, 0, burst)
    assert len(burst) == 21


@pytest.mark.parametrize("call, error", [
    (lambda t, p: quorvel.particles_step_and_render((p,), 0, 0), TypeError),
    (lambda t, p: quorvel.particles_step_and_render([p, t], 0, 0), TypeError),
    (lambda t, p: quorvel.particles_step([p, 5]), TypeError),
    (lambda t, p: quorvel.particles_burst(t, 0, 0, -1, []), ValueError),
    (lambda t, p: quorvel.particles_burst(t, 0, 0, 2**24 + 1, []), ValueError),
    (lambda t, p: quorvel.particles_burst(t, 0, 0, 2**40, []), OverflowError),
    (lambda t, p: quorvel.particles_burst(t, 0, 0, 2, ()), TypeError),
    (lambda t, p: quorvel.particles_burst(t, 0, 0, 2, [], 5), TypeError),
    (lambda t, p: quorvel.particles_burst(p, 0, 0, 2, []), TypeError),
])
def test_whole_list_errors_change_nothing(screen, call, error):
    t = quorvel.part_type_create()
    p = quorvel.CParticle_new(t, 0, 0)
    with pytest.raises(error):
        call(t, p)
    assert hooks.particle_fields(p)["ttl"] == 30


class Hostile(io.StringIO):
    """A sys.stdout whose write runs Python code that changes what is being drawn."""

    def __init__(self, action):
        super().__init__()
        self.action = action

    def write(self, text):
        self.action()
        return super().write(text)


@pytest.mark.parametrize("mutation", ["clear", "extend", "cache", "screen", "quit"])
def test_python_code_run_while_drawing_a_list(screen, monkeypatch, mutation):
    shape, _ = random_shape(4, 4, 30, opaque=True)
    t = particle_type(shape, blend=(2,), color3=(0xFF,) * 3)  # every draw writes a message
    particles = [quorvel.CParticle_new(t, 10 * n, 10) for n in range(20)]
    other = pygame.Surface((64, 64), 0, 32)
    actions = {
        "clear": lambda: particles.clear(),
        "extend": lambda: particles.extend(quorvel.CParticle_new(t, 0, 0) for _ in range(3))
        if len(particles) < 60 else None,
        "cache": lambda: quorvel.CParticle_type_cache_clear(t),
        "screen": lambda: quorvel.set_SDL_screen(other),
        "quit": lambda: quorvel.set_SDL_screen(pygame.Surface((1, 1), 0, 8)),
    }
    monkeypatch.setattr(sys, "stdout", Hostile(actions[mutation]))
    try:
        alive = quorvel.particles_step_and_render(particles, 0, 0)
    except (RuntimeError, ValueError, pygame.error):
        alive = None
    finally:
        monkeypatch.undo()
        quorvel.set_SDL_screen(screen)
    if alive is not None:
        assert alive == len(particles)
        assert all(hooks.particle_fields(p)["ttl"] in (29, 30) for p in particles)


def test_a_particle_at_no_position_is_not_drawn_at_the_origin(screen):
    shape, _ = random_shape(4, 4, 31, opaque=True)
    t = particle_type(shape, speed=(float("inf"), float("inf"), 0, 0), direction=(45, 45, 0, 0))
    before = grey_screen(screen)
    p = quorvel.CParticle_new(t, 2, 2)
    assert quorvel.CParticle_dec_ttl_and_render(p, 0, 0) == 29
    assert np.array_equal(words(screen), before)


def test_huge_particles_are_bounded(screen):
    shape, _ = random_shape(16, 16, 32)
    t = particle_type(shape, alpha2=(0.5, 0.5))
    for size in (300, 100, 200, 150, 120, 110):  # images up to 4096 on a side
        p = quorvel.CParticle_new_size_color(t, 320, 240, size, 0xFFFFFF)
        quorvel.CParticle_dec_ttl_and_render(p, 0, 0)
    images = hooks.part_type_cache(t)
    assert sum(s.get_width() * s.get_height() * 4 for s in images.values()) <= 64 << 20
    assert all(k[0] <= 4096 for k in images)
