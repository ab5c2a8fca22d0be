"""Instructions per frame of the sprite room of bench/bench_frame.py, counted by callgrind
(they do not move with the machine's load): Room_Draw and the floors of its own blits.

Each count is the difference between two runs under callgrind that build the same room and
draw it, one drawing FRAMES more frames than the other, divided by FRAMES; Python's hashing
is seeded so that the two runs do the same work up to that point.

    PYTHONPATH=build:host /usr/bin/python3 tools/frame_instructions.py [--count N] [--code]
        [--culled]
"""
import argparse
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BENCH = os.path.join(ROOT, "bench")
SIDES = ("Room_Draw", "blits", "fblits")

DRIVER = """
import sys
sys.path.insert(0, {bench!r})
import bench_frame, roomscene, zelapi
from scene import display
screen = display()
roomscene.reset_game()
zelapi.instances.clear()
zelapi.boot(screen)
scene = bench_frame.SpriteRoom(screen, {count}, code={code}, off_view={off_view})
draw = scene.draw
if {side!r} != "Room_Draw":
    draw = scene.floor(fast={side!r} == "fblits")
draw()
for _ in range({frames}):
    draw()
"""


def instructions(side, count, code, frames, off_view=False):
    source = DRIVER.format(bench=BENCH, count=count, code=code, side=side, frames=frames,
                           off_view=off_view)
    env = dict(os.environ, PYTHONHASHSEED="0", SDL_VIDEODRIVER="dummy", OPENBLAS_NUM_THREADS="1",
               ZEL6_PLACEHOLDERS="1")
    done = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null",
                           sys.executable, "-c", source], env=env, capture_output=True, text=True)
    found = re.search(r"Collected : (\d+)", done.stderr)
    if done.returncode != 0 or not found:
        sys.exit(f"callgrind run of {side} failed:\n{done.stderr[-2000:]}")
    return int(found.group(1))


def per_frame(side, count, code, frames, off_view=False):
    return (instructions(side, count, code, frames, off_view)
            - instructions(side, count, code, 0, off_view)) / frames


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--count", type=int, default=1000)
    parser.add_argument("--code", action="store_true", help="one in ten instances with draw code")
    parser.add_argument("--frames", type=int, default=5)
    parser.add_argument("--sides", default=",".join(SIDES))
    parser.add_argument("--culled", action="store_true",
                        help="instructions per instance left undrawn: a room whose instances lie "
                             "outside both views against the room of its player alone")
    args = parser.parse_args()
    if args.culled:
        crowded = per_frame("Room_Draw", args.count, False, args.frames, True)
        empty = per_frame("Room_Draw", 0, False, args.frames)
        print(f"culled instance: {(crowded - empty) / (2 * args.count):.0f} instructions per "
              f"instance and view", flush=True)
        return
    import pygame

    for side in args.sides.split(","):
        if side == "fblits" and not hasattr(pygame.Surface, "fblits"):
            continue
        n = per_frame(side, args.count, args.code, args.frames)
        print(f"{side:<10} {args.count} instances{' with draw code' if args.code else ''}: "
              f"{n / 1e6:.2f} M instructions per frame", flush=True)


if __name__ == "__main__":
    main()
