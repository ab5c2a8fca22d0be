"""quorvel runs on the SDL that pygame loaded: one SDL in the process, whichever pygame (and
whichever copy of SDL it brought) is in use, and no SDL2_gfx."""
import os
import re
import shutil
import subprocess

import pygame
import pytest

import quorvel
import quorvel_testhooks
from conftest import ROOT

# libSDL2-2.0.so.0 from Debian, libSDL2-2-0-<hash>.so... from a wheel; not SDL2_image & co.
SDL2_LIBRARY = re.compile(r"libSDL2(?![_A-Za-z])")


def mapped_libraries():
    """The paths of the shared objects mapped into this process."""
    with open("/proc/self/maps") as maps:
        fields = (line.split(None, 5) for line in maps)
        return {f[5].strip() for f in fields if len(f) == 6 and f[5].startswith("/")}


def draw_through_quorvel(screen):
    """A blit, a rotation and a particle render, each through quorvel's SDL calls."""
    shape = pygame.Surface((8, 8), pygame.SRCALPHA, 32)
    shape.fill((200, 100, 50, 180))
    turned = quorvel.rotoscale(shape, 1.5, 1.5, 30)
    assert turned.get_size() != shape.get_size()
    kind = quorvel.part_type_create()
    quorvel.part_type_shape(kind, turned)
    quorvel.part_type_life(kind, 5, 5)
    particle = quorvel.CParticle_new(kind, 20, 20)
    assert quorvel.CParticle_dec_ttl_and_render(particle, 0, 0) == 4
    assert screen.get_at((22, 22)) != (0, 0, 0, 255)  # the particle reached the screen


def test_one_sdl_is_mapped_while_quorvel_draws(screen):
    draw_through_quorvel(screen)
    libraries = mapped_libraries()
    sdl = sorted(path for path in libraries if SDL2_LIBRARY.search(os.path.basename(path)))
    assert len(sdl) == 1, f"SDL2 mapped more than once: {sdl}"
    assert not [path for path in libraries if "SDL2_gfx" in path]


@pytest.mark.skipif(shutil.which("readelf") is None, reason="readelf (binutils) is not installed")
@pytest.mark.parametrize("module", [quorvel, quorvel_testhooks], ids=lambda m: m.__name__)
def test_modules_link_no_sdl(module):
    """They take SDL from pygame at import; a library of their own would be a second copy
    beside a wheel's."""
    dynamic = subprocess.run(["readelf", "-d", module.__file__], capture_output=True, text=True,
                             check=True).stdout
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[(.*)\]", dynamic)
    assert needed, dynamic
    assert not [name for name in needed if "SDL" in name]


FIND_PYTHON = os.path.join(ROOT, "tools", "find-python.sh")


def fake_python(folder, name, reports):
    """An executable `name` in `folder` that prints `reports` as its version, as the script asks."""
    path = folder / name
    path.write_text(f"#!/bin/sh\necho {reports}\n")
    path.chmod(0o755)
    return str(path)


@pytest.mark.parametrize("wanted, present, expected", [
    ("3.99", {"python3.99": "3.99"}, "python3.99"),
    # a name that runs another version (a pyenv shim of a version not selected) is passed over
    ("3.99", {"python3.99": "3.11"}, None),
    ("3.99", {}, None),
])
def test_find_python_takes_only_an_interpreter_of_the_version(tmp_path, wanted, present, expected):
    for name, reports in present.items():
        fake_python(tmp_path, name, reports)
    env = {"PATH": f"{tmp_path}:/usr/bin:/bin"}
    result = subprocess.run([FIND_PYTHON, wanted], capture_output=True, text=True, env=env, timeout=60)
    if expected is None:
        assert (result.returncode, result.stdout) == (1, "")
    else:
        assert (result.returncode, result.stdout) == (0, f"{tmp_path / expected}\n")
