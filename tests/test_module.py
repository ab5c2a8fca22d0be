"""Module entry, module-wide state and the host binding."""
import pickle
import textwrap
import weakref

import pygame
import pytest

import quorvel
import quorvel_testhooks
import zel6
import zelapi
from conftest import run_python, SCREEN, SURFACE_NAME


FRESH_IMPORT = textwrap.dedent("""
    import pygame, zel6, zelapi
    import quorvel, quorvel_testhooks
    print(hex(quorvel_testhooks.state()['COLOR_WHITE']))
    pygame.display.init()
    quorvel.set_SDL_screen(pygame.display.set_mode((640, 480), 0, 32))
    print(hex(quorvel_testhooks.state()['COLOR_WHITE']))
    print(quorvel_testhooks.bindings()['zel6.Room_Compile'])
""")


def test_color_white_follows_the_display():
    result = run_python(FRESH_IMPORT)
    assert result.returncode == 0, result.stderr
    assert result.stdout.split() == ["0xffffff00", "0xffffff", "None"]


def test_host_modules_missing_at_import_are_not_registered_for_the_runtime():
    """Stand-ins for missing host modules stay quorvel's own: an empty zelapi left in
    sys.modules would be what `import zelapi` finds afterwards."""
    result = run_python("import sys, quorvel; print('zel6' in sys.modules, 'zelapi' in sys.modules)")
    assert result.returncode == 0, result.stderr
    assert result.stdout.split() == ["False", "False"]


def test_docstrings_of_the_frame_functions():
    """Each opens with its documented line; docs/functions.toml adds the rest."""
    assert quorvel.breakable.__doc__.splitlines()[0] == "A hook for GDB."
    assert quorvel.set_SDL_screen.__doc__.splitlines()[0] == "Store the SDL screen in a C variable."
    assert quorvel.init_subsystems.__doc__.splitlines()[0] == "Initialize the subsystem variables."
    assert quorvel.RegisterInstancesDict.__doc__.splitlines()[0] == "Store data for InstanceList."
    assert quorvel.draw_sprite_ext.__doc__.splitlines()[0] == "Draw a sprite."


def test_set_sdl_screen_replaces_and_releases_the_display(screen):
    first = pygame.Surface((8, 4), 0, 32)
    watch = weakref.ref(first)
    quorvel.set_SDL_screen(first)
    assert quorvel_testhooks.state()["screen"] is first
    second = pygame.Surface((16, 16), 0, 32)
    quorvel.set_SDL_screen(second)
    del first
    assert watch() is None
    assert quorvel_testhooks.state()["screen"] is second


def test_color_white_of_another_layout(screen):
    quorvel.set_SDL_screen(pygame.Surface((4, 4), 0, 16))
    assert quorvel_testhooks.state()["COLOR_WHITE"] == 0xFFFF  # RGB565 masks
    quorvel.set_SDL_screen(SCREEN)
    assert quorvel_testhooks.state()["COLOR_WHITE"] == 0xFFFFFF


@pytest.mark.parametrize("bad", [None, 3, "screen", object()])
def test_set_sdl_screen_rejects_non_surfaces(screen, bad):
    with pytest.raises(TypeError, match=f"must be {SURFACE_NAME}, not"):
        quorvel.set_SDL_screen(bad)
    assert quorvel_testhooks.state()["screen"] is SCREEN


def test_set_sdl_screen_argument_count():
    with pytest.raises(TypeError):
        quorvel.set_SDL_screen()
    with pytest.raises(TypeError):
        quorvel.set_SDL_screen(SCREEN, SCREEN)


@pytest.mark.parametrize("args", [(), (1, 2), ("x", None, 3.5)])
def test_breakable_prints_and_returns_none(capsys, args):
    assert quorvel.breakable(*args) is None
    assert capsys.readouterr().out == "breakable\n"


def test_init_subsystems_returns_none():
    assert quorvel.init_subsystems() is None
    assert quorvel.init_subsystems(1, 2, 3) is None


def test_init_subsystems_without_a_video_driver():
    result = run_python("import quorvel; print(quorvel.init_subsystems())", SDL_VIDEODRIVER="no-such-driver")
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == "None"


def test_register_instances_dict_binds_every_host_name(host):
    """Each binding is the object its dotted name reaches from the host modules."""
    bindings = quorvel_testhooks.bindings()
    assert {"zel6.Room_DrawBackgrounds", "zelapi.pygame.draw.rect", "zelapi.py_self_stack"} <= set(bindings)
    for name, value in bindings.items():
        module, *path = name.split(".")
        reached = {"zel6": zel6, "zelapi": zelapi}[module]
        for part in path:
            reached = getattr(reached, part)
        assert value is reached, name


def test_register_instances_dict_rebinds_and_empties_missing_names(host, monkeypatch):
    def replacement(room):
        return room

    monkeypatch.setattr(zel6, "Room_StepAlarms", replacement)
    monkeypatch.delattr(zel6, "Room_Leave")
    quorvel.RegisterInstancesDict({}, object, object, object)
    bindings = quorvel_testhooks.bindings()
    assert bindings["zel6.Room_StepAlarms"] is replacement
    assert bindings["zel6.Room_Leave"] is None


def test_register_instances_dict_parse_failure_keeps_bindings(host, monkeypatch):
    before = quorvel_testhooks.bindings()
    monkeypatch.setattr(zel6, "Room_StepAlarms", lambda room: None)
    with pytest.raises(TypeError):
        quorvel.RegisterInstancesDict({}, object, object)
    assert quorvel_testhooks.bindings() == before


def test_a_call_needing_an_empty_binding_names_it(host, monkeypatch):
    sprite = quorvel.ZelSprite()
    sprite.name = "spr_unbound"
    state = pickle.dumps(sprite)
    monkeypatch.delattr(zel6, "SpriteData_load_images")
    quorvel.RegisterInstancesDict({}, object, object, object)
    with pytest.raises(RuntimeError, match=r"zel6\.SpriteData_load_images is not bound"):
        pickle.loads(state)


def test_types_are_registered_in_their_fixed_order():
    types = [name for name, value in vars(quorvel).items() if isinstance(value, type)]
    assert types == ["ZelVar", "ZelSprite", "BackgroundData", "RoomTileData", "InstanceList", "ZelRoom",
                     "Floatlist8", "Beancounter", "ZelInstance"]
