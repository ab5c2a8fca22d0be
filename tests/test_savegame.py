"""Saved games (zel6.save_game, zel6.load_game): a game saved in one process loads in a
fresh one and draws the same next frame; what cannot be saved is named."""
import pickle

import pygame
import pytest

import quorvel
import zel6
import zelapi
from conftest import run_python
from roomkit import make_room

# The game's start-up, as both processes run it: resources from files and made at run time,
# object definitions (one with draw code), a named particle type, a room with a view.
START = """
import sys, zlib, pygame, zel6, zelapi
pygame.display.init()
screen = pygame.display.set_mode((160, 120), 0, 32)
import quorvel
zelapi.boot(screen)
zel6.game.folder = FOLDER
ball = quorvel.ZelSprite()
ball.name = "ball"
zel6.SpriteData_load_images(ball, "ball", 1)
canvas = quorvel.ZelSprite_from_surface(pygame.Surface((12, 8)), "canvas")
zel6.game.sprites += [ball, canvas]
mover = zel6.ObjectDefinition("obj_mover")
marker = zel6.ObjectDefinition("obj_marker", draw=["draw_rectangle(self.x, self.y, self.x + 9, self.y + 5)"])
spark = quorvel.part_type_create()
shape = pygame.Surface((3, 3), 0, screen)
shape.fill((200, 120, 40))
quorvel.part_type_shape(spark, shape)
quorvel.part_type_speed(spark, 0.5, 2.0, 0, 0)
quorvel.part_type_direction(spark, 0, 360, 0, 0)
quorvel.part_type_life(spark, 40, 60)
zel6.game.part_types["spark"] = spark
room = zel6.init_room(quorvel.ZelRoom(), "rm", 320, 240, eight=quorvel.Floatlist8)
zel6.set_view(room, 0, (0, 0, 160, 120), (0, 0, 160, 120))
zel6.game.rooms.append(room)
zelapi.room = room

def next_frame():
    quorvel.Room_Draw(zel6.game.rooms[0], screen)
    return zlib.crc32(getattr(pygame.image, "tobytes", pygame.image.tostring)(screen, "RGBX"))
"""

# Played for a few frames, then saved; the next frame is printed.
PLAY = START + """
canvas.subimages[0].fill((30, 200, 90), (2, 2, 6, 4))  # drawn on at run time
for x, y, sprite, obj in ((10, 20, ball, mover), (60, 30, canvas, mover), (90, 70, None, marker)):
    inst = zelapi.ObjectInstance(x, y, sprite, 0, obj)
    inst.hspeed = 1.5
    room.AddInstance(inst)
    room.drawn_objects.append(inst)
for n in range(2):
    system = zelapi.py_ParticleSystem()
    system.burst(40 + 50 * n, 60, 25, part_type=spark if n else None)
    room.drawn_objects.append(system)
score = quorvel.ZelVar(0)
score[1] = 7
for _ in range(3):
    room.MoveInstances()
    next_frame()
zel6.save_game(FOLDER + "/game.save", state={"score": score})
room.MoveInstances()
print(next_frame())
"""

LOAD = START + """
state = zel6.load_game(FOLDER + "/game.save")
room = zel6.game.rooms[0]
print([int(i.sprite_index) for i in zelapi.instances.values() if i.sprite_index is not None],
      [len(o.instances) for o in zel6.game.objects], state["score"][1],
      [len(s.particles) == int(s.counter) > 0 for s in room.drawn_objects if hasattr(s, "particles")],
      canvas.subimages[0].get_at((3, 3))[:3])
room.MoveInstances()
print(next_frame())
"""


# A sprite and a background the game makes while it plays, appended to its lists; an
# instance draws the sprite and the room's slot 0 shows the background.
ADD_AT_RUN_TIME = START + """
star = pygame.Surface((10, 10), 0, 32)
star.fill((255, 0, 255))
star.set_colorkey((255, 0, 255))
pygame.draw.circle(star, (250, 230, 60), (5, 5), 4)
added = quorvel.ZelSprite_from_surface(star, "spr_added")
added.xorigin, added.yorigin = 5, 5
zel6.game.sprites.append(added)
ground = quorvel.BackgroundData()
ground.name = "bg_added"
ground.surf = pygame.Surface((16, 16), 0, screen)
ground.surf.fill((20, 60, 140), (0, 8, 16, 8))
ground.w, ground.h = 16, 16
zel6.game.backgrounds.append(ground)
zel6.set_background(room, 0, len(zel6.game.backgrounds) - 1, htiled=True, vtiled=True)
inst = zelapi.ObjectInstance(40, 50, added, 0, mover)
inst.hspeed = 2
room.AddInstance(inst)
room.drawn_objects.append(inst)
room.MoveInstances()
next_frame()
zel6.save_game(FOLDER + "/game.save")
room.MoveInstances()
print(next_frame())
"""

LOAD_RUN_TIME = START + """
zel6.load_game(FOLDER + "/game.save")
inst, = zelapi.instances.values()
print(len(zel6.game.sprites), int(inst.sprite_index), zel6.game.sprites[2].name,
      zel6.game.backgrounds[0].name, inst.sprite_index is zel6.game.sprites[2])
zel6.game.rooms[0].MoveInstances()
print(next_frame())
"""


@pytest.mark.parametrize("play, load, facts", [
    (PLAY, LOAD, "[0, 1] [2, 1] 7 [True, True] (30, 200, 90)"),
    # A fresh process makes only the start-up's resources; the saved game puts the ones
    # added while playing back at their numbers.
    (ADD_AT_RUN_TIME, LOAD_RUN_TIME, "3 2 spr_added bg_added True"),
], ids=["start-up-resources", "resources-added-at-run-time"])
def test_a_saved_game_loads_in_a_fresh_process_and_draws_the_same_next_frame(tmp_path, play, load, facts):
    pygame.image.save(zel6.generated_image("ball"), str(tmp_path / "ball_0.png"))
    folder = f"FOLDER = {str(tmp_path)!r}\n"
    saved = run_python(folder + play)
    assert saved.returncode == 0, saved.stderr
    loaded = run_python(folder + load)
    assert loaded.returncode == 0, loaded.stderr
    assert loaded.stdout.splitlines() == [facts, saved.stdout.split()[-1]]  # the same next frame


@pytest.mark.parametrize("folder", [False, True], ids=["no-folder", "folder-without-the-file"])
def test_the_loader_names_a_resource_it_has_no_picture_for(tmp_path, monkeypatch, folder):
    """Without placeholders asked for, a sprite pickled without its pixels (one made at run
    time, pickled on its own) is refused by name instead of coming back as a made-up picture."""
    monkeypatch.setattr(zel6.game, "placeholders", False)
    monkeypatch.setattr(zel6.game, "folder", str(tmp_path) if folder else None)
    sprite = quorvel.ZelSprite_from_surface(pygame.Surface((4, 4)), "spr_made")
    data = pickle.dumps(sprite)
    with pytest.raises(FileNotFoundError, match="frame 0 of 'spr_made'"):
        pickle.loads(data)
    monkeypatch.setattr(zel6.game, "folder", None)
    monkeypatch.setattr(zel6.game, "placeholders", True)  # asked for: the generated disc
    assert pickle.loads(data).subimages[0].get_size() == (32, 32)


@pytest.fixture
def saving(game):
    """A room of one instance, and the host's instances and particle types put back after."""
    instances, types = dict(zelapi.instances), dict(zel6.game.part_types)
    zelapi.instances.clear()
    room = make_room("zelroom")
    inst = zelapi.ObjectInstance(5, 5, None, 0, zel6.ObjectDefinition("obj"))
    room.AddInstance(inst)
    yield inst
    zelapi.instances.clear()
    zelapi.instances.update(instances)
    zel6.game.part_types.clear()
    zel6.game.part_types.update(types)


@pytest.mark.parametrize("value, named", [
    (lambda: 0, r"zelapi\.instances\[\d+\]\.handler"),
    ([1, compile("0", "<s>", "eval")], r"zelapi\.instances\[\d+\]\.handler\[1\]"),
    ("part_type", r"zelapi\.instances\[\d+\]\.handler: .*quorvel\.part_type is not named in zel6\.game\.part_types"),
])
def test_what_cannot_be_saved_is_named(saving, tmp_path, value, named):
    saving.handler = quorvel.part_type_create() if value == "part_type" else value
    with pytest.raises(pickle.PicklingError, match=named):
        zel6.save_game(tmp_path / "game.save")
    assert not (tmp_path / "game.save").exists()


def test_loading_before_the_games_resources_are_made_says_so(saving, tmp_path):
    t = zel6.game.part_types["spark"] = quorvel.part_type_create()
    saving.shape = t
    zel6.save_game(tmp_path / "game.save")
    del zel6.game.part_types["spark"]
    with pytest.raises(pickle.UnpicklingError, match="particle type 'spark'"):
        zel6.load_game(tmp_path / "game.save")
    zel6.game.objects.clear()
    zel6.game.part_types["spark"] = t
    with pytest.raises(pickle.UnpicklingError, match=r"object 0 of zel6\.game\.objects, which has 0"):
        zel6.load_game(tmp_path / "game.save")
