"""docs/tutorial.md: its blocks, run in order in a fresh interpreter, build the room, draw its
picture, and save and load the game (the last block checks the loaded game's next frame)."""
import os

import pygame

from conftest import ROOT, run_python


def test_the_tutorial_runs_from_start_to_a_reloaded_room(tmp_path):
    tool = os.path.join(ROOT, "tools", "tutorial.py")
    result = run_python(f"import runpy, sys; sys.argv = [{tool!r}, {str(tmp_path)!r}]; "
                        f"runpy.run_path({tool!r}, run_name='__main__')")
    assert result.returncode == 0, result.stderr
    assert result.stdout.splitlines()[-1] == "score 200 after loading; sprite number 0"
    picture = pygame.image.load(str(tmp_path / "tutorial-room.png"))
    assert picture.get_size() == (640, 480)
    assert sorted(os.listdir(tmp_path)) == ["tutorial-room.png"]  # the saved game is cleaned up
