"""Errors an author meets first: each names the function or the field, says what was
expected, and keeps the underlying message; and the import order of quorvel and the runtime."""
import io
import pickle

import pytest

import quorvel
import zel6
import zelapi
from conftest import run_python
from roomkit import bind, instance, make_room, sprite


def bare_room():
    return quorvel.ZelRoom()


def room_with(drawn, views):
    room = make_room("zelroom")
    room.drawn_objects = drawn
    if views:
        zel6.set_view(room, 0, (0, 0, 64, 64), (0, 0, 64, 64))
    return room


def set_width(room, value):
    room.room_width = value


@pytest.mark.parametrize("call, error, message", [
    (lambda s: set_width(bare_room(), "wide"), TypeError,
     r"^ZelRoom\.room_width: 'str' object cannot be interpreted as an integer$"),
    (lambda s: bare_room().__setstate__((("name", "rm"), ("bgcolor", 1.5))), TypeError,
     r"^ZelRoom\.bgcolor: 'float' object cannot be interpreted as an integer$"),
    (lambda s: quorvel.Room_Draw(bare_room(), s), TypeError,
     r"^Room_Draw\(\): room\.drawn_objects is None \(a room is set up by zel6\.init_room\): "
     r"'NoneType' object is not iterable$"),
    (lambda s: quorvel.Room_Draw(_views_unset(), s), TypeError,
     r"^room\.view_visible is None, not a list of eight values: a room is set up by zel6\.init_room"),
    (lambda s: quorvel.Room_Draw(room_with([None], False), s), AttributeError,
     r"^Room_Draw\(\): room\.drawn_objects\[0\]: 'NoneType' object has no attribute 'Draw'$"),
    (lambda s: quorvel.Room_Draw(room_with([None], True), s), TypeError,
     r"^Room_Draw\(\): room\.drawn_objects\[0\] must be an instance or a particle system, not None$"),
    (lambda s: quorvel.draw_sprite_ext(None, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1.0), TypeError,
     r"^draw_sprite_ext\(\) argument 'sprite' must be a sprite with subimages, not NoneType$"),
])
def test_errors_name_the_function_or_field(game, screen, capsys, call, error, message):
    with pytest.raises(error, match=message) as caught:
        call(screen)
    if "'NoneType' object" in message or "cannot be interpreted" in message:
        assert type(caught.value.__context__) is error  # the underlying error, chained


class TwoPartError(Exception):
    def __init__(self, what, why):
        super().__init__(f"{what} {why}")


class Refusing:
    """drawn_objects whose iteration raises `error`."""

    def __init__(self, error):
        self.error = error

    def __iter__(self):
        raise self.error


@pytest.mark.parametrize("error", [
    UnicodeDecodeError("utf-8", b"\xff", 0, 1, "invalid start byte"), TwoPartError("a", "b")])
def test_an_error_that_cannot_take_the_context_stands_as_it_was(game, screen, error):
    """Such a type cannot be made from one message: the error keeps its type and its words."""
    with pytest.raises(type(error)) as caught:
        quorvel.Room_Draw(room_with(Refusing(error), False), screen)
    assert caught.value is error


def _views_unset():
    room = bare_room()
    room.view_enabled = 1
    room.drawn_objects = []
    return room


CLOSED = """
import pygame, zel6, zelapi, quorvel
pygame.display.init()
screen = pygame.display.set_mode((64, 64), 0, 32)
zelapi.boot(screen)
sprite = quorvel.ZelSprite_from_surface(pygame.Surface((4, 4)), "s")
pygame.display.quit()
for call in (lambda: quorvel.draw_sprite_ext(sprite, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1.0),
             lambda: quorvel.fast_draw_rectangle_color(0, 0, 4, 4, 1, 1, 1, 1, 1.0, 0),
             lambda: quorvel.Room_Draw(zel6.Room(), screen)):
    try:
        call()
    except pygame.error as e:
        print(e)
"""


def test_a_closed_display_names_the_function_and_the_remedy():
    result = run_python(CLOSED)
    assert result.returncode == 0, result.stderr
    remedy = "display Surface quit: the display was closed; call set_SDL_screen() again with the display in use"
    assert result.stdout.splitlines() == [f"draw_sprite_ext(): {remedy}",
                                          f"fast_draw_rectangle_color(): {remedy}",
                                          "Room_Draw() argument 'surface': display Surface quit"]


IMPORT_FIRST = """
import sys, pygame
import quorvel
assert "zel6" not in sys.modules and "zelapi" not in sys.modules, "quorvel left a stand-in"
import zel6, zelapi
pygame.display.init()
screen = pygame.display.set_mode((64, 64), 0, 32)
zelapi.boot(screen)
room = zel6.init_room(quorvel.ZelRoom(), eight=quorvel.Floatlist8)
zel6.set_view(room, 0, (0, 0, 64, 64), (0, 0, 64, 64))
zel6.game.rooms.append(room)
zelapi.room = room
zelapi.seen = []
obj = zel6.ObjectDefinition("o", draw=["seen.append((quorvel.__name__, self.x))"])
room.drawn_objects.append(zelapi.ObjectInstance(3, 4, None, 0, obj))
quorvel.Room_Draw(room, screen)
print(zelapi.seen, zel6.view_xscale)
"""


def test_quorvel_imported_before_the_runtime_leaves_it_to_import_and_then_uses_it():
    result = run_python(IMPORT_FIRST)
    assert result.returncode == 0, result.stderr
    assert result.stdout.split("\n")[-2] == "[('quorvel', 3.0)] 1"


# -- errors of drawing, named by instance and field --------------------------------------------

@pytest.mark.parametrize("own", [True, False], ids=["quorvel-drawing", "host-drawing"])
@pytest.mark.parametrize("field, value", [("sprite_index", 0), ("image_blend", "red"),
                                          ("image_xscale", "2"), ("x", None)])
def test_a_drawing_field_of_the_wrong_kind_names_the_instance_and_the_field(
        game, screen, own, field, value):
    bind(own)
    room = make_room()
    zel6.set_view(room, 0, (0, 0, 640, 480), (0, 0, 640, 480))
    inst = instance(room, spr=sprite())
    setattr(inst, field, value)
    with pytest.raises(Exception) as caught:
        quorvel.Room_Draw(room, screen)
    underlying = caught.value.__context__
    assert type(caught.value) is type(underlying)  # the type and the words kept
    assert str(caught.value) == (f"Room_Draw(): instance {inst.id} ({inst!r}) of object 'obj', "
                                 f"{field} = {value!r}: {underlying}")


def test_a_field_that_cannot_be_read_names_the_instance(game, screen):
    room = make_room()
    zel6.set_view(room, 0, (0, 0, 640, 480), (0, 0, 640, 480))
    inst = instance(room, spr=sprite())
    del inst.image_angle
    with pytest.raises(AttributeError, match=rf"^Room_Draw\(\): instance {inst.id} \(.*\) of object "
                                             r"'obj': .* has no attribute 'image_angle'$"):
        quorvel.Room_Draw(room, screen)


@pytest.mark.parametrize("not_a_room", ["rm_first", 3, None])
def test_a_room_that_is_not_a_room_is_refused(game, screen, not_a_room):
    with pytest.raises(TypeError, match=r"^Room_Draw\(\) argument 'room' must be a room \(a ZelRoom "
                                        rf"or the runtime's room, with view_enabled\), not "
                                        rf"{type(not_a_room).__name__}$"):
        quorvel.Room_Draw(not_a_room, screen)


def test_registry_arguments_of_the_wrong_kinds_are_refused_and_the_registry_kept(game, host):
    right = [zelapi.instances, zelapi.ObjectInstance, zelapi.ObjectInstanceZero,
             zelapi.py_ParticleSystem]
    for swapped, message in [
            (right[1:2] + right[:1] + right[2:], r"argument 'instances' must be a mapping from "
                                                  r"instance id to instance, not type"),
            (right[:3] + [zelapi.instances],
             r"argument 'particlesystem_type' must be a type, not dict")]:
        with pytest.raises(TypeError, match=rf"^RegisterInstancesDict\(\) {message}$"):
            quorvel.RegisterInstancesDict(*swapped)
    inst = zelapi.ObjectInstance(1, 2)
    found = quorvel.InstanceList()
    found.append(inst.id)
    assert found[0] is inst  # the registry as it was


@pytest.mark.parametrize("views, where", [(False, "Room_Draw"), (True, "Room_DrawBackgrounds")])
def test_tiles_that_are_not_a_list_name_the_field(game, screen, views, where):
    bind(True)
    room = room_with([], views)
    room.tiles = None
    with pytest.raises(TypeError, match=rf"^{where}\(\): room\.tiles: 'NoneType' object is not "
                                        r"iterable$"):
        quorvel.Room_Draw(room, screen)


@pytest.mark.parametrize("content", [b"", b"hello, this is a text file\n", b"\x89PNG\r\n\x1a\n",
                                     pickle.dumps([1, 2, 3]), pickle.dumps({"x": 1})[:-3]])
def test_a_file_that_is_not_a_saved_game_is_refused(tmp_path, content):
    path = tmp_path / "notes.sav"
    path.write_bytes(content)
    with pytest.raises(ValueError, match=rf"^load_game\(\): '{path}' is not a saved game \("):
        zel6.load_game(str(path))
    with pytest.raises(ValueError, match=r"^load_game\(\): the file is not a saved game \("):
        zel6.load_game(io.BytesIO(content))
