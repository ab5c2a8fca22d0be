"""The demo game's level on the host runtime: resources, the room with its two views,
objects and instances, particle systems, the HUD's draw code, the frame, timing by phase,
and saving and loading the game."""
import io
import os
import random
import time

import pygame

import zel6
import zelapi

import art
import game as rules

W, H = 640, 480
HUD_H = 32
VIEW_W, VIEW_H = 320, 200  # the main view shows 320 x 200 room pixels ...
PORT = (0, HUD_H, 640, 400)  # ... in a port twice that size
MINIMAP = (0, HUD_H + 400, 640, 48)
SCALE = PORT[2] / VIEW_W
TILE = 32
SEED = 20261218

PHASES = ("steps", "backgrounds", "instances", "particles", "HUD")

HUD_CODE = """\
if room.view_current == 0:
    hud_draw()
else:
    hud_map()
"""


def rgb(r, g, b):
    """A colour value: red in the low byte."""
    return r | (g << 8) | (b << 16)


class PhaseTimer:
    """Wall time per phase of a frame. Room drawing is one call; the time spent in its
    backgrounds, particles and HUD is measured inside it and the rest counts as instances."""

    def __init__(self):
        self.totals = dict.fromkeys(PHASES, 0.0)
        self.inner = 0.0

    def wrap(self, phase, fn):
        def timed(*args):
            start = time.perf_counter()
            try:
                return fn(*args)
            finally:
                spent = time.perf_counter() - start
                self.totals[phase] += spent
                self.inner += spent
        return timed

    def draw(self, fn, *args):
        self.inner = 0.0
        start = time.perf_counter()
        fn(*args)
        self.totals["instances"] += time.perf_counter() - start - self.inner


# -- resources ------------------------------------------------------------------------------

SPRITES = {  # name -> frames, drawn by code and written to the game folder like a game's files
    "spr_ship": lambda: [art.ship()],
    "spr_saucer": lambda: [art.saucer(body=(200, 70, 90)), art.saucer(body=(230, 110, 70))],
    "spr_spinner": lambda: [art.spinner()],
    "spr_shot": lambda: [art.shot()],
}


def sky_layers(quorvel, screen):
    """The sky: night blue to dawn orange with a violet haze and a glow at the horizon, three
    gradient layers composited by quorvel into one strip that the host tiles sideways."""
    sky = pygame.Surface((64, rules.ROOM_H), 0, screen)
    quorvel.fast_draw_gradients_vcv(sky, 0, 0, 64, rules.ROOM_H,
                                    rgb(14, 18, 60), rgb(240, 130, 70), 1.0,
                                    sky.map_rgb((90, 40, 120)), 0.15,
                                    rgb(40, 10, 60), rgb(255, 200, 90), 0.35)
    return sky


def write_game_folder(folder, quorvel, screen):
    os.makedirs(folder, exist_ok=True)
    for name, frames in SPRITES.items():
        for n, image in enumerate(frames()):
            pygame.image.save(image, os.path.join(folder, f"{name}_{n}.png"))
    pygame.image.save(sky_layers(quorvel, screen), os.path.join(folder, "bg_sky_0.png"))
    pygame.image.save(art.mountains(320, 120, (50, 46, 96), seed=3), os.path.join(folder, "bg_far_0.png"))
    pygame.image.save(art.mountains(256, 90, (34, 40, 60), seed=7), os.path.join(folder, "bg_near_0.png"))
    pygame.image.save(art.tiles(TILE), os.path.join(folder, "bg_tiles_0.png"))


def load_sprites(quorvel):
    sprites = {}
    for name, frames in SPRITES.items():
        sprite = quorvel.ZelSprite()
        sprite.name = name
        zel6.SpriteData_load_images(sprite, name, len(frames()))
        sprite.xorigin, sprite.yorigin = sprite.w // 2, sprite.h // 2
        zel6.game.sprites.append(sprite)
        sprites[name] = sprite
    return sprites


def load_backgrounds(quorvel):
    backgrounds = {}
    for name, transparent in (("bg_sky", 0), ("bg_far", 1), ("bg_near", 1), ("bg_tiles", 0)):
        background = quorvel.BackgroundData()
        background.name = name
        background.transparent = transparent
        zel6.game.backgrounds.append(background)
        zel6.BackgroundData_load_images(background)
        backgrounds[name] = len(zel6.game.backgrounds) - 1
    return backgrounds


def ground_tiles(quorvel, index):
    """The ground along the bottom of the level, with a few raised blocks."""
    tiles = []
    for n in range(rules.ROOM_W // TILE):
        for row, kind in ((0, 2), (1, 0 if n % 3 else 1)):
            tile = quorvel.RoomTileData()
            tile.x, tile.y = n * TILE, rules.ROOM_H - TILE // 2 - (1 - row) * TILE
            tile.background_idx = index
            tile.tilex, tile.tiley = (3 if n % 11 == 5 and row == 0 else kind) * TILE, 0
            tile.w, tile.h = TILE, TILE
            tile.id = 10000 + 2 * n + row
            tiles.append(tile)
    return tiles


# -- the world ------------------------------------------------------------------------------

class Stage:
    """What the rules ask of the runtime: instances made and removed, explosions and smoke."""

    def __init__(self, world):
        self.world = world

    def spawn(self, kind, x, y):
        w = self.world
        obj, sprite, depth = w.kinds[kind]
        inst = zelapi.ObjectInstance(x, y, w.sprites[sprite], depth, w.objects[obj])
        zel6.Room_AddInstance(w.room, inst)
        zel6.Room_AddDrawnInstance(w.room, inst)
        return inst

    def remove(self, inst):
        room = self.world.room
        for name in ("instances", "all_objects", "stepped_objects", "drawn_objects"):
            getattr(room, name).remove(inst)
        inst.object_index.instances.remove(inst)
        del zelapi.instances[inst.id]

    def view_left(self):
        return self.world.room.view_xview[0]

    def view_right(self):
        return self.world.room.view_xview[0] + VIEW_W

    def explode(self, x, y, big=False):
        w = self.world
        sx, sy = x * SCALE, y * SCALE
        w.sparks.burst(sx, sy, 70 if big else 36, part_type=w.types["spark"])
        w.sparks.burst(sx, sy, 10 if big else 5, part_type=w.types["flash"])
        w.smoke.burst(sx, sy, 14 if big else 6, part_type=w.types["smoke"])

    def smoke(self, x, y):
        w = self.world
        w.smoke.burst(x * SCALE, y * SCALE, 1, part_type=w.types["exhaust"])


class World:
    def __init__(self, screen, folder, host_backgrounds=False):
        """`host_backgrounds`: the host's Python Room_DrawBackgrounds in place of quorvel's."""
        import quorvel

        random.seed(SEED)
        quorvel.random_seed(SEED)
        self.quorvel = quorvel
        self.screen = screen
        self.timer = PhaseTimer()
        zel6.Room_DrawBackgrounds = self.timer.wrap(
            "backgrounds", zel6.Room_DrawBackgrounds if host_backgrounds else quorvel.Room_DrawBackgrounds)
        zelapi.py_ParticleSystem.py_RealDraw = self.timer.wrap("particles", zelapi.py_ParticleSystem.py_RealDraw)
        zelapi.boot(screen)
        zelapi.draw_sprite_ext = quorvel.draw_sprite_ext  # sprites drawn by quorvel itself
        quorvel.RegisterInstancesDict(zelapi.instances, zelapi.ObjectInstance, zelapi.ObjectInstanceZero,
                                      zelapi.py_ParticleSystem)
        zel6.game.folder = folder
        write_game_folder(folder, quorvel, screen)
        self.sprites = load_sprites(quorvel)
        self.backgrounds = load_backgrounds(quorvel)
        self.objects = {name: zel6.ObjectDefinition(name, draw)
                        for name, draw in (("obj_ship", ()), ("obj_saucer", ()), ("obj_spinner", ()),
                                           ("obj_shot", ()), ("obj_hud", (HUD_CODE,)))}
        self.kinds = {"ship": ("obj_ship", "spr_ship", 0), "saucer": ("obj_saucer", "spr_saucer", 10),
                      "spinner": ("obj_spinner", "spr_spinner", 10), "shot": ("obj_shot", "spr_shot", 5)}
        self.room = self.build_room(quorvel)
        zelapi.room = self.room
        self.types = self.particle_types(quorvel)
        zel6.game.part_types.update(self.types)  # named, so that saved games refer to them
        self.smoke = zelapi.py_ParticleSystem(depth=20, scale=SCALE, port=PORT[:2])
        self.sparks = zelapi.py_ParticleSystem(depth=-10, scale=SCALE, port=PORT[:2])
        for system in (self.smoke, self.sparks):
            self.room.drawn_objects.append(system)
        zel6.Room_ResortDrawnObjects(self.room)
        self.stage = Stage(self)
        self.game = self.start_game()
        hud = zelapi.ObjectInstance(0, 0, None, -1000, self.objects["obj_hud"])
        zel6.Room_AddInstance(self.room, hud)
        zel6.Room_AddDrawnInstance(self.room, hud)
        self.font = pygame.font.Font(None, 24)
        self.small = pygame.font.Font(None, 18)
        self.big = pygame.font.Font(None, 72)
        zelapi.hud_draw = self.timer.wrap("HUD", self.hud_draw)
        zelapi.hud_map = self.timer.wrap("HUD", self.hud_map)
        self.reloaded_at = None
        self.replay_hint = None  # a line under GAME OVER saying how to play again, when played

    def start_game(self):
        """New rules with a new ship and score variables: score, lives, kills per kind."""
        variables = (self.quorvel.ZelVar(0), self.quorvel.ZelVar(3), self.quorvel.ZelVar(0))
        variables[2][1] = 0  # kills per enemy kind: an array of two cells
        return rules.Game(self.stage, variables)

    def new_game(self):
        """A new game in the same room: the last game's ship, shots and enemies leave it, and
        the waves start again from the first."""
        old = self.game
        for inst in [old.ship, *old.shots, *old.enemies]:
            self.stage.remove(inst)
        self.game = self.start_game()

    def build_room(self, quorvel):
        room = quorvel.ZelRoom()
        zel6.init_room(room, "rm_level", rules.ROOM_W, rules.ROOM_H, eight=quorvel.Floatlist8)
        room.bgcolor = rgb(14, 18, 60)
        b = self.backgrounds
        zel6.set_background(room, 0, b["bg_sky"], htiled=True)
        zel6.set_background(room, 1, b["bg_far"], 0, 40, htiled=True)
        zel6.set_background(room, 2, b["bg_near"], 0, 90, htiled=True)
        room.tiles = ground_tiles(quorvel, b["bg_tiles"])
        ship_index = zel6.game.objects.index(self.objects["obj_ship"])
        zel6.set_view(room, 0, (0, 0, VIEW_W, VIEW_H), PORT, follow=ship_index, border=(100, 0))
        zel6.set_view(room, 1, (0, 0, rules.ROOM_W, rules.ROOM_H), MINIMAP)
        zel6.game.rooms.append(room)
        return room

    def particle_types(self, quorvel):
        def make(shape, blend, life, speed, direction, alpha, colours, size=(1.0, 1.0, 0.0)):
            t = quorvel.part_type_create()
            quorvel.part_type_shape(t, shape)
            quorvel.part_type_blend(t, blend)
            quorvel.part_type_life(t, *life)
            quorvel.part_type_speed(t, *speed, 0, 0)
            quorvel.part_type_direction(t, *direction, 0, 0)
            quorvel.part_type_alpha3(t, *alpha)
            quorvel.part_type_color3(t, *colours)
            quorvel.part_type_size(t, *size, 0)
            return t

        display = self.screen
        return {
            "spark": make(art.spark(12).convert(display), 1, (18, 40), (1.5, 7.0), (0, 360), (1.0, 0.9, 0.0),
                          (rgb(255, 255, 230), rgb(255, 200, 70), rgb(230, 80, 20)), (0.8, 1.6, -0.02)),
            "flash": make(art.spark(40).convert(display), 1, (8, 14), (0.0, 1.0), (0, 360), (1.0, 0.7, 0.0),
                          (rgb(255, 255, 255), rgb(255, 230, 150), rgb(255, 120, 40)), (1.0, 2.2, 0.08)),
            "smoke": make(art.puff(24).convert_alpha(display), 0, (30, 60), (0.2, 1.4), (60, 300),
                          (0.7, 0.4, 0.0), (rgb(90, 90, 90), rgb(70, 70, 80), rgb(50, 50, 60)), (0.8, 2.0, 0.03)),
            "exhaust": make(art.puff(14).convert_alpha(display), 0, (14, 24), (1.0, 2.0), (80, 100),
                            (0.9, 0.45, 0.0), (rgb(255, 210, 130), rgb(170, 170, 180), rgb(110, 110, 120)),
                            (0.6, 1.4, 0.05)),
        }

    # -- one frame -------------------------------------------------------------------------

    def frame(self, keys):
        room, timer = self.room, self.timer
        start = time.perf_counter()
        self.game.step(keys)
        self.parallax()
        room.StepAlarms()  # the room's phases, forwarded by quorvel to the host
        room.MoveInstances()
        room.StepEvents()
        timer.totals["steps"] += time.perf_counter() - start
        timer.draw(self.quorvel.Room_Draw, room, self.screen)

    def parallax(self):
        """Far ridges move at a quarter of the view's speed, near ones at half of it."""
        x = self.room.view_xview[0]
        self.room.background_x[1] = x * 0.75
        self.room.background_x[2] = x * 0.5

    def label(self, text, x, y, font=None, colour=(255, 255, 255)):
        self.screen.blit((font or self.font).render(text, True, colour), (x, y))

    def hud_draw(self):
        """The HUD, drawn by the HUD instance's draw code in the main view: a translucent
        panel with the score, the kills of each kind, a shield bar and the lives, lock-on
        frames around the enemies near the ship (in room coordinates, through the view), the
        minimap's frame, and the end of the game."""
        q, screen, g = self.quorvel, self.screen, self.game
        q.fill_translucent(screen, 0, 0, W, HUD_H, screen.map_rgb((0, 0, 0)), 170)
        self.label(f"SCORE {int(g.score):06d}", 8, 9)
        self.label(f"SAUCERS {int(g.kills[rules.SAUCER])}", 150, 9, colour=(255, 170, 170))
        self.label(f"SPINNERS {int(g.kills[rules.SPINNER])}", 262, 9, colour=(200, 180, 255))
        self.label("SHIELD", 380, 11, self.small)
        left = rgb(60, 220, 90)
        right = rgb(230, 60, 40) if g.ship.invulnerable else rgb(60, 160, 255)
        shield = 0.0 if g.over else 1.0 - g.ship.invulnerable / rules.INVULNERABLE
        q.fast_draw_rectangle_color(431, 9, 431 + int(90 * shield) + 1, 23, left, right, right, left, 0.85, 0)
        q.fast_draw_rectangle_color(430, 8, 523, 24, rgb(255, 255, 255), rgb(255, 255, 255),
                                    rgb(120, 120, 140), rgb(120, 120, 140), 1.0, 1)
        self.label("LIVES", 536, 11, self.small)
        for n in range(3):
            colour = rgb(255, 210, 90) if n < int(g.lives) else rgb(70, 70, 80)
            q.fast_draw_rectangle_color(578 + 20 * n, 9, 592 + 20 * n, 23, colour, colour,
                                        rgb(120, 60, 20), rgb(120, 60, 20), 1.0, 0)
        props = zelapi.py_draw_props
        props.color, props.alpha = (255, 90, 70), 0.6
        for enemy in g.enemies:
            if abs(enemy.x - g.ship.x) < 140 and not g.over:
                zelapi.draw_rectangle(enemy.x - 15, enemy.y - 13, enemy.x + 15, enemy.y + 13, 1)
        x0 = int(self.room.view_xview[0] * MINIMAP[2] / rules.ROOM_W)
        q.fast_draw_rectangle_color(x0, MINIMAP[1], x0 + int(VIEW_W * MINIMAP[2] / rules.ROOM_W), H,
                                    rgb(255, 255, 255), rgb(255, 255, 255), rgb(255, 255, 255),
                                    rgb(255, 255, 255), 0.5, 1)
        if g.over:
            self.game_over()

    def game_over(self):
        q, screen = self.quorvel, self.screen
        q.fill_translucent(screen, 120, 150, 520, 300, screen.map_rgb((0, 0, 0)), 150)
        text = self.big.render("GAME OVER", True, (255, 220, 120))
        screen.blit(text, ((W - text.get_width()) // 2, 172))
        score = self.font.render(f"final score {int(self.game.score)}", True, (255, 255, 255))
        screen.blit(score, ((W - score.get_width()) // 2, 240))
        if self.replay_hint:
            hint = self.small.render(self.replay_hint, True, (255, 220, 120))
            screen.blit(hint, ((W - hint.get_width()) // 2, 272))

    def hud_map(self):
        """The minimap's markers, drawn in its view: the ship in green, enemies in red, each
        a few pixels wide on the map whatever its sprite's size there."""
        g, props = self.game, zelapi.py_draw_props
        props.alpha = 1.0
        props.color = (255, 80, 60)
        for enemy in g.enemies:
            zelapi.draw_rectangle(enemy.x - 16, enemy.y - 16, enemy.x + 16, enemy.y + 16)
        if not g.over:
            props.color = (80, 255, 120)
            zelapi.draw_rectangle(g.ship.x - 24, g.ship.y - 24, g.ship.x + 24, g.ship.y + 24)

    # -- saving and loading ----------------------------------------------------------------

    def save(self):
        """The game saved by the host: the rules' state and the particle systems with it,
        the stage (which is this world) as a reference."""
        out = io.BytesIO()
        zel6.save_game(out, state=(self.game, self.smoke, self.sparks), keep=(self.stage,))
        return out.getvalue()

    def load(self, data):
        self.game, self.smoke, self.sparks = zel6.load_game(io.BytesIO(data), keep=(self.stage,))
        self.room = zelapi.room

    def save_and_reload(self):
        """Saves the game and plays on from the loaded copy."""
        data = self.save()
        self.load(data)
        self.reloaded_at = self.game.frame
        self.saved_bytes = len(data)
        return self
