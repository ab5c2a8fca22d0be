"""Surface flips against pygame.transform.flip, and a cached draw_sprite_ext against
building the same transformed image with pygame's transforms every frame."""
import pygame

import scene  # noqa: I001  (host modules before quorvel)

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
