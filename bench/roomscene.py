"""A busy room for the room drawing comparisons: two visible views (one unscaled port beside
a view shown at twice its size that follows the player), tiled and scaled backgrounds,
tiles, 1,000 sprite instances drawn by default with mixed scale, angle, tint and alpha, 100
instances whose draw code calls draw_rectangle, and a particle system. Built the same way
every time, so two builds draw the same pixels."""
import random

import zel6
import zelapi

SPRITES = 1000
BOXES = 100

BOX_CODE = """\
py_draw_props.color = self.box_colour
py_draw_props.alpha = self.box_alpha
draw_rectangle(self.x, self.y, self.x + self.box_w, self.y + self.box_h, self.box_outline)
py_draw_props.alpha = 1.0
"""


def reset_game():
    """Empties the game's lists and the host's drawing state; images are generated again
    (a game folder set by an earlier scene is dropped)."""
    for name in ("sprites", "backgrounds", "rooms", "objects"):
        getattr(zel6.game, name).clear()
    zel6.game.folder = None
    zel6.view_xscale = zel6.view_yscale = 1.0
    zelapi.py_self_stack.clear()
    zelapi.self = None
    zelapi.py_draw_props.color = (255, 255, 255)
    zelapi.py_draw_props.alpha = 1.0


def drawing_mixes(count):
    """(xscale, yscale, angle, blend, alpha) of `count` sprites: mostly drawn as they are,
    some scaled, mirrored, turned, tinted or faded."""
    scales = (1.0, 1.0, 0.5, 1.5, -1.0, 2.0)
    angles = (0, 0, 0, 30, 90, 45)
    blends = (0xFFFFFF, 0xFFFFFF, 0x4080FF, 0xFF8040)
    alphas = (1.0, 1.0, 0.5, 0.75)
    return [(scales[n % 6], abs(scales[(n // 6) % 6]), angles[(n // 2) % 6], blends[(n // 3) % 4],
             alphas[(n // 5) % 4]) for n in range(count)]


def build(quorvel, room=None, sprites=SPRITES, boxes=BOXES, sparks=True):
    """The busy room (a fresh zel6.Room unless `room` is given), made current in zelapi;
    without its particle system of sparks when `sparks` is false."""
    reset_game()
    rng = random.Random(1234)
    for name in ("spr_a", "spr_b", "spr_c"):
        sprite = quorvel.ZelSprite()
        sprite.name = name
        zel6.SpriteData_load_images(sprite, name, 3)
        sprite.xorigin, sprite.yorigin = 16, 16
        zel6.game.sprites.append(sprite)
    for name, transparent in (("bg_sky", 0), ("bg_hills", 1), ("bg_ground", 0)):
        background = quorvel.BackgroundData()
        background.name = name
        background.transparent = transparent
        zel6.game.backgrounds.append(background)
        zel6.BackgroundData_load_images(background)

    if room is None:
        room = zel6.Room("rm_busy", 960, 720)
    else:
        zel6.init_room(room, "rm_busy", 960, 720, eight=quorvel.Floatlist8)
    zel6.game.rooms.append(room)
    zel6.set_background(room, 0, 0, htiled=True, vtiled=True)
    zel6.set_background(room, 1, 1, x=40, y=300, htiled=True, xscale=2.0, yscale=1.5)
    for n in range(30):
        tile = quorvel.RoomTileData()
        tile.x, tile.y = 32 * n, 656
        tile.background_idx = 2
        tile.tilex, tile.tiley, tile.w, tile.h = (n % 2) * 32, 0, 32, 64
        tile.id = 10000 + n
        tile.layer_depth = 1000
        room.tiles.append(tile)

    player_obj = zel6.ObjectDefinition("obj_player")
    ball_obj = zel6.ObjectDefinition("obj_ball")
    box_obj = zel6.ObjectDefinition("obj_box", draw=[BOX_CODE])
    zel6.set_view(room, 0, (0, 0, 320, 480), (0, 0, 320, 480))
    zel6.set_view(room, 1, (0, 0, 160, 240), (320, 0, 320, 480), follow=0, border=(80, 120))

    def add(inst):
        zel6.Room_AddInstance(room, inst)
        room.drawn_objects.append(inst)

    player = zelapi.ObjectInstance(400, 300, zel6.game.sprites[0], 0, obj=player_obj)
    add(player)
    for n, mix in enumerate(drawing_mixes(sprites)):
        inst = zelapi.ObjectInstance(rng.uniform(-20, 980), rng.uniform(-20, 740),
                                     zel6.game.sprites[n % 3], rng.randrange(-50, 50), obj=ball_obj)
        inst.image_index = n % 3
        (inst.image_xscale, inst.image_yscale, inst.image_angle, inst.image_blend,
         inst.image_alpha) = mix
        add(inst)
    colours = ((255, 255, 0), (0, 200, 255), (255, 60, 60))
    for n in range(boxes):
        inst = zelapi.ObjectInstance(rng.uniform(0, 940), rng.uniform(0, 700), None,
                                     rng.randrange(-60, 60), obj=box_obj)
        inst.box_w, inst.box_h = rng.randrange(4, 40), rng.randrange(4, 30)
        inst.box_colour = colours[n % 3]
        inst.box_alpha = (1.0, 0.5, 1.0, 0.25)[n % 4]
        inst.box_outline = (0, 0, 1, 1)[(n // 4) % 4]
        add(inst)
    if sparks:
        system = zelapi.py_ParticleSystem(depth=-100)
        system.burst(160, 200, 64, speed=2.5, ttl=50, colour=0x40FFFF)
        room.drawn_objects.append(system)
    zel6.Room_ResortDrawnObjects(room)
    zelapi.room = room
    return room


def step(room):
    """Moves the sprites a little between frames, as the game's step would."""
    for inst in room.instances:
        inst.x += 1.5
        inst.image_index += 1
