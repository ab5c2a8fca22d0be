"""Drawing on Surfaces whose 32-bit pixels lie at addresses that are no multiple of 4
(pygame.image.frombuffer over a sliced memoryview, as a game may make one over a buffer of
its own): every drawing call gives the bytes it gives on an aligned copy of the same
surfaces, at every SIMD level."""
import random

import pygame
import pytest

import quorvel
import quorvel_testhooks as hooks

from pixelkit import sprite_of

# Wide enough for the SIMD bodies and their tails.
W, H = 37, 9


def odd(fmt, seed, size=(W, H)):
    """A Surface of random bytes over a Python buffer, its pixels one byte past an aligned
    address."""
    w, h = size
    data = bytearray(random.Random(seed).randbytes(w * h * len(fmt) + 1))
    s = pygame.image.frombuffer(memoryview(data)[1:], size, fmt)
    assert s._pixels_address % 4
    return s


def on_display(draw):
    """`draw` with the target registered as the display, which the call draws on."""
    def run(target, image):
        quorvel.set_SDL_screen(target)
        draw(target, image)
    return run


def particle(image, x, y, **settings):
    t = quorvel.part_type_create()
    quorvel.part_type_shape(t, image)
    for name, args in settings.items():
        getattr(quorvel, "part_type_" + name)(t, *args)
    quorvel.CParticle_dec_ttl_and_render(quorvel.CParticle_new(t, x, y), 0, 0)


def sprite(image, x, y):
    s = sprite_of(image)
    s.scalecache = {}
    quorvel.draw_sprite_ext(s, 0, x, y, 1, 1, 0, 0xFFFFFF, 1.0)


# (target layout, image layout or None, the drawing call)
CASES = {
    "fill_translucent": ("RGBA", None, lambda t, i: quorvel.fill_translucent(
        t, 1, 1, W - 2, H - 1, 0x336699, 100)),
    "gradient opaque": ("RGBX", None, lambda t, i: quorvel.fast_draw_gradient_v(
        t, -3, 0, W + 5, H, 0x0000FF, 0xFF0000, 255)),
    "gradient translucent": ("RGBA", None, lambda t, i: quorvel.fast_draw_gradient_v(
        t, 2, -1, W - 1, H - 2, 0x00FF00, 0x8000FF, 97)),
    "gradients_vcv": ("RGBX", None, lambda t, i: quorvel.fast_draw_gradients_vcv(
        t, 0, 0, W, H, 0xFF0000, 0x00FF00, 0.7, 0x0000FF, 0.4, 0x123456, 0x654321, 1.0)),
    "rectangle one colour": ("RGBX", None, on_display(lambda t, i: quorvel.fast_draw_rectangle_color(
        1, 0, W - 1, H, 0x102030, 0x102030, 0x102030, 0x102030, 1.0, 0))),
    "rectangle four corners": ("RGBX", None, on_display(lambda t, i: quorvel.fast_draw_rectangle_color(
        -2, 1, W, H - 1, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 1.0, 0))),
    "rectangle four corners translucent": ("RGBA", None, on_display(
        lambda t, i: quorvel.fast_draw_rectangle_color(
            0, 0, W - 3, H, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0.6, 0))),
    "rectangle outline": ("RGBX", None, on_display(lambda t, i: quorvel.fast_draw_rectangle_color(
        1, 1, W - 1, H - 1, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0.8, 1))),
    "alpha blit": ("RGBX", "RGBA", on_display(lambda t, i: sprite(i, 3, 2))),
    "copy blit": ("RGBX", "RGBX", on_display(lambda t, i: sprite(i, -4, 1))),
    "translucentify": ("RGBA", None, lambda t, i: hooks.translucentify(t, 100)),
    "tint": ("RGBA", None, lambda t, i: hooks.tint_surface(t, 0x204080)),
    "particle additive": ("RGBX", "RGBA", on_display(lambda t, i: particle(i, 8, 4, blend=(1,)))),
    "particle faded and tinted": ("RGBX", "RGBA", on_display(lambda t, i: particle(
        i, 12, 3, alpha2=(0.5, 0.5), color3=(0x80FF40, 0x80FF40, 0x80FF40)))),
}


@pytest.mark.parametrize("case", sorted(CASES))
def test_draws_as_on_an_aligned_copy(game, screen, level, case):
    target_fmt, image_fmt, draw = CASES[case]
    target = odd(target_fmt, 1)
    image = odd(image_fmt, 2, (13, 7)) if image_fmt else None
    aligned_target = target.copy()
    aligned_image = image.copy() if image else None
    assert aligned_target._pixels_address % 4 == 0
    draw(aligned_target, aligned_image)
    draw(target, image)
    assert target.get_buffer().raw == aligned_target.get_buffer().raw
    # The drawing changed something: the comparison is of a drawing, not of two untouched
    # copies.
    assert target.get_buffer().raw != odd(target_fmt, 1).get_buffer().raw
