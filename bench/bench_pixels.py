"""Pixel operations against pygame and memcpy, and each SIMD kernel
against its scalar reference. Kernel timings come from the test hooks' bench_kernel, which runs
a kernel over a Surface's pixels without the interpreter in the loop."""
import pygame
import pygame.gfxdraw
from scene import display  # the host modules first: quorvel takes them at import

import quorvel  # noqa: E402
import quorvel_testhooks as hooks  # noqa: E402

SIZES = [(640, 480), (1920, 1080)]
ALPHA = 77  # not 128: SDL has a special fast path for 128
KERNELS = ["blend", "fill", "translucentify", "tint", "add"]


def kernel(name, level, surface):
    return lambda: hooks.bench_kernel(name, level, surface, 1)


def fill_rows(surface, top, bottom):
    """One fill per row, each in the colour interpolated for that row."""
    w, h = surface.get_size()
    for y in range(h):
        t = y / h
        surface.fill([int(a + (b - a) * t) for a, b in zip(top, bottom)], (0, y, w, 1))


def pygame_vgradient(screen, layer, top, bottom, alpha):
    """The rows filled on a layer Surface, then the layer blitted with its alpha (faster in
    pygame than filling a per-pixel alpha layer with translucent rows)."""
    fill_rows(layer, top, bottom)
    layer.set_alpha(alpha)
    screen.blit(layer, (0, 0))


def pygame_vcv(screen, layers):
    pygame_vgradient(screen, layers[0], (255, 0, 0), (0, 0, 255), 200)
    layers[1].fill((0, 128, 0))
    layers[1].set_alpha(100)
    screen.blit(layers[1], (0, 0))
    pygame_vgradient(screen, layers[2], (255, 255, 255), (0, 0, 0), 60)


def same_pixels(what, first, second):
    """Checks, before a row is timed, that its subject and anchor draw the same pixels."""
    a, b = bytes(first.get_buffer()), bytes(second.get_buffer())
    if a != b:
        raise SystemExit(f"{what}: subject and anchor draw different pixels")


def sdl_fill(screen):
    """SDL_FillRect of the whole display (pygame's fill without flags), opaque blue-ish."""
    w, h = screen.get_size()
    return lambda: screen.fill((40, 90, 200), (0, 0, w, h))


def run_fill_translucent(bench, group, screen, tag):
    w, h = screen.get_size()
    colour = screen.map_rgb((40, 90, 200))
    subject = lambda: quorvel.fill_translucent(screen, 0, 0, w, h, colour, ALPHA)  # noqa: E731
    # A blend reads and writes the same bytes as an in-place fill writes.
    bench.compare(f"fill_translucent {tag}", "quorvel", "SDL_FillRect same rectangle", subject,
                  sdl_fill(screen), group=group)
    overlay = pygame.Surface((w, h)).convert()
    overlay.fill((40, 90, 200))
    overlay.set_alpha(ALPHA)
    bench.compare(f"fill_translucent {tag}", "quorvel", "gfxdraw.box", subject,
                  lambda: pygame.gfxdraw.box(screen, (0, 0, w, h), (40, 90, 200, ALPHA)), group=group)
    bench.compare(f"fill_translucent {tag}", "quorvel", "set_alpha Surface blit", subject,
                  lambda: screen.blit(overlay, (0, 0)), group=group)
    bench.compare(f"fill_translucent {tag}", "quorvel", "memcpy (same bytes)", subject,
                  kernel("memcpy", "scalar", screen), group=group)


def run_gradients(bench, group, screen, tag):
    w, h = screen.get_size()
    layers = [pygame.Surface((w, h)).convert() for _ in range(3)]
    bench.compare(f"fast_draw_gradients_vcv {tag}", "quorvel", "pygame fill per row x3",
                  lambda: quorvel.fast_draw_gradients_vcv(screen, 0, 0, w, h, 0x0000FF, 0xFF0000, 0.8,
                                                          screen.map_rgb((0, 128, 0)), 0.4,
                                                          0xFFFFFF, 0x000000, 0.25),
                  lambda: pygame_vcv(screen, layers), group=group)
    translucent = lambda: quorvel.fast_draw_rectangle_color(  # noqa: E731
        0, 0, w, h, 0x0000FF, 0x0000FF, 0xFF0000, 0xFF0000, 0.5, 0)
    opaque = lambda: quorvel.fast_draw_rectangle_color(  # noqa: E731
        0, 0, w, h, 0x0000FF, 0x0000FF, 0xFF0000, 0xFF0000, 1.0, 0)
    bench.compare(f"fast_draw_rectangle_color vgrad a=0.5 {tag}", "quorvel", "pygame fill per row",
                  translucent, lambda: pygame_vgradient(screen, layers[0], (255, 0, 0), (0, 0, 255), 127),
                  group=group)
    # The floors: a one-layer translucent gradient against the one-colour blend of the same
    # rectangle, an opaque one against SDL's fill of it.
    colour = screen.map_rgb((40, 90, 200))
    bench.compare(f"fast_draw_rectangle_color vgrad a=0.5 {tag}", "quorvel", "fill_translucent same rectangle",
                  translucent, lambda: quorvel.fill_translucent(screen, 0, 0, w, h, colour, 127),
                  group=group)
    # Opaque rows go straight onto the display: a layer blitted with set_alpha(255) would
    # take one of SDL's slow blitters and make pygame look ten times slower than it is.
    bench.compare(f"fast_draw_rectangle_color vgrad a=1 {tag}", "quorvel", "pygame fill per row",
                  opaque, lambda: fill_rows(screen, (255, 0, 0), (0, 0, 255)), group=group)
    bench.compare(f"fast_draw_rectangle_color vgrad a=1 {tag}", "quorvel", "SDL_FillRect same rectangle",
                  opaque, sdl_fill(screen), group=group)
    # Four different corners: one colour per pixel, blended from the two sides of its row.
    corners = (0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF)
    bench.compare(f"fast_draw_rectangle_color 4 corners a=1 {tag}", "quorvel", "SDL_FillRect same rectangle",
                  lambda: quorvel.fast_draw_rectangle_color(0, 0, w, h, *corners, 1.0, 0),
                  sdl_fill(screen), group=group)
    bench.compare(f"fast_draw_rectangle_color 4 corners a=0.5 {tag}", "quorvel",
                  "fill_translucent same rectangle",
                  lambda: quorvel.fast_draw_rectangle_color(0, 0, w, h, *corners, 0.5, 0),
                  lambda: quorvel.fill_translucent(screen, 0, 0, w, h, colour, 127), group=group)


TINT = 0xC08040  # a colour value, red 0x40; also the tint of the "tint" kernel
TINT_SUB = tuple(255 - (TINT >> shift & 0xFF) for shift in (0, 8, 16))  # what tinting subtracts


def run_tint_and_add(bench, group, screen, tag):
    w, h = screen.get_size()
    surface = pygame.Surface((w, h), pygame.SRCALPHA, 32)
    surface.fill((200, 150, 100, 255))
    first, second = surface.copy(), surface.copy()
    hooks.tint_surface(first, TINT)
    second.fill(TINT_SUB, special_flags=pygame.BLEND_RGB_SUB)
    same_pixels("tint", first, second)
    bench.compare(f"tint {tag}", "Tint_Surface", "fill BLEND_RGB_SUB",
                  lambda: hooks.tint_surface(surface, TINT),
                  lambda: surface.fill(TINT_SUB, special_flags=pygame.BLEND_RGB_SUB), group=group)
    source = pygame.Surface((w, h)).convert()
    source.fill((3, 2, 1))
    bench.compare(f"additive blit {tag}", "flagged_blit additive", "blit BLEND_ADD",
                  lambda: hooks.flagged_blit(source, screen, 0, 0, 1),
                  lambda: screen.blit(source, (0, 0), special_flags=pygame.BLEND_ADD), group=group)


def run_alpha_blit(bench, group, screen, tag):
    """A display-sized frame with per-pixel alpha (a different alpha in every column) drawn
    by quorvel's sprite drawing, whose blend is pygame's own, against pygame's blit."""
    w, h = screen.get_size()
    frame = pygame.Surface((w, h), pygame.SRCALPHA, 32)
    for x in range(w):
        frame.fill((200, 150, 100, x * 255 // max(w - 1, 1)), (x, 0, 1, h))
    frame = frame.convert_alpha(screen)
    sprite = quorvel.ZelSprite()
    sprite.subimages = [frame]
    sprite.w, sprite.h = w, h
    sprite.scalecache = {}
    draw = lambda: quorvel.draw_sprite_ext(sprite, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1.0)  # noqa: E731
    blit = lambda: screen.blit(frame, (0, 0))  # noqa: E731
    screen.fill((20, 40, 60))
    draw()
    first = screen.copy()
    screen.fill((20, 40, 60))
    blit()
    same_pixels("alpha blit", first, screen)
    bench.compare(f"alpha blit {tag}", "draw_sprite_ext", "pygame per-pixel-alpha blit", draw, blit,
                  group=group)


def run_levels(bench, group, tag, size):
    surface = pygame.Surface(size, pygame.SRCALPHA, 32)
    surface.fill((200, 150, 100, 255))
    levels = hooks.simd_levels()
    best = levels.index(quorvel._simd_level())
    for name in KERNELS:
        for lower, higher in zip(levels[:best], levels[1:best + 1]):
            bench.compare(f"{name} kernel {tag}", higher, lower, kernel(name, higher, surface),
                          kernel(name, lower, surface), group=group)


def run(bench, group):
    for size in SIZES:
        tag = f"{size[0]}x{size[1]}"
        screen = display(size)
        run_fill_translucent(bench, group, screen, tag)
        run_gradients(bench, group, screen, tag)
        run_tint_and_add(bench, group, screen, tag)
        run_alpha_blit(bench, group, screen, tag)
        run_levels(bench, group, tag, size)
