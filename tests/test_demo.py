"""The demo scene runs end to end and writes a picture of its last frame."""
import os
import sys

import pygame

from conftest import ROOT, run_python


def test_demo_writes_its_last_frame(tmp_path):
    out = tmp_path / "demo.png"
    code = (f"import sys; sys.argv = ['run.py', '--frames', '12', '--out', {str(out)!r}]; "
            f"sys.path.insert(0, {os.path.join(ROOT, 'demo')!r}); import run; sys.exit(run.main())")
    result = run_python(code)
    assert result.returncode == 0, result.stderr
    assert "frames per second" in result.stdout
    assert "records pickled and restored 4 (4 back in zelapi under their names)" in result.stdout
    assert (tmp_path / "demo_game" / "bg_ground_0.png").exists()

    frame = pygame.image.load(str(out))
    assert frame.get_size() == (640, 480)
    column = [frame.get_at((2, y)) for y in range(60, 330, 30)]
    assert all(a.r < b.r for a, b in zip(column, column[1:]))  # the sky warms toward the horizon
    assert column[-1].r > 3 * column[-1].b
    ground = {tuple(frame.get_at((x, 470)))[:3] for x in range(0, 640, 7)}
    assert ground <= {(96, 64, 40), (150, 104, 60)}  # brick texture from the tile strip
