"""draw_rectangle: room coordinates mapped through the current view; pygame's fill and
outline at draw alpha 1, otherwise blending into the display, compared with the host's
Python rectangle and with a scalar reference."""
import math

import pygame
import pytest

import quorvel
import zel6
import zelapi
from roomkit import make_room, pixels


@pytest.fixture
def view(game, screen):
    """zelapi.room showing room (100, 50) at port (10, 20), scaled by 2."""
    room = make_room(width=2000, height=2000)
    room.draw_bgcolor = 0
    zel6.set_view(room, 0, (100, 50, 100, 100), (10, 20, 200, 200))
    quorvel.Room_Draw(room, screen)  # sets the view scale and view_current
    screen.fill((0, 0, 0))
    zel6.view_xscale = zel6.view_yscale = 2.0  # the host's own drawing uses its copy
    return room


def painted(surface):
    mask = pygame.mask.from_threshold(surface, (0, 0, 0, 255), (1, 1, 1, 255))
    mask.invert()
    return mask.get_bounding_rects()


def test_the_mapping_rounds_after_scaling_and_adds_the_port(view, screen):
    quorvel.draw_rectangle(110.25, 50, 120, 60)
    # round(10.25 * 2) + 10 = 31, round(0 * 2) + 20 = 20; (20 * 2) + 10 = 50, 40
    assert painted(screen) == [pygame.Rect(31, 20, 50 - 31, 40 - 20)]


def test_halves_round_away_from_zero(view, screen):
    quorvel.draw_rectangle(100.25, 49.75, 101.25, 51.25)
    # (0.5, -0.5) rounds to (1, -1): not Python's halves to even, which would give (0, -0)
    assert painted(screen) == [pygame.Rect(11, 19, 13 - 11, 23 - 19)]


def test_the_current_view_is_the_rooms(view, screen):
    zel6.set_view(view, 2, (0, 0, 100, 100), (300, 300, 200, 200))
    view.view_current = 2
    quorvel.draw_rectangle(0, 0, 5, 5)
    assert painted(screen) == [pygame.Rect(300, 300, 10, 10)]


def compare(screen, *args):
    """quorvel's rectangle and the host's, drawn on the same picture."""
    base = screen.copy()
    quorvel.draw_rectangle(*args)
    got = pixels(screen)
    screen.blit(base, (0, 0))
    zelapi.draw_rectangle(*args)
    return got, pixels(screen)


@pytest.mark.parametrize("alpha", [1.0, 0.5, 0.25, 0.0, 2.0, -1.0, 0.999, math.nan])
@pytest.mark.parametrize("outline", [0, 0.5, 1, -0.5, -0.4, math.nan])
@pytest.mark.parametrize("colour", [(255, 200, 40), pygame.Color(10, 250, 128)])
def test_both_paths_match_the_host(view, screen, alpha, outline, colour):
    screen.fill((120, 60, 250))
    screen.fill((3, 250, 77), (40, 40, 100, 100))
    zelapi.py_draw_props.alpha, zelapi.py_draw_props.color = alpha, colour
    before = pixels(screen)
    got, expected = compare(screen, 112.3, 55.5, 160.7, 101.2, outline)
    assert got == expected and got != before


def blended(p, c, a):
    """The scalar reference of one channel: p * (255 - a) / 256 + c * a / 256, truncated."""
    return (p * (255 - a) >> 8) + (c * a >> 8)


@pytest.mark.parametrize("alpha, byte_alpha", [(0.5, 127), (2.0, 254), (-0.5, 0), (0.0, 0)])
def test_the_byte_alpha(view, screen, alpha, byte_alpha):
    screen.fill((200, 100, 50))
    zelapi.py_draw_props.alpha, zelapi.py_draw_props.color = alpha, (10, 20, 255)
    quorvel.draw_rectangle(100, 50, 110, 60)
    assert tuple(screen.get_at((15, 25)))[:3] == (
        blended(200, 10, byte_alpha), blended(100, 20, byte_alpha), blended(50, 255, byte_alpha))
    assert tuple(screen.get_at((30, 40)))[:3] == (200, 100, 50)


@pytest.mark.parametrize("alpha", [0, 1, 127, 255])
def test_the_hosts_blend_without_numpy_gives_the_same_bytes(screen, alpha):
    """The host stand-in blends through numpy where it is installed, else through byte tables."""
    rng = __import__("random").Random(alpha)
    screen.fill((0, 0, 0))
    for x in range(0, 64, 4):
        screen.fill((rng.randrange(256), rng.randrange(256), rng.randrange(256)), (x, 0, 4, 48))
    before, other = screen.get_buffer().raw, screen.copy()
    zelapi._blend_rect(screen, -3, 5, 40, 30, 0x123456, alpha)
    zelapi._blend_rect_by_tables(other, 0, 5, 40, 30, 0x123456, alpha)
    assert screen.get_buffer().raw == other.get_buffer().raw != before


def test_a_translucent_outline_blends_each_pixel_once(view, screen):
    screen.fill((200, 200, 200))
    zelapi.py_draw_props.alpha, zelapi.py_draw_props.color = 0.5, (0, 0, 0)
    quorvel.draw_rectangle(100, 50, 105, 55, 1)  # display (10, 20) to (20, 30)
    once = blended(200, 0, 127)
    edge = [(x, 20) for x in range(10, 20)] + [(x, 29) for x in range(10, 20)] + \
           [(10, y) for y in range(20, 30)] + [(19, y) for y in range(20, 30)]
    assert {tuple(screen.get_at(p))[:3] for p in edge} == {(once,) * 3}
    assert tuple(screen.get_at((15, 25)))[:3] == (200, 200, 200)


@pytest.mark.parametrize("corners", [(100, 50, 100.5, 50.5), (100, 50, 100, 60), (120, 60, 100, 50)])
def test_empty_and_thin_outlines(view, screen, corners):
    screen.fill((90, 90, 90))
    zelapi.py_draw_props.alpha = 0.5
    got, expected = compare(screen, *corners, 1)
    assert got == expected


def test_rectangles_off_the_display_are_cut(view, screen):
    zelapi.py_draw_props.alpha = 0.5
    screen.fill((90, 90, 90))
    got, expected = compare(screen, -1e9, -1e9, 1e9, 1e9)
    assert got == expected and tuple(screen.get_at((639, 479)))[:3] != (90, 90, 90)


@pytest.mark.parametrize("missing", ["room", "alpha", "color", "__color_to_int"])
def test_missing_host_names(view, screen, monkeypatch, missing):
    zelapi.py_draw_props.alpha = 0.5
    owner = zelapi.py_draw_props if missing in ("alpha", "color") else zelapi
    monkeypatch.delattr(owner, missing)
    with pytest.raises(AttributeError, match=missing):
        quorvel.draw_rectangle(100, 50, 110, 60)


def test_a_conversion_that_raises(view, screen, monkeypatch):
    zelapi.py_draw_props.alpha = 0.5
    monkeypatch.setattr(zelapi, "__color_to_int", lambda c: 1 / 0)
    with pytest.raises(ZeroDivisionError):
        quorvel.draw_rectangle(100, 50, 110, 60)


def test_pygame_refusing_the_colour(view, screen, capfd):
    zelapi.py_draw_props.color = "no such colour"
    with pytest.raises(ValueError):
        quorvel.draw_rectangle(100, 50, 110, 60, 1)
    assert capfd.readouterr().err == (
        "An error occurred calling pygame.draw.rect(screen,color,10.000000,20.000000,"
        "20.000000,20.000000,1).\n")
    with pytest.raises(ValueError):
        quorvel.draw_rectangle(100, 50, 110, 60)
    assert capfd.readouterr().err == "An error occurred filling surface.\n"


class Channels:
    """A colour that pygame reads through __len__ and __getitem__, items through __index__."""

    class Channel:
        def __init__(self, value):
            self.value = value

        def __index__(self):
            return self.value

    def __len__(self):
        return 3

    def __getitem__(self, i):
        if i > 2:
            raise IndexError(i)
        return self.Channel(40 * i + 50)


# Every form pygame takes or refuses, handed to pygame by the host as it stands and by
# quorvel as plain values: the same pixels, or the same error.
COLOURS = ["red", "#10f0a0", 0x123456, -1, 2**32 + 5, True, (1, 2, 3), [9, 8, 7, 6], b"abc",
           (1.9, 2, 3), ((1, 2, 3),), (pygame.Color(5, 6, 7),), pygame.Color(1, 2, 3, 4),
           Channels(), (1, 2), (1, 2, 3, 4, 5), (256, 0, 0), (-1, 0, 0), (None, 0, 0), (5,),
           ("red",), "no such colour", None, 0.5, object(), {}]


@pytest.mark.parametrize("alpha, outline", [(1.0, 0), (1.0, 1), (0.5, 0)])
@pytest.mark.parametrize("colour", COLOURS)
def test_colours_are_taken_as_pygame_takes_them(view, screen, colour, alpha, outline):
    zelapi.py_draw_props.alpha, zelapi.py_draw_props.color = alpha, colour
    outcomes = []
    for draw in (quorvel.draw_rectangle, zelapi.draw_rectangle):
        screen.fill((0, 0, 0))
        try:
            draw(100, 50, 110, 60, outline)
            outcomes.append(pixels(screen))
        except (TypeError, ValueError) as e:
            outcomes.append((type(e), str(e)))
    assert outcomes[0] == outcomes[1]


@pytest.mark.parametrize("colour", [2**63 + 0x00FF00, 2**64 - 2**32 + 0x00FF00, 2**70 + 0x00FF00,
                                    -(2**63) - 2**32 + 0x00FF00])
def test_an_opaque_colour_past_a_signed_64_bits_keeps_its_low_32(view, screen, colour):
    """pygame 2 fails such an int with an exception left set (a SystemError); its low 32 bits
    are drawn, as pygame-ce draws those below 2**64."""
    zelapi.py_draw_props.color = colour
    quorvel.draw_rectangle(100, 50, 110, 60)
    assert tuple(screen.get_at((15, 25)))[:3] == (0, 255, 0)


@pytest.mark.parametrize("args, error", [
    (("1", 2, 3, 4), TypeError), ((1, 2, 3), TypeError), ((1, 2, 3, 4, 5, 6), TypeError),
])
def test_arguments(view, args, error):
    with pytest.raises(error):
        quorvel.draw_rectangle(*args)


def test_numbers_of_every_kind(view, screen):
    got, expected = compare(screen, quorvel.ZelVar(110), True, 120.5, 70)
    assert got == expected
