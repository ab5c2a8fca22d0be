"""Demo scene: the host runtime plays a small room on the headless display through quorvel,
writes the last frame to out/demo.png and prints frames per second."""
import argparse
import os
import sys
import time

os.environ.setdefault("SDL_VIDEODRIVER", "dummy")
os.environ.setdefault("PYGAME_HIDE_SUPPORT_PROMPT", "1")
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

import pygame  # noqa: E402

import zel6  # noqa: E402  (host modules before quorvel)
import zelapi  # noqa: E402


class SpriteRecord:
    """A sprite as the host's loader fills it."""

    def __init__(self, name, frames):
        self.name = name
        self.xorigin = self.yorigin = 16
        zel6.SpriteData_load_images(self, name, frames)


class Ball(zelapi.ObjectInstance):
    def __init__(self, x, y, hspeed, vspeed, sprite, depth):
        super().__init__(x, y, sprite, depth)
        self.hspeed, self.vspeed = hspeed, vspeed
        self.bounce = True
        self.image_angle = 0

    def Step(self):
        self.image_angle = (self.image_angle + 3) % 360
        self.image_index += 1


def build_room(sprites):
    room = zel6.Room("demo", 640, 480)
    zel6.game.rooms.append(room)
    for n in range(24):
        ball = Ball(40 + 23 * n, 60 + 14 * (n % 7), 1.5 + n % 3, 1.0 + n % 4, sprites[n % len(sprites)], n % 5)
        ball.image_xscale = ball.image_yscale = 1.0 + (n % 3) * 0.5
        ball.image_alpha = 1.0 if n % 2 else 0.6
        zel6.Room_AddInstance(room, ball)
        zel6.Room_AddDrawnInstance(room, ball)
    sparks = zelapi.py_ParticleSystem()
    room.drawn_objects.append(sparks)
    return room, sparks


def frame(room, sparks, screen, n):
    zel6.Room_StepAlarms(room)
    zel6.Room_MoveInstances(room)
    zel6.Room_HandleCollisions(room)
    zel6.Room_StepEvents(room)
    if n % 20 == 0:
        sparks.burst(320, 240, 48, speed=3.0, ttl=40, colour=0x40C0FF)
    zel6.Room_DrawBackgrounds(room, screen, 0, 0)
    for obj in room.drawn_objects:
        if isinstance(obj, zelapi.py_ParticleSystem):
            obj.py_RealDraw()
        else:
            obj.Draw()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--frames", type=int, default=300)
    parser.add_argument("--out", default=os.path.join(ROOT, "out", "demo.png"))
    args = parser.parse_args()

    pygame.display.init()
    screen = pygame.display.set_mode((640, 480), 0, 32)
    quorvel = zelapi.boot(screen)
    sprites = [SpriteRecord(name, 4) for name in ("spr_ball", "spr_gem", "spr_orb")]
    zel6.game.sprites.extend(sprites)
    room, sparks = build_room(sprites)
    zelapi.room = room

    start = time.perf_counter()
    for n in range(args.frames):
        frame(room, sparks, screen, n)
        pygame.display.flip()
    elapsed = time.perf_counter() - start

    os.makedirs(os.path.dirname(args.out), exist_ok=True)
    pygame.image.save(screen, args.out)
    print(f"quorvel {os.path.dirname(quorvel.__file__)}")
    print(f"{args.frames} frames in {elapsed:.3f} s: {args.frames / elapsed:.1f} frames per second")
    print(f"last frame written to {os.path.relpath(args.out)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
