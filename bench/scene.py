"""Set-up shared by the benchmark groups: the headless display and the host wiring."""
import pygame

import zel6  # noqa: F401  (host modules before quorvel)
import zelapi


def display(size=(640, 480)):
    pygame.display.init()
    screen = pygame.display.set_mode(size, 0, 32)
    zelapi.boot(screen)
    return screen
