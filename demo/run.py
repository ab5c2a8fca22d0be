"""Demo scene: the host runtime plays a small room on the headless display through quorvel,
writes the last frame to out/demo.png and prints frames per second.

Each frame: a three-layer sunset sky (one gradient pass), a sun mirrored into the water with
a flip, ground tiles cut from a background record, bouncing sprites drawn scaled, mirrored,
rotated, tinted and faded through the sprite scale cache, sparks, and a translucent HUD with
four-corner colour bars. Scores and counters are script variables (ZelVar), the camera drift
is a Floatlist8, and at the end the game's records are pickled and restored.
"""
import argparse
import math
import os
import pickle
import sys
import time

os.environ.setdefault("SDL_VIDEODRIVER", "dummy")
os.environ.setdefault("PYGAME_HIDE_SUPPORT_PROMPT", "1")
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

import pygame  # noqa: E402

import zel6  # noqa: E402  (host modules before quorvel)
import zelapi  # noqa: E402

WIDTH, HEIGHT = 640, 480
HORIZON = 330
GROUND = 416
TILE = 32


def rgb(r, g, b):
    """A colour value: red in the low byte."""
    return r | (g << 8) | (b << 16)


# -- game data --------------------------------------------------------------------------------

def write_game_folder(folder):
    """The game's image files: a ground texture the background loader reads from disk."""
    os.makedirs(folder, exist_ok=True)
    ground = pygame.Surface((64, 64), 0, 32)
    ground.fill((96, 64, 40))
    for row in range(4):
        for col in range(3):
            offset = 11 if row % 2 else 0
            pygame.draw.rect(ground, (150, 104, 60), (col * 22 + offset - 11, row * 16 + 1, 20, 14))
    pygame.draw.rect(ground, (70, 150, 60), (0, 0, 64, 6))
    pygame.image.save(ground, os.path.join(folder, "bg_ground_0.png"))


KEY = (255, 0, 255)


def star_surface(size=40):
    """A five-pointed star on a colour-keyed ground, for ZelSprite_from_surface (which
    converts to the display's format, keeping the key)."""
    surface = pygame.Surface((size, size), 0, 32)
    surface.fill(KEY)
    surface.set_colorkey(KEY)
    c = size / 2
    points = []
    for n in range(10):
        radius = c - 1 if n % 2 == 0 else c * 0.42
        angle = math.pi / 2 + n * math.pi / 5
        points.append((c + radius * math.cos(angle), c - radius * math.sin(angle)))
    pygame.draw.polygon(surface, (255, 230, 90), points)
    pygame.draw.polygon(surface, (255, 255, 255), points, 2)
    return surface


def load_resources(quorvel):
    """Sprites and the ground background, numbered by their place in zel6.game's lists."""
    for name in ("spr_ball", "spr_gem", "spr_orb"):
        sprite = quorvel.ZelSprite()
        sprite.name = name
        zel6.SpriteData_load_images(sprite, name, 4)
        sprite.xorigin, sprite.yorigin = sprite.w // 2, sprite.h // 2
        zel6.game.sprites.append(sprite)
    star = quorvel.ZelSprite_from_surface(star_surface(), "spr_star")
    star.xorigin, star.yorigin = star.w // 2, star.h // 2
    zel6.game.sprites.append(star)

    ground = quorvel.BackgroundData()
    ground.name = "bg_ground"
    zel6.game.backgrounds.append(ground)
    zel6.BackgroundData_load_images(ground)
    return zel6.game.sprites, ground


def ground_tiles(quorvel):
    """A strip of tiles along the bottom, cut from the ground background."""
    tiles = []
    for n, x in enumerate(range(-TILE, WIDTH + TILE, TILE)):
        tile = quorvel.RoomTileData()
        tile.x, tile.y = x, GROUND
        tile.background_idx = 0
        tile.tilex, tile.tiley = (n % 2) * TILE, 0
        tile.w, tile.h = TILE, HEIGHT - GROUND
        tile.id = 10000 + n
        tiles.append(tile)
    return tiles


# -- instances -----------------------------------------------------------------------------

class Ball(zelapi.ObjectInstance):
    """Bounces through the room, turning and pulsing; scores on every collision."""

    def __init__(self, n, sprite, score):
        super().__init__(40 + 23 * n, 60 + 14 * (n % 7), sprite, n % 5)
        self.hspeed, self.vspeed = 1.5 + n % 3, 1.0 + n % 4
        self.bounce = True
        self.size = (24, 24)
        self.spin = (-4, 3, 5, -2)[n % 4]
        self.base_scale = 1.0 + (n % 3) * 0.5
        self.image_xscale = -self.base_scale if n % 4 == 1 else self.base_scale
        self.image_yscale = self.base_scale
        self.image_blend = (0xFFFFFF, rgb(255, 120, 120), rgb(120, 200, 255), rgb(180, 255, 140))[n % 4]
        self.image_alpha = (1.0, 0.6, 1.0, 0.8)[n % 4]
        self.score = score

    def Step(self):
        self.image_angle = (self.image_angle + self.spin) % 360
        self.image_index += 1
        if self.y > GROUND - 12:
            self.y, self.vspeed = GROUND - 12, -abs(self.vspeed)

    def Collision(self, other):
        self.score += 1


def build_room(sprites, score):
    room = zel6.Room("rm_demo", WIDTH, HEIGHT)
    room.draw_bgcolor = 0
    zel6.game.rooms.append(room)
    for n in range(24):
        ball = Ball(n, sprites[n % len(sprites)], score)
        zel6.Room_AddInstance(room, ball)
        zel6.Room_AddDrawnInstance(room, ball)
        room.collisioned_objects.append(ball)
    sparks = zelapi.py_ParticleSystem()
    room.drawn_objects.append(sparks)
    return room, sparks


# -- drawing ------------------------------------------------------------------------------

def draw_sky(quorvel, screen, t):
    """Night blue to dusk orange, a faint violet haze, and a warm glow pulsing at the horizon:
    three layers composited in one pass."""
    glow = 0.35 + 0.15 * math.sin(t / 25)
    quorvel.fast_draw_gradients_vcv(screen, 0, 0, WIDTH, HORIZON,
                                    rgb(16, 20, 70), rgb(250, 140, 60), 1.0,
                                    screen.map_rgb((90, 40, 120)), 0.12,
                                    rgb(40, 10, 60), rgb(255, 200, 80), glow)


def draw_sun_and_water(quorvel, screen, sun, reflection):
    """The sun above the horizon and its reflection (a vertical flip) darkened by the water."""
    sun_rect = sun.get_rect(center=(470, HORIZON - 50))
    screen.blit(sun, sun_rect)
    quorvel.fast_draw_gradient_v(screen, 0, HORIZON, WIDTH, GROUND,
                                 rgb(60, 60, 120), rgb(10, 20, 50), 255)
    screen.blit(reflection, (sun_rect.x, HORIZON + (HORIZON - sun_rect.bottom)))
    quorvel.fill_translucent(screen, 0, HORIZON, WIDTH, GROUND, screen.map_rgb((20, 40, 90)), 150)


def draw_tiles(screen, tiles, camera_x):
    for tile in tiles:
        image = zel6.game.backgrounds[tile.background_idx].surf
        x = tile.x - int(camera_x) % TILE
        screen.blit(image, (x, tile.y), (tile.tilex, tile.tiley, tile.w, tile.h))


def draw_hud(quorvel, screen, font, score, frame_no, cache_entries):
    """A translucent panel, a health bar fading green to red, and an outlined gradient gauge."""
    quorvel.fill_translucent(screen, 0, 0, WIDTH, 44, screen.map_rgb((0, 0, 0)), 140)
    health = 0.5 + 0.5 * math.cos(frame_no / 40)
    right = 200 + int(200 * health)
    quorvel.fast_draw_rectangle_color(200, 12, right, 32, rgb(60, 220, 60), rgb(230, 60, 40),
                                      rgb(230, 60, 40), rgb(60, 220, 60), 1.0, 0)
    quorvel.fast_draw_rectangle_color(199, 11, 401, 33, rgb(255, 255, 255), rgb(255, 255, 255),
                                      rgb(120, 120, 140), rgb(120, 120, 140), 1.0, 1)
    quorvel.fast_draw_rectangle_color(430, 8, 630, 36, rgb(255, 255, 255), rgb(255, 255, 255),
                                      rgb(40, 80, 200), rgb(40, 80, 200), 0.6, 0)
    text = f"score {score}   frame {frame_no}   cached images {cache_entries}   simd {quorvel._simd_level()}"
    screen.blit(font.render(text, True, (255, 255, 255)), (12, 50))


def frame(quorvel, world, n):
    screen, room, sparks = world["screen"], world["room"], world["sparks"]
    zel6.Room_StepAlarms(room)
    zel6.Room_MoveInstances(room)
    zel6.Room_HandleCollisions(room)
    zel6.Room_StepEvents(room)
    world["camera"] += 0.75  # Floatlist8: += gives a new list, the camera keeps moving
    if n % 20 == 0:
        sparks.burst(320, 200, 48, speed=3.0, ttl=40, colour=rgb(255, 210, 90))

    draw_sky(quorvel, screen, n)
    draw_sun_and_water(quorvel, screen, world["sun"], world["reflection"])
    draw_tiles(screen, world["tiles"], world["camera"][0])
    for obj in room.drawn_objects:
        if isinstance(obj, zelapi.py_ParticleSystem):
            obj.py_RealDraw()
        else:
            obj.Draw()
    star = world["star"]
    zelapi.draw_sprite_ext(star, 0, 320, 200, 1.5, 1.5, (n * 3) % 360, 0xFFFFFF, 1.0)
    entries = sum(len(s.scalecache) for s in zel6.game.sprites)
    draw_hud(quorvel, screen, world["font"], world["score"], n, entries)


def save_and_restore(quorvel):
    """Pickles the game's records and loads them back: sprites and backgrounds reload their
    images through the host's loaders and reappear under their names in zelapi."""
    records = [s for s in zel6.game.sprites if s.name != "spr_star"] + list(zel6.game.backgrounds)
    restored = pickle.loads(pickle.dumps(records, protocol=pickle.HIGHEST_PROTOCOL))
    named = [r for r in restored if getattr(zelapi, str(r.name), None) is r]
    return len(restored), len(named)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--frames", type=int, default=300)
    parser.add_argument("--out", default=os.path.join(ROOT, "out", "demo.png"))
    args = parser.parse_args()

    pygame.display.init()
    pygame.font.init()
    screen = pygame.display.set_mode((WIDTH, HEIGHT), 0, 32)
    quorvel = zelapi.boot(screen)
    zel6.game.folder = os.path.join(os.path.dirname(os.path.abspath(args.out)), "demo_game")
    write_game_folder(zel6.game.folder)

    sprites, _ = load_resources(quorvel)
    score = quorvel.ZelVar(0)
    room, sparks = build_room(sprites[:3], score)
    zelapi.room = room
    sun = pygame.Surface((70, 70), pygame.SRCALPHA, 32)
    pygame.draw.circle(sun, (255, 230, 150, 255), (35, 35), 34)
    world = {
        "screen": screen, "room": room, "sparks": sparks, "score": score,
        "tiles": ground_tiles(quorvel), "camera": quorvel.Floatlist8(),
        "sun": sun, "reflection": quorvel.flip_v(sun), "star": sprites[3],
        "font": pygame.font.Font(None, 20),
    }

    start = time.perf_counter()
    for n in range(args.frames):
        frame(quorvel, world, n)
        pygame.display.flip()
    elapsed = time.perf_counter() - start

    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    pygame.image.save(screen, args.out)
    restored, named = save_and_restore(quorvel)
    print(f"quorvel {os.path.dirname(quorvel.__file__)} (pixel kernels: {quorvel._simd_level()})")
    print(f"sprites {[int(s) for s in zel6.game.sprites]}, score {score}, "
          f"records pickled and restored {restored} ({named} back in zelapi under their names)")
    print(f"{args.frames} frames in {elapsed:.3f} s: {args.frames / elapsed:.1f} frames per second")
    print(f"last frame written to {os.path.relpath(args.out)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
