"""The demo game: a ship flies right through waves of enemies, played by quorvel from a
recorded input script, headless unless --play is given.

Each frame the room's phases run, then `Room_Draw` draws two views of the room: the main view
following the ship through a port scaled 2x, and a minimap of the whole level. Backgrounds
(a parallax sky of gradient layers, mountain ridges) and ground tiles come through the host;
ships, enemies and shots are instances drawn by quorvel's own sprite drawing; explosions,
sparks and engine smoke are quorvel particle systems; the HUD is an instance whose draw code
uses draw_rectangle, fast_draw_rectangle_color bars and translucent panels. Score, lives and
kills are script variables. Halfway through, the game is saved and loaded back, and plays on
from the loaded records.
"""
import argparse
import json
import os
import sys
import tempfile
import time
import zlib

# A played game needs the caller's display; a recorded one runs headless unless told otherwise.
if "--play" not in sys.argv[1:]:
    os.environ.setdefault("SDL_VIDEODRIVER", "dummy")
os.environ.setdefault("SDL_AUDIODRIVER", "dummy")
os.environ.setdefault("PYGAME_HIDE_SUPPORT_PROMPT", "1")
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)

import pygame  # noqa: E402

import zel6  # noqa: E402,F401  (host modules before quorvel)
import zelapi  # noqa: E402,F401

import level  # noqa: E402
import script  # noqa: E402
from sheet import ContactSheet  # noqa: E402

WIDTH, HEIGHT = 640, 480


DEFAULT_OUT = os.path.join(ROOT, "out", "demo.png")
HEADLESS = ("offscreen", "dummy")
NO_DISPLAY = ("make play needs a display: run it from a desktop session (or with DISPLAY set, "
              "e.g. under xvfb-run); `make demo` plays the recorded game without one")


def parse_args(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--frames", type=int, default=None,
                        help="frames to play (default: 900 recorded, 0 when played: until quit)")
    parser.add_argument("--out", default=None,
                        help="the late frame, with the contact sheet beside it "
                             "(default: out/demo.png; none when played)")
    parser.add_argument("--game-folder", default=None,
                        help="where the game's image files are written and loaded from "
                             "(default: beside --out; a temporary folder when played)")
    parser.add_argument("--save-at", type=int, default=None,
                        help="frame to save and reload the game at (default: halfway; -1: never)")
    parser.add_argument("--play", action="store_true",
                        help="open a window and play with the keyboard (arrows, space to fire, "
                             "Enter to play again once the game is over, Escape to quit)")
    parser.add_argument("--no-stats", dest="stats", action="store_false",
                        help="leave quorvel's frame statistics off (no split by view, no overlay)")
    parser.add_argument("--checksum", action="store_true",
                        help="print the game's state and a checksum of the last frame as JSON")
    args = parser.parse_args(argv)
    if args.frames is None:
        args.frames = 0 if args.play else 900
    if args.out is None and not args.play:
        args.out = DEFAULT_OUT
    if args.save_at is None:
        args.save_at = -1 if args.play else args.frames // 2
    return args


def keyboard_keys():
    pressed = pygame.key.get_pressed()
    keys = set()
    for key, name in ((pygame.K_UP, script.UP), (pygame.K_DOWN, script.DOWN),
                      (pygame.K_LEFT, script.LEFT), (pygame.K_RIGHT, script.RIGHT),
                      (pygame.K_SPACE, script.FIRE), (pygame.K_LCTRL, script.FIRE)):
        if pressed[key]:
            keys.add(name)
    return keys


OVERLAY_KEY = pygame.K_F3
REPLAY_KEYS = (pygame.K_RETURN, pygame.K_KP_ENTER)
REPLAY_HINT = "press Enter to play again"


def read_events(overlay, world):
    """Whether the window was closed or Escape pressed since the last frame; F3 turns the
    frame statistics overlay on and off, and Enter starts a new game once it is over."""
    quit = False
    for e in pygame.event.get():
        if e.type == pygame.QUIT or e.type == pygame.KEYDOWN and e.key == pygame.K_ESCAPE:
            quit = True
        elif e.type == pygame.KEYDOWN and e.key == OVERLAY_KEY and overlay is not None:
            overlay.shown = not overlay.shown
        elif e.type == pygame.KEYDOWN and e.key in REPLAY_KEYS and world.game.over:
            world.new_game()
    return quit


class FrameStats:
    """Room_Draw's time by view and phase, by sprite and by draw code, summed over the frames
    from quorvel.frame_stats() (recording switched on here)."""

    PHASES = ("backgrounds", "instances", "particles")

    def __init__(self, quorvel):
        self.quorvel = quorvel
        quorvel.set_frame_stats(True)
        self.frames = 0
        self.room_draw = 0.0
        self.by_phase = {}  # (view, phase) -> seconds
        self.by_sprite = {}  # sprite name -> seconds
        self.by_code = {}  # draw code's file name -> seconds
        self.last = None

    def add(self):
        self.last = stats = self.quorvel.frame_stats()
        if stats is None:
            return
        self.frames += 1
        self.room_draw += stats["frame"]
        for view in stats["views"]:
            for phase in self.PHASES:
                key = (view["view"], phase)
                self.by_phase[key] = self.by_phase.get(key, 0.0) + view[phase]
        for sprite, _, spent in stats["sprites"]:
            self.by_sprite[sprite.name] = self.by_sprite.get(sprite.name, 0.0) + spent
        for code, _, spent in stats["draw_code"]:
            self.by_code[code.co_filename] = self.by_code.get(code.co_filename, 0.0) + spent

    def report(self):
        per = 1000 / max(self.frames, 1)
        print("Room_Draw by view and phase (quorvel.frame_stats(), ms per frame):")
        for (view, phase), spent in sorted(self.by_phase.items()):
            print(f"  view {view} {phase:<12} {per * spent:7.3f}")
        print(f"  {'Room_Draw':<19} {per * self.room_draw:7.3f}")
        for title, table in (("sprites", self.by_sprite), ("draw code", self.by_code)):
            costliest = sorted(table.items(), key=lambda item: -item[1])[:3]
            print(f"  costliest {title}: " + ", ".join(f"{name} {per * spent:.3f}" for name, spent in costliest))


class Overlay:
    """The last frame's statistics over the top left of the display, while shown."""

    def __init__(self, stats):
        self.stats = stats
        self.shown = False
        self.font = pygame.font.Font(None, 18)

    def lines(self):
        last = self.stats.last
        if last is None:
            return ["frame statistics: none yet"]
        lines = [f"Room_Draw {1000 * last['frame']:.2f} ms (F3 hides)"]
        for view in last["views"]:
            lines.append(f"view {view['view']}: " + "  ".join(
                f"{phase} {1000 * view[phase]:.2f}" for phase in FrameStats.PHASES))
        if last["sprites"]:
            sprite, drawn, spent = last["sprites"][0]
            lines.append(f"costliest sprite {sprite.name}: {drawn} drawn, {1000 * spent:.2f} ms")
        if last["slowest"] is not None:
            inst, spent = last["slowest"]
            lines.append(f"slowest draw code: instance {inst.id}, {1000 * spent:.2f} ms")
        return lines

    TOP = level.HUD_H + 4  # below the HUD's panel, which stays readable

    def draw(self, screen):
        if not self.shown:
            return
        texts = [self.font.render(line, True, (255, 255, 255)) for line in self.lines()]
        panel = pygame.Surface((max(t.get_width() for t in texts) + 8, 16 * len(texts) + 6))
        panel.set_alpha(170)
        screen.blit(panel, (4, self.TOP))
        for n, text in enumerate(texts):
            screen.blit(text, (8, self.TOP + 3 + 16 * n))


def open_display(args):
    chosen = "SDL_VIDEODRIVER" in os.environ
    if args.play and not chosen and not (os.environ.get("DISPLAY") or os.environ.get("WAYLAND_DISPLAY")):
        sys.exit(NO_DISPLAY)
    try:
        pygame.display.init()
        # Without a display SDL falls back to a driver that shows nothing.
        if args.play and not chosen and pygame.display.get_driver() in HEADLESS:
            sys.exit(NO_DISPLAY)
        screen = pygame.display.set_mode((WIDTH, HEIGHT), 0, 32)
    except pygame.error as e:
        sys.exit(NO_DISPLAY if args.play else f"cannot open a {WIDTH} x {HEIGHT} display: {e}")
    pygame.display.set_caption("quorvel demo")
    return screen


def game_folder(args, scratch):
    if args.game_folder:
        return args.game_folder
    if args.out:
        return os.path.join(os.path.dirname(os.path.abspath(args.out)), "demo_game")
    return scratch


def play(args, folder):
    """Runs the game; returns (world, contact sheet, late frame, frames drawn, wall time)."""
    screen = open_display(args)
    pygame.font.init()
    world = level.World(screen, folder)
    if args.play:  # played by hand: checked, as a game being written is
        world.quorvel.set_checks(True)
    world.stats = FrameStats(world.quorvel) if args.stats else None
    overlay = Overlay(world.stats) if args.play and world.stats else None
    if args.play:
        world.replay_hint = REPLAY_HINT
    sheet = ContactSheet(columns=4, thumb=(320, 240)) if args.out else None
    sheet_every = max(1, args.frames // 12)
    late_frame = None
    clock = pygame.time.Clock()
    start = time.perf_counter()
    frames = 0
    while args.frames <= 0 or frames < args.frames:
        n = frames
        if args.play:
            if read_events(overlay, world):
                break
            keys = keyboard_keys()
        else:
            keys = script.keys_at(n)
        if n == args.save_at:
            world = world.save_and_reload()
        world.frame(keys)
        if world.stats:
            world.stats.add()
        frames += 1
        if sheet and n % sheet_every == sheet_every - 1:
            sheet.add(screen, f"frame {n + 1}")
        if n == args.frames - 30 or late_frame is None and n == args.frames - 1:
            late_frame = screen.copy()
        if overlay:
            overlay.draw(screen)
        pygame.display.flip()
        if args.play:
            clock.tick(60)
    elapsed = time.perf_counter() - start
    return world, sheet, late_frame or screen.copy(), frames, elapsed


def report(world, frames, elapsed):
    times = world.timer.totals
    drawn = sum(times.values())
    print(f"quorvel {os.path.dirname(world.quorvel.__file__)} (pixel kernels: {world.quorvel._simd_level()})")
    state = world.game.state()
    reloaded = f", saved and reloaded at frame {world.reloaded_at}" if world.reloaded_at is not None else ""
    print(f"score {state['score']}, lives {state['lives']}, kills {state['kills']}{reloaded}")
    print(f"{frames} frames in {elapsed:.3f} s: {frames / elapsed:.1f} frames per second")
    print("frame time by phase (ms per frame):")
    for phase in level.PHASES:
        print(f"  {phase:<12} {1000 * times[phase] / max(frames, 1):7.3f}")
    print(f"  {'total':<12} {1000 * drawn / max(frames, 1):7.3f}")
    if world.stats:
        world.stats.report()


def checksum(world):
    """The game's state and a CRC-32 of the display's pixels, for comparing runs."""
    pixels = world.screen.get_view("2").raw
    return {"state": world.game.state(), "pixels_crc32": zlib.crc32(pixels)}


def write_pictures(args, sheet, late):
    out = os.path.abspath(args.out)
    os.makedirs(os.path.dirname(out), exist_ok=True)
    pygame.image.save(late, out)
    root, ext = os.path.splitext(out)
    sheet_path = root + "-sheet" + ext
    pygame.image.save(sheet.render(pygame.font.Font(None, 22)), sheet_path)
    print(f"late frame written to {os.path.relpath(out)}, contact sheet to {os.path.relpath(sheet_path)}")


def main(argv=None):
    args = parse_args(argv)
    with tempfile.TemporaryDirectory(prefix="quorvel-demo-") as scratch:
        world, sheet, late, frames, elapsed = play(args, game_folder(args, scratch))
    if args.checksum:
        print(json.dumps(checksum(world)))
        return 0
    report(world, frames, elapsed)
    if args.out:
        write_pictures(args, sheet, late)
    return 0


if __name__ == "__main__":
    sys.exit(main())
