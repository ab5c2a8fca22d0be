"""Surface flips against pygame.transform.flip and a memory copy of the same bytes, the
smoothed scale against pygame's rotozoom at angle 0, both at each SIMD level against the one
below, and draw_sprite_ext against the same cache written with pygame: on a hit, and on a
miss, where the transformed image is built."""
import contextlib
import os
import sys

import pygame

import scene  # noqa: I001  (host modules before quorvel)
import zel6
import zelapi

import quorvel
import quorvel_testhooks as hooks

LEVELS = hooks.simd_levels()
FLIPS = [("flip_v", quorvel.flip_v, False, True), ("flip_h", quorvel.flip_h, True, False),
         ("flip_vh", quorvel.flip_vh, True, True)]


def at_level(level, fn):
    """`fn` run at SIMD level `level`, the level in use restored after it."""
    def run():
        saved = quorvel._simd_level()
        hooks.set_simd_level(level)
        try:
            fn()
        finally:
            hooks.set_simd_level(saved)
    return run


def compare_levels(bench, group, name, fn):
    """`fn` at each SIMD level this machine runs against the level below."""
    best = LEVELS.index(quorvel._simd_level())
    for lower, higher in zip(LEVELS[:best], LEVELS[1:best + 1]):
        bench.compare(name, higher, lower, at_level(higher, fn), at_level(lower, fn), group=group)


def flips(bench, group):
    for size in [(256, 256), (1920, 1080)]:
        tag = f"{size[0]}x{size[1]}"
        surface = pygame.Surface(size, pygame.SRCALPHA, 32)
        surface.fill((10, 200, 30, 128), (0, 0, size[0] // 2, size[1] // 3))
        for name, flip, xflip, yflip in FLIPS:
            bench.compare(f"{name} {tag}", f"quorvel.{name}", "pygame.transform.flip",
                          lambda: flip(surface), lambda: pygame.transform.flip(surface, xflip, yflip),
                          group=group)
            # The floor: every byte read and written once, into a buffer that is already there.
            bench.compare(f"{name} {tag}", f"quorvel.{name}", "memory copy of the same bytes",
                          lambda: flip(surface), lambda: hooks.bench_kernel("memcpy", "scalar", surface, 1),
                          group=group)
        compare_levels(bench, group, f"flip_h {tag}", lambda: quorvel.flip_h(surface))


def scales(bench, group):
    """The smoothed zoom of a sprite and of a screen-sized image, doubled; pygame's rotozoom
    at angle 0 is its smoothed zoom (its bytes are an older SDL_gfx's)."""
    for size in [(64, 64), (640, 480)]:
        tag = f"{size[0]}x{size[1]}"
        surface = pygame.Surface(size, pygame.SRCALPHA, 32)
        surface.fill((200, 120, 40, 255))
        surface.fill((10, 200, 30, 128), (0, 0, size[0] // 2, size[1] // 3))
        bench.compare(f"scale x2 smoothed {tag}", "quorvel.scale", "pygame rotozoom at angle 0",
                      lambda: quorvel.scale(surface, 2.0, 2.0),
                      lambda: pygame.transform.rotozoom(surface, 0, 2.0), group=group)
        compare_levels(bench, group, f"scale x2 smoothed {tag}",
                       lambda: quorvel.scale(surface, 2.0, 2.0))


def run(bench, group):
    scene.display()
    flips(bench, group)
    scales(bench, group)
    draw_sprite(bench, group)


def pygame_transformed(frame, w, h, clockwise, colour, opacity):
    """The transformed frame built with pygame's transforms: scaled and mirrored, turned
    counter-clockwise, tinted by multiplying and faded (white and full opacity skip their
    step: pygame's multiply would take 255 to 254)."""
    image = pygame.transform.scale(frame, (abs(w), abs(h)))
    image = pygame.transform.flip(image, w < 0, h < 0)
    image = pygame.transform.rotate(image, clockwise)
    if colour & 0xFFFFFF != 0xFFFFFF:
        image.fill(zelapi.color_to_rgb(colour), special_flags=pygame.BLEND_RGB_MULT)
    if opacity < 255:
        image.fill((255, 255, 255, opacity), special_flags=pygame.BLEND_RGBA_MULT)
    return image


def pygame_draw_sprite_ext(cache):
    """draw_sprite_ext as a runtime without quorvel would write it: the transformed frame kept
    in a dict under the key the host uses, built with pygame on a miss, drawn with blit."""
    def draw(sprite, subimg, x, y, xscale, yscale, angle, colour, alpha):
        frames = sprite.subimages
        frame = frames[int(subimg) % len(frames)]
        fw, fh = frame.get_size()
        w, h = int(fw * xscale), int(fh * yscale)
        clockwise = int(angle)
        screen = pygame.display.get_surface()
        opacity = min(255, max(0, int(alpha * 255 + 0.5)))
        key = (frame, w, h, clockwise, screen.map_rgb(zelapi.color_to_rgb(colour)), opacity)
        image = cache.get(key)
        if image is None:
            image = cache[key] = pygame_transformed(frame, w, h, clockwise, colour, opacity)
        screen.blit(image, (int(x - sprite.xorigin * xscale), int(y - sprite.yorigin * yscale)))
    return draw


def sprite_drawer():
    """quorvel's own draw_sprite_ext once it draws, else the host's, which draws through
    quorvel's scale cache; with the subject's name."""
    probe = quorvel.ZelSprite()
    probe.subimages = [pygame.Surface((1, 1), pygame.SRCALPHA, 32)]
    sys.stderr.flush()
    saved = os.dup(2)  # the refusal's message line is no part of the table
    try:
        with open(os.devnull, "w") as devnull, contextlib.redirect_stderr(devnull):
            os.dup2(devnull.fileno(), 2)
            quorvel.draw_sprite_ext(probe, 0, -10, -10, 1, 1, 0, 0xFFFFFF, 1.0)
    except NotImplementedError:
        return zelapi.draw_sprite_ext, "host draw_sprite_ext"
    finally:
        os.dup2(saved, 2)
        os.close(saved)
    return quorvel.draw_sprite_ext, "quorvel.draw_sprite_ext"


def draw_sprite(bench, group):
    """A hit against the same dict cache in pygame, and a miss (the image built) against
    pygame building it."""
    sprite = quorvel.ZelSprite()
    sprite.subimages = [zel6.load_image("ship", 0, (64, 64))]
    sprite.xorigin = sprite.yorigin = 32
    draw, subject = sprite_drawer()
    cache = {}
    pygame_draw = pygame_draw_sprite_ext(cache)
    for name, args in [("mirrored+turned", (1.5, -1.5, 30, 0xFFFFFF, 1.0)),
                       ("tinted+faded", (2.0, 2.0, 45, 0x40C0FF, 0.5))]:
        call = (sprite, 0, 320, 240) + args
        draw(*call)  # builds both cache entries: the timed calls hit
        pygame_draw(*call)
        bench.compare(f"draw_sprite_ext {name} hit", subject, "pygame dict cache",
                      lambda: draw(*call), lambda: pygame_draw(*call), group=group)

        def miss():
            sprite.scalecache.clear()
            draw(*call)

        def pygame_miss():
            cache.clear()
            pygame_draw(*call)

        bench.compare(f"draw_sprite_ext {name} miss", f"{subject} (miss)", "pygame dict cache (miss)",
                      miss, pygame_miss, group=group)
