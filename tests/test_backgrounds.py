"""quorvel.Room_DrawBackgrounds draws what the host's Python Room_DrawBackgrounds draws, byte
for byte, over seeded random rooms: colour, eight slots with their scales, positions and
tiling, tiles cut, scaled and culled, onto the display or a port at the view's offset and
scale, at every SIMD level; it fills the same scaled-image caches; bad rooms raise before a
pixel changes, and Python code run while it gathers cannot make it draw out of bounds."""
import math
import random

import pygame
import pytest

import quorvel
import zel6
from roomkit import HOST_DRAW_BACKGROUNDS, make_room


def noise(rng, size, alpha, screen):
    """A surface of random bytes like the host's images: per-pixel alpha (alphas of 0 and 255
    among them) or opaque in the display's layout."""
    surface = pygame.Surface(size, pygame.SRCALPHA, 32)
    data = bytearray(rng.randbytes(size[0] * size[1] * 4))
    for i in range(3, len(data), 4):
        data[i] = (0, 255, data[i], data[i])[data[i] & 3]
    surface.get_buffer().write(bytes(data))
    return surface.convert_alpha(screen) if alpha else surface.convert(screen)


def random_room(rng, screen):
    """A room with random slots over four backgrounds (one without an image), random tiles
    (some cut past their image's edges or of negative size), views on or off."""
    for n in range(4):
        background = quorvel.BackgroundData()
        background.name = f"bg{n}"
        background.transparent = n % 2
        if n < 3:
            background.surf = noise(rng, (rng.randrange(1, 70), rng.randrange(1, 50)), n % 2, screen)
            background.w, background.h = background.surf.get_size()
        zel6.game.backgrounds.append(background)
    room = make_room("zelroom" if rng.random() < 0.5 else "plain", 900, 700)
    room.draw_bgcolor = rng.random() < 0.7
    room.bgcolor = rng.randrange(-(1 << 30), 1 << 30)
    room.view_enabled = int(rng.random() < 0.7)
    for slot in range(8):
        if rng.random() < 0.3:
            continue
        zel6.set_background(room, slot, rng.randrange(-1, 5), x=rng.uniform(-300, 900), y=rng.uniform(-300, 700),
                            htiled=rng.random() < 0.5, vtiled=rng.random() < 0.5,
                            xscale=rng.choice((0.0, 1.0, 1.0, 0.5, 1.5, 2.0, 0.37, -1.0)),
                            yscale=rng.choice((0.0, 1.0, 1.0, 0.5, 1.25, 3.0, 0.01)))
        room.background_visible[slot] = float(rng.random() < 0.85)
    for n in range(rng.randrange(0, 40)):
        tile = quorvel.RoomTileData()
        tile.background_idx = rng.randrange(0, 3)
        tile.x, tile.y = rng.randrange(-100, 900), rng.randrange(-100, 700)
        tile.tilex, tile.tiley = rng.randrange(-20, 60), rng.randrange(-20, 40)
        tile.w, tile.h = rng.randrange(-4, 80), rng.randrange(-4, 60)
        tile.id = n
        room.tiles.append(tile)
    return room


def draw_with(fn, rng_seed, target, x, y, scale):
    zel6.view_xscale, zel6.view_yscale = scale
    for background in zel6.game.backgrounds:
        background.scaled_data_cache = None
    target.get_buffer().write(random.Random(rng_seed).randbytes(target.get_width() * target.get_height() * 4))
    fn(zelapi_room(), target, x, y)
    caches = [sorted(map(repr, b.scaled_data_cache or {})) for b in zel6.game.backgrounds]
    return bytes(target.get_buffer()), caches


def zelapi_room():
    import zelapi

    return zelapi.room


def first_difference(expected, got, width):
    i = next(i for i in range(0, len(expected), 4) if expected[i:i + 4] != got[i:i + 4]) // 4
    return (i % width, i // width, expected[i * 4:i * 4 + 4].hex(), got[i * 4:i * 4 + 4].hex())


@pytest.mark.parametrize("seed", range(24))
def test_random_rooms_match_the_host(game, screen, level, seed):
    rng = random.Random(seed)
    random_room(rng, screen)  # the room drawn, as zelapi.room
    if rng.random() < 0.5:
        target = screen
    else:  # a view's port, as Room_DrawView makes it
        target = pygame.Surface((rng.randrange(1, 500), rng.randrange(1, 400)), 0, screen)
    if rng.random() < 0.2:
        target.set_clip(pygame.Rect(rng.randrange(0, 50), rng.randrange(0, 50), 200, 150))
    x, y = rng.uniform(-200, 600), rng.uniform(-200, 500)
    scale = rng.choice(((1, 1), (2.0, 2.0), (0.5, 0.75), (1.37, 0.6), (320 / 900, 48 / 700)))
    expected, host_caches = draw_with(HOST_DRAW_BACKGROUNDS, seed, target, x, y, scale)
    got, caches = draw_with(quorvel.Room_DrawBackgrounds, seed, target, x, y, scale)
    assert got == expected, first_difference(expected, got, target.get_width())
    assert caches == host_caches
    target.set_clip(None)


def test_a_cache_made_by_either_side_serves_the_other(game, screen):
    rng = random.Random(5)
    room = random_room(rng, screen)
    zel6.set_background(room, 0, 0, htiled=True, vtiled=True, xscale=1.5, yscale=2.0)
    zel6.view_xscale = zel6.view_yscale = 2.0
    quorvel.Room_DrawBackgrounds(room, screen, 10.5, 3.0)
    made = {key: id(image) for key, image in zel6.game.backgrounds[0].scaled_data_cache.items()}
    assert made
    drawn = bytes(screen.get_buffer())
    HOST_DRAW_BACKGROUNDS(room, screen, 10.5, 3.0)
    assert bytes(screen.get_buffer()) == drawn
    assert {key: id(image) for key, image in zel6.game.backgrounds[0].scaled_data_cache.items()} == made


@pytest.mark.parametrize("position", [1e15 + 3, -1e15 - 7, 2.0**60, -(2.0**70)])
def test_far_positions_keep_their_tiling_phase(game, screen, position):
    """Python's int() and % are exact however far the slot lies; so are quorvel's."""
    rng = random.Random(1)
    background = quorvel.BackgroundData()
    background.surf = noise(rng, (37, 23), 0, screen)
    zel6.game.backgrounds.append(background)
    room = make_room()
    zel6.set_background(room, 0, 0, x=position, y=-position, htiled=True, vtiled=True)
    expected, _ = draw_with(HOST_DRAW_BACKGROUNDS, 2, screen, 0.0, 0.0, (1, 1))
    got, _ = draw_with(quorvel.Room_DrawBackgrounds, 2, screen, 0.0, 0.0, (1, 1))
    assert got == expected


def set_slot_field(field, value):
    def change(room):
        getattr(room, field)[0] = value
    return change


def set_tile_background(room):
    tile = quorvel.RoomTileData()
    tile.background_idx, tile.w, tile.h = 7, 8, 8
    room.tiles.append(tile)


@pytest.mark.parametrize("change, error", [
    (set_slot_field("background_index", math.nan), ValueError),
    (set_slot_field("background_xscale", math.nan), ValueError),
    (set_slot_field("background_x", math.inf), OverflowError),
    (set_tile_background, IndexError),
    (lambda room: room.tiles.append("tile"), TypeError),
    (lambda room: setattr(room, "bgcolor", 1.5), TypeError),
    (lambda room: setattr(zel6.game.backgrounds[0], "surf", "image"), TypeError),
], ids=["nan-index", "nan-scale", "infinite-x", "tile-background", "tile-kind", "colour-kind", "surf-kind"])
def test_bad_rooms_raise_before_any_pixel_changes(game, screen, change, error):
    """Where the host fails too (the last two by their missing attributes), before drawing."""
    rng = random.Random(3)
    background = quorvel.BackgroundData()
    background.surf = noise(rng, (16, 16), 1, screen)
    zel6.game.backgrounds.append(background)
    room = make_room()
    room.draw_bgcolor, room.view_enabled = 1, 1
    zel6.set_background(room, 0, 0, htiled=True)
    change(room)
    with pytest.raises((error, AttributeError)):
        HOST_DRAW_BACKGROUNDS(room, screen, 0, 0)
    screen.fill((1, 2, 3))
    before = bytes(screen.get_buffer())
    with pytest.raises(error):
        quorvel.Room_DrawBackgrounds(room, screen, 0, 0)
    assert bytes(screen.get_buffer()) == before


@pytest.mark.parametrize("args", [
    lambda room, screen: (room, None, 0, 0),
    lambda room, screen: (room, screen, "0", 0),
    lambda room, screen: (room, screen, 0),
], ids=["surface", "text-x", "three-arguments"])
def test_arguments_are_checked(game, screen, args):
    with pytest.raises(TypeError):
        quorvel.Room_DrawBackgrounds(*args(make_room(), screen))


class ShrinkingCache(dict):
    """A cache whose lookups re-create the target surface small, as code run from Python
    may do while the backgrounds are gathered."""

    target = None

    def get(self, key, default=None):
        ShrinkingCache.target.__init__((3, 2), 0, 32)
        return super().get(key, default)


def test_a_target_changed_while_gathering_is_drawn_within_its_new_bounds(game, screen):
    rng = random.Random(9)
    background = quorvel.BackgroundData()
    background.surf = noise(rng, (40, 30), 1, screen)
    background.scaled_data_cache = ShrinkingCache()
    zel6.game.backgrounds.append(background)
    room = make_room()
    room.draw_bgcolor = 1
    zel6.set_background(room, 0, 0, htiled=True, vtiled=True, xscale=2.0)
    target = pygame.Surface((300, 200), 0, screen)
    ShrinkingCache.target = target
    quorvel.Room_DrawBackgrounds(room, target, 0, 0)
    assert target.get_size() == (3, 2)
    expected = target.copy()
    ShrinkingCache.target = pygame.Surface((1, 1))
    HOST_DRAW_BACKGROUNDS(room, expected, 0, 0)  # onto the surface at its new size
    assert bytes(target.get_buffer()) == bytes(expected.get_buffer())
