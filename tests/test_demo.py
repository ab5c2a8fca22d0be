"""The demo game: it plays the same game every run, draws the same frames at every SIMD level
and through a save and reload, and writes its pictures. Its art and HUD text are rasterised by
pygame, whose drawing differs between versions, so frames are compared between runs beside the
same pygame; the stored reference holds the game's state alone."""
import json
import os

import pygame
import pytest

from conftest import AVAILABLE_SIMD_LEVELS, ROOT, run_python

CHECKSUM = os.path.join(ROOT, "tests", "data", "demo_300_frames.json")


def run_demo(*args, **env):
    code = (f"import sys; sys.argv = ['run.py', *{list(args)!r}]; "
            f"sys.path.insert(0, {os.path.join(ROOT, 'demo')!r}); import run; sys.exit(run.main())")
    result = run_python(code, **env)
    assert result.returncode == 0, result.stderr
    return result.stdout


@pytest.fixture(scope="module")
def first_300_frames(tmp_path_factory):
    """The state and last frame's checksum of 300 frames at each SIMD level this CPU has."""
    out = tmp_path_factory.mktemp("demo") / "demo.png"
    return {level: json.loads(run_demo("--frames", "300", "--checksum", "--out", str(out),
                                       QUORVEL_SIMD=level).splitlines()[-1])
            for level in AVAILABLE_SIMD_LEVELS}


def test_first_300_frames_play_the_stored_game(first_300_frames):
    with open(CHECKSUM) as f:
        expected = json.load(f)["state"]
    for level, game in first_300_frames.items():
        assert game["state"] == expected, level


def test_every_simd_level_draws_the_same_frame(first_300_frames):
    if len(first_300_frames) < 2:
        pytest.skip("this CPU has the scalar kernels only")
    drawn = {level: game["pixels_crc32"] for level, game in first_300_frames.items()}
    assert len(set(drawn.values())) == 1, drawn


def test_a_reloaded_game_plays_on_identically(tmp_path):
    reloaded = run_demo("--frames", "240", "--save-at", "120", "--checksum", "--out", str(tmp_path / "a.png"))
    straight = run_demo("--frames", "240", "--save-at", "-1", "--checksum", "--out", str(tmp_path / "b.png"))
    game = json.loads(reloaded.splitlines()[-1])
    assert game == json.loads(straight.splitlines()[-1])
    assert game["state"]["enemies"] and game["state"]["kills"] != [0, 0]  # a game in progress


def test_the_demo_writes_its_frame_and_contact_sheet(tmp_path):
    out = tmp_path / "demo.png"
    stdout = run_demo("--frames", "48", "--out", str(out))
    assert "frames per second" in stdout
    for phase in ("steps", "backgrounds", "instances", "particles", "HUD"):
        assert f"  {phase} " in stdout
    assert "saved and reloaded at frame 24" in stdout
    for line in ("view 0 backgrounds", "view 1 instances", "view 0 particles", "costliest sprites: spr_"):
        assert line in stdout  # the split by view from quorvel.frame_stats()
    frame = pygame.image.load(str(out))
    assert frame.get_size() == (640, 480)
    sheet = pygame.image.load(str(tmp_path / "demo-sheet.png"))
    assert sheet.get_width() > 640 and sheet.get_height() > 240
    # the sky of the main view warms toward the horizon; the HUD panel is dark
    column = [frame.get_at((600, y)) for y in range(36, 140, 20)]
    assert all(a.r <= b.r for a, b in zip(column, column[1:]))
    assert max(frame.get_at((x, 2))[:3] for x in range(200, 240)) < (60, 60, 60)


def test_the_overlay_shows_the_last_frame_only_when_toggled_on():
    code = f"""
import sys
sys.path.insert(0, {os.path.join(ROOT, 'demo')!r})
import numpy, pygame, run
def drawn():  # the box around the pixels that are not black: x0, y0, x1, y1
    xs, ys = numpy.nonzero(pygame.surfarray.array2d(screen))
    return [int(xs.min()), int(ys.min()), int(xs.max()), int(ys.max())] if len(xs) else None
pygame.display.init(); pygame.font.init()
screen = pygame.display.set_mode((640, 480), 0, 32)
class Stats:
    last = {{"frame": 0.0021, "views": [{{"view": 0, "backgrounds": 0.001, "instances": 0.0005,
             "particles": 0.0}}], "sprites": [], "draw_code": [], "slowest": None}}
overlay = run.Overlay(Stats())
overlay.draw(screen)
print(drawn())
overlay.shown = True
overlay.draw(screen)
print(drawn())
print(overlay.lines())
"""
    result = run_python(code)
    assert result.returncode == 0, result.stderr
    hidden, shown, lines = result.stdout.splitlines()[-3:]
    assert hidden == "None"
    x0, y0, x1, y1 = json.loads(shown)
    hud_bottom = 32  # the HUD's panel, with the score, stays readable above it
    assert 0 < x0 < 20 and hud_bottom < y0 < hud_bottom + 20 and x1 < 400 and y1 < hud_bottom + 80
    assert "Room_Draw 2.10 ms" in lines and "view 0: backgrounds 1.00  instances 0.50  particles 0.00" in lines


def test_enter_starts_a_new_game_once_the_game_is_over(tmp_path):
    """Played with no input the ship is lost within a minute of frames; Enter then starts a
    new game in the same room, and Enter during a game does nothing."""
    code = f"""
import json, sys
sys.path.insert(0, {os.path.join(ROOT, 'demo')!r})
import pygame, run, level, zelapi
args = run.parse_args(["--play", "--frames", "1", "--no-stats"])
screen = run.open_display(args)
pygame.font.init()
world = level.World(screen, {str(tmp_path)!r})
world.replay_hint = run.REPLAY_HINT
enter = pygame.event.Event(pygame.KEYDOWN, key=pygame.K_RETURN, mod=0, unicode="\\r", scancode=40)
pygame.event.post(enter)
run.read_events(None, world)
during = world.game.frame
for n in range(3000):
    world.frame(set())
    if world.game.over:
        break
over = world.game.state()
old = {{id(i) for i in zelapi.instances.values()}}
pygame.event.post(enter)
run.read_events(None, world)
world.frame(set())
new = world.game
print(json.dumps([during, over, new.state(), id(new.ship) in old,
                  [id(i) in old for i in (*new.enemies, new.ship)],
                  sum(i.object_index is world.objects["obj_ship"] for i in zelapi.instances.values())]))
"""
    result = run_python(code)
    assert result.returncode == 0, result.stderr
    during, over, new, ship_was_there, kept, ships = json.loads(result.stdout.splitlines()[-1])
    assert during == 0  # Enter while playing did not restart anything
    assert over["over"] and over["lives"] == 0 and over["frame"] > 100
    assert new["frame"] == 1 and new["lives"] == 3 and new["score"] == 0 and not new["over"]
    assert new["kills"] == [0, 0] and new["enemies"] == [] and new["ship"] == [60.0 + 1.6, 100.0]
    assert not ship_was_there and ships == 1  # the old ship left the room with its game
