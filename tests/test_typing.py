"""The typing stub as an IDE's type checker reads it: PyPI's mypy, beside the pygame in use
and its own stubs, accepts a game script written as the README shows and rejects a wrong
argument. `make test` passes the mypy to run in QUORVEL_MYPY."""
import os
import subprocess
import sys

import pytest

from conftest import ROOT

MYPY = os.environ.get("QUORVEL_MYPY", "")

GAME = """\
import pygame
import zel6, zelapi
import quorvel

screen = pygame.display.set_mode((640, 480))
quorvel.set_SDL_screen(screen)
quorvel.RegisterInstancesDict(zelapi.instances, zelapi.ObjectInstance,
                              zelapi.ObjectInstanceZero, zelapi.py_ParticleSystem)
hero = quorvel.ZelSprite_from_surface(pygame.Surface((16, 16)), "hero")
mirrored: pygame.Surface = pygame.Surface((8, 8))
turned = quorvel.rotoscale(quorvel.flip_h(mirrored), 2.0, 2.0, 45.0)
screen.blit(turned, (0, 0))
quorvel.fill_translucent(screen, 0, 0, 64, 32, 0x204080, 128)
score = quorvel.ZelVar(0)
score[3] = 5
"""


@pytest.fixture
def mypy(tmp_path):
    """Runs mypy on a script against the repo's stub and the interpreter's pygame."""
    if not (MYPY and os.access(MYPY, os.X_OK)):
        if os.environ.get("CI") == "true":
            pytest.fail(f"QUORVEL_MYPY must name PyPI's mypy in CI, not {MYPY!r}")
        pytest.skip("mypy not found: `make test` installs it into .venv-lint and passes it in QUORVEL_MYPY")
    config = tmp_path / "mypy.ini"
    # The host modules are untyped Python: read for their names, their own errors not shown.
    config.write_text(f"[mypy]\nmypy_path = {os.path.join(ROOT, 'host')}:{ROOT}\n"
                      "[mypy-zel6,zelapi]\nfollow_imports = silent\n")

    def check(source):
        script = tmp_path / "game.py"
        script.write_text(source)
        return subprocess.run([MYPY, "--python-executable", sys.executable, "--config-file", str(config),
                               "--no-incremental", str(script)],
                              capture_output=True, text=True, cwd=tmp_path, timeout=300)
    return check


def test_a_game_script_type_checks(mypy):
    result = mypy(GAME)
    assert result.returncode == 0, result.stdout + result.stderr


def test_a_wrong_argument_is_reported(mypy):
    result = mypy(GAME + 'quorvel.set_SDL_screen("display")\n')
    assert result.returncode == 1
    assert 'game.py:16: error: Argument 1 to "set_SDL_screen" has incompatible type "str"' in result.stdout


def test_the_tutorial_type_checks_with_its_own_configuration(mypy, tmp_path):
    """The start-up of docs/tutorial.md (blocks 1 to 8) against the mypy.ini it gives (not
    the fixture's), run from the checkout's root as it says; an assignment to a name zelapi
    lacks is refused."""
    import re

    with open(os.path.join(ROOT, "docs", "tutorial.md")) as f:
        text = f.read()
    config = tmp_path / "mypy.ini"
    config.write_text(re.search(r"```ini\n(.*?)```", text, re.S).group(1))
    start_up = "\n\n".join(re.findall(r"```python\n(.*?)```", text, re.S)[:8])
    game = tmp_path / "first_room.py"

    def check(source):
        game.write_text(source)
        return subprocess.run([MYPY, "--python-executable", sys.executable, "--config-file", str(config),
                               "--no-incremental", str(game)], capture_output=True, text=True, cwd=ROOT,
                              timeout=300)
    result = check(start_up)
    assert result.returncode == 0, result.stdout + result.stderr
    result = check(start_up + "zelapi.score = score\n")
    assert 'error: Module has no attribute "score"' in result.stdout
