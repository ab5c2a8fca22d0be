"""docs/tutorial.md as a reader follows it: its blocks, pasted one by one into an interactive
interpreter of the interpreter running the tests (in the venv row, a fresh venv with PyPI's
pygame-ce and quorvel installed by pip), with pygame's deprecation warnings as errors, build
the room, draw its picture, save and load the game, and load it again in a new process."""
import os
import subprocess
import sys

import pygame
import pytest

from conftest import HARNESS_PATHS, ROOT, run_python

TOOL = os.path.join(ROOT, "tools", "tutorial.py")


def test_the_tutorial_runs_from_start_to_a_room_reloaded_in_a_new_process(tmp_path):
    """Without numpy, too: the host runtime needs pygame alone (numpy is made unimportable
    in the tutorial's first interpreter, where the HUD blends its frames)."""
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(HARNESS_PATHS))
    without_numpy = (f"import runpy, sys; sys.modules['numpy'] = None; sys.argv = [{TOOL!r}, {str(tmp_path)!r}]; "
                     f"runpy.run_path({TOOL!r}, run_name='__main__')")
    # pygame 2.6 itself imports pkg_resources for its window icon where setuptools is installed
    # (Debian 13's python3-pkg-resources), which warns: that is pygame's call, not the tutorial's.
    pygames_own = "ignore:pkg_resources is deprecated as an API:DeprecationWarning"
    result = subprocess.run([sys.executable, "-W", "error::DeprecationWarning", "-W", pygames_own, "-c", without_numpy],
                            capture_output=True, text=True, env=env, timeout=300)
    assert result.returncode == 0, result.stdout + result.stderr
    assert result.stdout.splitlines()[-2:] == ["score 200 after loading; sprite number 0",
                                               "loaded in a new process: score 200 coins left 10"]
    picture = pygame.image.load(str(tmp_path / "tutorial-room.png"))
    assert picture.get_size() == (640, 480)
    assert sorted(os.listdir(tmp_path)) == ["tutorial-room.png"]  # the saved game is cleaned up


@pytest.mark.parametrize("block, pastes", [
    ("def f():\n    return 1\n\nprint(f())\n", True),
    ("for n in range(2):\n    pass\nprint(n)\n", False),  # a REPL needs the blank line
    ("def f():\n    x = 1\n\n    return x\n", False),  # the blank line ended the definition
])
def test_a_block_that_does_not_paste_into_the_interpreter_stops_the_run(tmp_path, block, pastes):
    (tmp_path / "t.md").write_text(f"```python\n{block}```\n")
    code = (f"import sys; sys.path.insert(0, {os.path.dirname(TOOL)!r}); import tutorial; "
            f"tutorial.TUTORIAL = {str(tmp_path / 't.md')!r}; sys.exit(tutorial.main([{str(tmp_path)!r}]))")
    result = run_python(code)
    assert (result.returncode == 0) == pastes, result.stderr
    if not pastes:
        assert "does not paste into the interpreter" in result.stderr or "raised" in result.stderr
