"""Checked mode (quorvel.set_checks, QUORVEL_CHECKS=1): every colour and alpha argument outside
its documented form or unit raises, naming the function, the argument, the value and the unit;
off, the same calls draw as they always did."""
import pygame
import pytest

import quorvel
import zel6
import zelapi
from conftest import SCREEN, run_python
from roomkit import bind, instance, make_room, sprite


@pytest.fixture
def checked():
    was = quorvel.set_checks(True)
    yield
    quorvel.set_checks(was)


def surface():
    return pygame.Surface((8, 8), 0, SCREEN)


def part_type():
    return quorvel.part_type_create()


RED = SCREEN.map_rgb((255, 0, 0))  # a pixel value of the display and of surface()

# Each function with colour or alpha arguments: valid arguments, and the units of its
# arguments by position.
FUNCTIONS = {
    "fill_translucent": (lambda: (surface(), 0, 0, 4, 4, RED, 128),
                         {5: "pixel", 6: "byte"}),
    "fast_draw_gradient_v": (lambda: (surface(), 0, 0, 4, 4, 0x0000FF, 0xFF0000, 128),
                             {5: "colour", 6: "colour", 7: "byte"}),
    "fast_draw_gradients_vc": (lambda: (surface(), 0, 0, 4, 4, 0xFF, 0xFF00, 0.5, RED, 1.0),
                               {5: "colour", 6: "colour", 7: "opacity", 8: "pixel", 9: "opacity"}),
    "fast_draw_gradients_vv": (lambda: (surface(), 0, 0, 4, 4, 0xFF, 0xFF00, 0.5, 0xFF, 0, 0),
                               {5: "colour", 6: "colour", 7: "opacity", 8: "colour", 9: "colour",
                                10: "opacity"}),
    "fast_draw_gradients_vcv": (lambda: (surface(), 0, 0, 4, 4, 0xFF, 0xFF00, 0.5, RED, 0.25, 0,
                                         0xFFFFFF, 1),
                                {5: "colour", 6: "colour", 7: "opacity", 8: "pixel", 9: "opacity",
                                 10: "colour", 11: "colour", 12: "opacity"}),
    "fast_draw_gradients_vcvvc": (lambda: (surface(), 0, 0, 4, 4, 0xFF, 0xFF00, 0.5, RED, 0.25,
                                           0, 0xFFFFFF, 1, 0x10, 0x20, 0.0, RED, 0.75),
                                  {5: "colour", 6: "colour", 7: "opacity", 8: "pixel",
                                   9: "opacity", 10: "colour", 11: "colour", 12: "opacity",
                                   13: "colour", 14: "colour", 15: "opacity", 16: "pixel",
                                   17: "opacity"}),
    "fast_draw_rectangle_color": (lambda: (0, 0, 4, 4, 0xFF, 0xFF00, 0xFF0000, 0, 0.5, 0),
                                  {4: "colour", 5: "colour", 6: "colour", 7: "colour",
                                   8: "opacity"}),
    "sprite_scalecache_add": (lambda: (sprite(), "k", 0, 8, 8, 0, None, RED, 200, 0),
                              {7: "pixel", 8: "byte"}),
    "draw_sprite_ext": (lambda: (sprite(), 0, 10, 10, 1, 1, 0, 0xFFFFFF, 0.75),
                        {7: "colour", 8: "opacity"}),
    "part_type_color3": (lambda: (part_type(), 0xFF, 0xFF00, 0xFF0000), {1: "colour", 2: "colour",
                                                                         3: "colour"}),
    "CParticle_new_size_color": (lambda: (part_type(), 1, 2, 3, 0x00FF00), {4: "colour"}),
    "part_type_alpha2": (lambda: (part_type(), 1.0, 0.0), {1: "opacity", 2: "opacity"}),
    "part_type_alpha3": (lambda: (part_type(), 1.0, 0.5, 0), {1: "opacity", 2: "opacity",
                                                              3: "opacity"}),
}

# Values outside each unit: (value, exception, the words of the unit in the message).
WRONG = {
    "opacity": [(255, ValueError, "an opacity, a number 0.0 to 1.0"),
                (2.0, ValueError, "an opacity"), (-0.25, ValueError, "an opacity"),
                (float("nan"), ValueError, "an opacity"), ((1, 2), TypeError, "an opacity")],
    "byte": [(0.5, TypeError, "a byte alpha, an int 0 to 255"), (256, ValueError, "a byte alpha"),
             (-1, ValueError, "a byte alpha")],
    "colour": [(0x1000000, ValueError, "a colour value, an int 0 to 0xFFFFFF"),
               (-1, ValueError, "a colour value"), (pygame.Color(255, 0, 0), TypeError,
                                                    "a colour value"),
               (12.0, TypeError, "a colour value")],
    "pixel": [(pygame.Color(255, 0, 0), TypeError, "a pixel value of the"),
              (0x1FF0000, ValueError, "a pixel value of the"), (1.5, TypeError, "a pixel value")],
}

CASES = [pytest.param(name, position, unit, value, error, words,
                      id=f"{name}-{position}-{value!r}")
         for name, (_, units) in FUNCTIONS.items()
         for position, unit in units.items()
         for value, error, words in WRONG[unit]
         if not (name == "draw_sprite_ext" and isinstance(value, pygame.Color))]  # (r, g, b, a) is a colour there


def call(name, position=None, value=None):
    args = list(FUNCTIONS[name][0]())
    if position is not None:
        args[position] = value
    return getattr(quorvel, name)(*args)


@pytest.mark.parametrize("name, position, unit, value, error, words", CASES)
def test_checked_mode_refuses_a_value_outside_its_unit(game, screen, checked, name, position,
                                                        unit, value, error, words):
    parameter = list(__import__("inspect").signature(getattr(quorvel, name)).parameters)[position]
    with pytest.raises(error) as caught:
        call(name, position, value)
    message = str(caught.value)
    assert message.startswith(f"{name}() argument '{parameter}' must be {words}"), message
    assert f"not {value!r}" in message or f"{type(value).__name__} {value!r}" in message, message


@pytest.mark.parametrize("name", FUNCTIONS)
def test_checked_mode_takes_values_in_their_units_and_draws_the_same(game, screen, name):
    """Valid arguments draw (or set) the same with checks as without."""
    args = FUNCTIONS[name][0]()
    results = []
    for on in (False, True):
        was = quorvel.set_checks(on)
        try:
            screen.fill((30, 60, 90))
            target = args[0] if isinstance(args[0], pygame.Surface) else screen
            target.fill((30, 60, 90))
            getattr(quorvel, name)(*args)
            results.append(pygame.image.tobytes(target, "RGBX") if hasattr(pygame.image, "tobytes")
                           else pygame.image.tostring(target, "RGBX"))
        finally:
            quorvel.set_checks(was)
    assert results[0] == results[1]


@pytest.mark.parametrize("name, position, unit, value, error, words",
                         [c for c in CASES if c.values[4] is ValueError
                          and c.values[3] == c.values[3]])  # NaN is refused anyway
def test_without_checks_the_described_results_stand(game, screen, name, position, unit, value,
                                                     error, words):
    assert quorvel.set_checks(False) is False
    call(name, position, value)  # drawn or set as it always was, without an error


def test_four_equal_corners_are_a_pixel_value_of_the_display(game, screen, checked):
    quorvel.fast_draw_rectangle_color(0, 0, 4, 4, RED, RED, RED, RED, 1.0, 0)
    assert screen.get_at((1, 1)) == (255, 0, 0, 255)
    top = 0xFF << 24
    with pytest.raises(ValueError, match=r"argument 'col_tl' must be a pixel value of the display"):
        quorvel.fast_draw_rectangle_color(0, 0, 4, 4, top, top, top, top, 1.0, 0)


def test_a_variable_is_checked_by_its_first_cell(game, screen, checked):
    with pytest.raises(ValueError, match=r"'alpha' must be a byte alpha"):
        quorvel.fill_translucent(surface(), 0, 0, 4, 4, RED, quorvel.ZelVar(300))
    quorvel.fill_translucent(surface(), 0, 0, 4, 4, RED, quorvel.ZelVar(30))


def test_draw_rectangle_checks_the_draw_alpha(game, screen, checked):
    make_room()
    zelapi.py_draw_props.alpha = 128
    with pytest.raises(ValueError, match=r"^draw_rectangle\(\) zelapi\.py_draw_props\.alpha must be "
                                         r"an opacity, a number 0\.0 to 1\.0, not 128: alpha / 255"):
        quorvel.draw_rectangle(0, 0, 4, 4)


def test_an_instance_drawn_with_a_byte_alpha_names_the_instance_and_the_field(game, screen, checked):
    bind(True)
    room = make_room()
    zel6.set_view(room, 0, (0, 0, 640, 480), (0, 0, 640, 480))
    inst = instance(room, spr=sprite())
    inst.image_alpha = 255
    with pytest.raises(ValueError) as caught:
        quorvel.Room_Draw(room, screen)
    assert str(caught.value) == (
        f"Room_Draw(): instance {inst.id} ({inst!r}) of object 'obj', image_alpha = 255: "
        "draw_sprite_ext() argument 'alpha' must be an opacity, a number 0.0 to 1.0, not 255: "
        "alpha / 255 turns a byte alpha 0 to 255 into one")


def test_the_environment_turns_checks_on_at_import():
    code = ("import pygame, zel6, zelapi, quorvel\n"
            "print(quorvel.set_checks(False), quorvel.set_checks(False))\n")
    for value, expected in (("1", "True False"), ("0", "False False"), ("", "False False")):
        result = run_python(code, QUORVEL_CHECKS=value)
        assert result.returncode == 0, result.stderr
        assert result.stdout.split("\n")[-2] == expected
