"""Surface flips against pygame.transform.flip, and a cached draw_sprite_ext against
building the same transformed image with pygame's transforms every frame."""
import pygame

import scene  # noqa: I001  (host modules before quorvel)
import zel6
import zelapi

import quorvel

FLIPS = [("flip_v", quorvel.flip_v, False, True), ("flip_h", quorvel.flip_h, True, False),
         ("flip_vh", quorvel.flip_vh, True, True)]


def run(bench, group):
    scene.display()
    for size in [(256, 256), (1920, 1080)]:
        surface = pygame.Surface(size, pygame.SRCALPHA, 32)
        surface.fill((10, 200, 30, 128), (0, 0, size[0] // 2, size[1] // 3))
        for name, flip, xflip, yflip in FLIPS:
            bench.compare(f"{name} {size[0]}x{size[1]}", f"quorvel.{name}", "pygame.transform.flip",
                          lambda: flip(surface), lambda: pygame.transform.flip(surface, xflip, yflip),
                          group=group)
    draw_sprite(bench, group)


def pygame_draw_sprite_ext(sprite, subimg, x, y, xscale, yscale, angle, colour, alpha):
    """The same drawing without the cache: the frame transformed by pygame every time."""
    image = sprite.subimages[subimg]
    w, h = image.get_size()
    image = pygame.transform.scale(image, (int(abs(w * xscale)), int(abs(h * yscale))))
    image = pygame.transform.flip(image, xscale < 0, yscale < 0)
    image = pygame.transform.rotate(image, angle)
    image.fill(zelapi.color_to_rgb(colour), special_flags=pygame.BLEND_RGB_MULT)
    image.fill((255, 255, 255, int(alpha * 255)), special_flags=pygame.BLEND_RGBA_MULT)
    screen = pygame.display.get_surface()
    screen.blit(image, (int(x - sprite.xorigin * xscale), int(y - sprite.yorigin * yscale)))


def draw_sprite(bench, group):
    sprite = quorvel.ZelSprite()
    sprite.subimages = [zel6.load_image("ship", 0, (64, 64))]
    sprite.xorigin = sprite.yorigin = 32
    for name, args in [("mirrored+turned", (1.5, -1.5, 30, 0xFFFFFF, 1.0)),
                       ("tinted+faded", (2.0, 2.0, 45, 0x40C0FF, 0.5))]:
        call = (sprite, 0, 320, 240) + args
        zelapi.draw_sprite_ext(*call)  # builds the cache entry: the timed calls hit
        bench.compare(f"draw_sprite_ext {name}", "cached (hit)", "pygame transforms",
                      lambda: zelapi.draw_sprite_ext(*call), lambda: pygame_draw_sprite_ext(*call),
                      group=group)
