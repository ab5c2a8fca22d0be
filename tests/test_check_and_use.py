"""What a game's own code can do between the module's check of a value and its use: Python code
run by a conversion closes the display under a background image about to be scaled; a scale at
the edge of the C int range; a cache entry of the wrong kind met after the room colour is
filled; a window destroyed or resized behind pygame's back, whose freed surface pygame's
display Surface still names. The crashing cases run in fresh interpreters, so a crash fails one test."""
import pygame
import pytest

import quorvel
import zel6
from conftest import run_python
from roomkit import make_room

DISPLAY = """
import pygame, quorvel, zel6, zelapi
pygame.display.init()
pygame.display.set_icon(pygame.Surface((32, 32)))  # else pygame 2.1.2 loads its icon through a freed path
screen = pygame.display.set_mode((64, 48), 0, 32)
zelapi.boot(screen)
"""


def survive(code):
    result = run_python(DISPLAY + code)
    assert result.returncode == 0, result.stderr[-3000:]
    return result.stdout.splitlines()


def test_a_display_closed_by_a_scale_conversion_is_refused_before_pygame_scales_it():
    lines = survive("""
class Quits:
    def __float__(self):
        pygame.display.quit()
        return 2.0
background = quorvel.BackgroundData()
background.surf = screen
zel6.game.backgrounds[:] = [background]
room = zel6.Room("rm", 64, 48)
zel6.set_background(room, 0, 0)
room.background_visible[0] = 1.0
room.background_xscale = [Quits()] + [1.0] * 7
try:
    quorvel.Room_DrawBackgrounds(room, pygame.Surface((16, 16), 0, 32), 0, 0)
except pygame.error as e:
    print(e)
""")
    assert lines == ["background image to scale: display Surface quit"]


@pytest.mark.parametrize("xscale, yscale", [(-2.0**31, 1.0), (1.0, -2.0**31), (-2.0**31, -2.0**31)])
@pytest.mark.parametrize("angle", [0, 30])
def test_a_scale_of_minus_two_to_the_31_is_refused(screen, xscale, yscale, angle):
    """A 1-pixel frame at that scale is 2**31 pixels wide: too large for any image, and its
    size, INT_MIN, has no int magnitude."""
    spr = quorvel.ZelSprite()
    spr.subimages, spr.scalecache = [pygame.Surface((1, 1), 0, 32)], {}
    with pytest.raises(ValueError, match="factors must be finite and give a surface that fits"):
        quorvel.draw_sprite_ext(spr, 0, 5, 5, xscale, yscale, angle, 0xFFFFFF, 1.0)


def slot_entry(value):
    def enter(background, room):
        zel6.set_background(room, 0, 0, xscale=2.0, yscale=2.0)
        zel6.view_xscale = zel6.view_yscale = 1.0
        background.scaled_data_cache = {(background.surf, 8, 8): value}
    return enter


def tile_entry(value):
    def enter(background, room):
        tile = quorvel.RoomTileData()
        tile.w = tile.h = 4
        room.tiles.append(tile)
        room.view_enabled = 1
        zel6.view_xscale = zel6.view_yscale = 2.0
        background.scaled_data_cache = {("tile", background.surf, (0, 0, 4, 4), 8, 8): value}
    return enter


@pytest.mark.parametrize("enter", [slot_entry("image"), slot_entry(None), slot_entry(pygame.Rect(0, 0, 8, 8)),
                                   tile_entry("image"), tile_entry(3)],
                         ids=["slot-text", "slot-none", "slot-rect", "tile-text", "tile-int"])
def test_a_cache_entry_that_is_not_a_surface_is_refused_before_the_fill(game, screen, enter):
    background = quorvel.BackgroundData()
    background.surf = pygame.Surface((4, 4), 0, 32)
    zel6.game.backgrounds.append(background)
    room = make_room()
    room.draw_bgcolor, room.bgcolor = 1, 0xFF
    enter(background, room)
    target = pygame.Surface((16, 16), 0, 32)
    target.fill((1, 2, 3))
    before = bytes(target.get_buffer())
    with pytest.raises(TypeError, match="image must be"):
        quorvel.Room_DrawBackgrounds(room, target, 0, 0)
    assert bytes(target.get_buffer()) == before


# Every way the module reads the registered display: its pixel format, its pixels, its size,
# and the display handed in as a target.
READERS = {
    "scale cache colour": "quorvel.sprite_scalecache_add(spr, 'k', 0, 4, 4, 0, 0, 0x123456, 255, 0)",
    "scale cache rotation": "quorvel.sprite_scalecache_add(spr, 'k', 0, 4, 4, 30, 0, 0xFFFFFF, 255, 0)",
    "scale cache flattening": "quorvel.sprite_scalecache_add(spr, 'k', 0, 4, 4, 0, 0, 0xFFFFFF, 99, 1)",
    "draw_sprite_ext": "quorvel.draw_sprite_ext(spr, 0, 3, 3, 1.0, 1.0, 0, 0xFFFFFF, 1.0)",
    "draw_rectangle": "setattr(zelapi, 'room', zel6.Room('rm', 64, 48)); quorvel.draw_rectangle(1, 1, 5, 4, 0.5)",
    "fast_draw_rectangle_color": "quorvel.fast_draw_rectangle_color(1, 1, 5, 5, 1, 2, 3, 4, 0.5, 0)",
    "ZelSprite_from_surface": "quorvel.ZelSprite_from_surface(pygame.Surface((4, 4), 0, 24), 'n')",
    "fill_translucent onto it": "quorvel.fill_translucent(screen, 0, 0, 3, 3, 0x123456, 100)",
    "Room_DrawBackgrounds onto it": "quorvel.Room_DrawBackgrounds(zel6.Room('rm', 8, 8), screen, 0, 0)",
}
# SDL2's interface run on SDL3 numbers its releases from 2.32.50 on.
SDL_ON_SDL3 = pygame.get_sdl_version() >= (2, 32, 50)
# What SDL does to the window behind pygame's back: destroys it, or resizes it and hands out
# a new surface when the display is asked for again.
CLOSINGS = {
    "destroyed": "video.Window.from_display_module().destroy()",
    "resized": "video.Window.from_display_module().size = (5, 3); pygame.display.get_surface()",
}


@pytest.mark.parametrize("closing", sorted(CLOSINGS))
@pytest.mark.parametrize("reader", sorted(READERS))
def test_a_window_freed_behind_pygame_leaves_no_display_to_read(reader, closing):
    """pygame keeps naming the freed window surface in the display Surface; every reader of
    the registered display refuses it until a display is registered again."""
    lines = survive(f"""
from pygame._sdl2 import video
spr = quorvel.ZelSprite()
spr.subimages, spr.scalecache = [pygame.Surface((4, 4), 0, 32)], {{}}
{CLOSINGS[closing]}
for _ in range(2):
    try:
        {READERS[reader]}
        print("drawn")
    except pygame.error as e:
        print(type(e).__name__, e)
pygame.display.quit()
screen = pygame.display.set_mode((64, 48), 0, 32)
zelapi.boot(screen)
{READERS[reader]}
print("drawn")
""")
    refused = [line for line in lines if "display Surface quit" in line]
    if closing == "resized" and SDL_ON_SDL3:
        # SDL2's interface on SDL3 keeps the window's surface through a resize: still the
        # display, and drawn on as one
        assert lines == ["drawn"] * 3
    else:
        assert len(refused) == 2 and lines[-1] == "drawn", lines
