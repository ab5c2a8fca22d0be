"""Frame time as a room fills up: the busy two-view room of the rooms benchmark with N sprite
instances, N / 10 draw-code boxes and N particles, for N from 100 to 10,000, drawn by quorvel
(Room_Draw, quorvel's Room_DrawBackgrounds, draw_sprite_ext and draw_rectangle, quorvel particle systems) and by the
runtime's pure-Python frame (the host's drawing, a particle system written in Python). Each
frame's time is split into backgrounds, instances and particles; the medians over several
frames after a warm-up go into docs/images/frame_time.png and a table in docs/performance.md,
beside the demo game's own frame split by phase."""
import argparse
import gc
import os
import random
import statistics
import sys
import time

os.environ.setdefault("SDL_VIDEODRIVER", "dummy")
os.environ.setdefault("SDL_AUDIODRIVER", "dummy")
os.environ.setdefault("PYGAME_HIDE_SUPPORT_PROMPT", "1")
os.environ.setdefault("ZEL6_PLACEHOLDERS", "1")  # the scenes' generated pictures
# pygame imports numpy, whose OpenBLAS (where installed) starts a thread per CPU that spins
# on sched_yield while it waits for work: with one thread, the timings are free of them.
os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(ROOT, "host"), os.path.join(ROOT, "bench"), os.path.join(ROOT, "demo"), HERE]

import pygame  # noqa: E402

import zel6  # noqa: E402  (host modules before quorvel)
import zelapi  # noqa: E402

import quorvel  # noqa: E402

import bench_particles  # noqa: E402
import perfdoc  # noqa: E402
import pyframe  # noqa: E402
import roomscene  # noqa: E402
from level import PhaseTimer  # noqa: E402

COUNTS = (100, 300, 1000, 3000, 10000)
PHASES = ("backgrounds", "instances", "particles")
SIDES = ("quorvel", "Python")
HOST_DRAW_SPRITE_EXT = zelapi.draw_sprite_ext
HOST_DRAW_RECTANGLE = zelapi.draw_rectangle
HOST_DRAW_BACKGROUNDS = zel6.Room_DrawBackgrounds
SECTION = "frame-time table"


class Measure:
    """Times frames of both kinds, phase by phase, through one PhaseTimer wrapped around the
    background drawing (quorvel's or the host's) and particle drawing (before quorvel binds
    them)."""

    def __init__(self, screen):
        self.screen = screen
        self.timer = PhaseTimer()
        self.backgrounds = {"quorvel": self.timer.wrap("backgrounds", quorvel.Room_DrawBackgrounds),
                            "Python": self.timer.wrap("backgrounds", zel6.Room_DrawBackgrounds)}
        zelapi.py_ParticleSystem.py_RealDraw = self.timer.wrap("particles", zelapi.py_ParticleSystem.py_RealDraw)

    def scene(self, side, count):
        """The busy room with `count` sprites and particles, drawn by `side`'s functions."""
        own = side == "quorvel"
        zelapi.draw_sprite_ext = quorvel.draw_sprite_ext if own else HOST_DRAW_SPRITE_EXT
        zelapi.draw_rectangle = quorvel.draw_rectangle if own else HOST_DRAW_RECTANGLE
        zel6.Room_DrawBackgrounds = self.backgrounds[side]
        zelapi.boot(self.screen)
        zelapi.instances.clear()  # the scenes before this one are gone, and so are their instances
        gc.collect()
        quorvel.random_seed(count)
        room = roomscene.build(quorvel, sprites=count, boxes=count // 10)
        system = next(o for o in room.drawn_objects if type(o) is zelapi.py_ParticleSystem)
        del system.particles[:]
        rng = random.Random(count)
        positions = [(rng.uniform(0, 640), rng.uniform(0, 480)) for _ in range(count)]
        if own:
            kind = bench_particles.quorvel_type(self.shape(), alpha=0.5)
            for x, y in positions:
                quorvel.particles_burst(kind, x, y, 1, system.particles, system.counter)
        else:
            kind = bench_particles.PyParticleType(bench_particles.dot(self.screen, (100, 60, 30)))
            particles = [bench_particles.PyParticle(kind, x, y) for x, y in positions]
            system.py_RealDraw = self.timer.wrap("particles", self.python_system(particles))
        return room

    def shape(self):
        return bench_particles.dot(self.screen, (200, 120, 60))

    def python_system(self, particles):
        """The system's frame in Python: each particle stepped and blitted with BLEND_ADD
        from its prepared image (already at half strength, as quorvel's alpha 0.5 fades it)."""
        screen = self.screen

        def draw(dx=0, dy=0):
            if isinstance(dx, tuple):
                dx, dy = dx
            if dx or dy:
                def blit(image, at, area, flags):
                    return screen.blit(image, (at[0] + dx, at[1] + dy), area, flags)
            else:
                blit = screen.blit
            bench_particles.py_system_frame(particles, blit)
        return draw

    def frames(self, side, count, warmup, frames):
        """Per-phase seconds of each measured frame of `side` at `count`, and the frame drawn."""
        room = self.scene(side, count)
        draw = quorvel.Room_Draw if side == "quorvel" else pyframe.draw_frame
        totals = self.timer.totals
        samples = []
        for n in range(warmup + frames):
            before = dict(totals)
            self.timer.draw(draw, room, self.screen)
            if n >= warmup:
                samples.append({p: totals[p] - before[p] for p in PHASES})
            roomscene.step(room)
        return samples


def medians(samples):
    result = {p: statistics.median(s[p] for s in samples) for p in PHASES}
    result["total"] = statistics.median(sum(s[p] for p in PHASES) for s in samples)
    return result


def measure(counts, warmup, frames, rounds=5, progress=print):
    """Median phase times per (side, count). The frames of each count are taken in `rounds`
    alternating blocks of the two sides, each on a newly built scene, so that a slow spell of
    the machine does not fall on one side only."""
    pygame.display.init()
    screen = pygame.display.set_mode((640, 480), 0, 32)
    m = Measure(screen)
    results = {}
    for count in counts:
        samples = {side: [] for side in SIDES}
        start = time.perf_counter()
        for _ in range(rounds):
            for side in SIDES:
                samples[side] += m.frames(side, count, warmup, frames)
        for side in SIDES:
            results[side, count] = medians(samples[side])
        q, p = (results[side, count]["total"] for side in SIDES)
        progress(f"{count:>6}: quorvel {1000 * q:8.2f} ms, Python {1000 * p:8.2f} ms per frame, "
                 f"{p / q:.1f}x ({time.perf_counter() - start:.1f} s)")
    zelapi.draw_sprite_ext, zelapi.draw_rectangle = HOST_DRAW_SPRITE_EXT, HOST_DRAW_RECTANGLE
    zel6.Room_DrawBackgrounds = HOST_DRAW_BACKGROUNDS
    return results


def table(results, counts):
    head = ("| N sprites / particles | quorvel: backgrounds | instances | particles | **total** "
            "| Python: backgrounds | instances | particles | **total** | speed-up |")
    rows = [head, "|" + "---:|" * 10]
    for n in counts:
        q, p = results["quorvel", n], results["Python", n]
        cells = [f"{n:,}"]
        for r in (q, p):
            cells += [perfdoc.ms(r[phase]) for phase in PHASES] + [f"**{perfdoc.ms(r['total'])}**"]
        cells.append(f"{p['total'] / q['total']:.1f}x")
        rows.append("| " + " | ".join(cells) + " |")
    return "\n".join(rows)


def write_doc(path, results, counts, warmup, frames, rounds, load):
    body = (f"Milliseconds per frame, medians of {rounds} x {frames} frames per side and count, "
            f"each block after {warmup} frames of warm-up on a newly built scene, the sides "
            f"alternating; "
            f"{counts[0]:,} to {counts[-1]:,} sprite instances with a tenth as many draw-code "
            f"boxes and as many particles. Measured on {perfdoc.machine(load)}.\n\n"
            + table(results, counts))
    perfdoc.replace_section(path, SECTION, body)


DEMO_SECTION = "demo frame table"

# Plays the demo headless in a fresh interpreter (its level wraps the host's functions with a
# timer of its own) and prints what its timer measured as JSON.
DEMO_CODE = """\
import json, os, sys, tempfile
sys.path.insert(0, {demo!r})
import run
with tempfile.TemporaryDirectory() as tmp:
    args = run.parse_args(["--frames", str({frames}), "--out", os.path.join(tmp, "demo.png")])
    world, sheet, late, frames, elapsed = run.play(args, os.path.join(tmp, "game"))
print(json.dumps({{"frames": frames, "elapsed": elapsed, "totals": world.timer.totals,
                  "simd": world.quorvel._simd_level()}}))
"""


def demo_split(frames):
    """The demo game's frames per second and milliseconds per frame by phase."""
    import json
    import subprocess

    code = DEMO_CODE.format(demo=os.path.join(ROOT, "demo"), frames=frames)
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True)
    return json.loads(done.stdout.splitlines()[-1])


def demo_table(split):
    n = split["frames"]
    totals = split["totals"]
    rows = ["| phase | ms per frame |", "|---|---:|"]
    rows += [f"| {phase} | {perfdoc.ms(t / n)} |" for phase, t in totals.items()]
    rows.append(f"| **total** | **{perfdoc.ms(sum(totals.values()) / n)}** |")
    return (f"{n} frames in {split['elapsed']:.2f} s: {n / split['elapsed']:.1f} frames per second "
            f"(headless, pixel kernels {split['simd']}).\n\n" + "\n".join(rows))


def plot(results, counts, path):
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    import matplotlib.ticker

    colours = {"backgrounds": "#3a9e5c", "instances": "#3b6fb6", "particles": "#d9822b", "total": "#222222"}
    fig, (left, right) = plt.subplots(1, 2, figsize=(11, 4.4))
    for side, style in zip(SIDES, ("-", "--")):
        for phase in ("total",) + PHASES:
            ms = [1000 * results[side, n][phase] for n in counts]
            axis = left if phase == "total" else right
            axis.plot(counts, ms, style, marker="o", markersize=4, color=colours[phase],
                      linewidth=2 if phase == "total" else 1.5, label=f"{side}: {phase}")
    for n in counts:
        q, p = results["quorvel", n]["total"], results["Python", n]["total"]
        left.annotate(f"{p / q:.1f}x", (n, 1000 * (p * q) ** 0.5), ha="left", va="center", fontsize=8,
                      color="#555555", xytext=(4, 0), textcoords="offset points")
    left.axhline(1000 / 60, color="#b63b5a", linewidth=0.8, linestyle=":")
    left.text(counts[0], 1000 / 60 * 1.12, "60 frames per second", color="#b63b5a", fontsize=8)
    left.set_title("whole frame (draw phases); labels: quorvel's speed-up", fontsize=10)
    right.set_title("by phase", fontsize=10)
    for axis in (left, right):
        axis.set_xscale("log")
        axis.set_yscale("log")
        axis.set_xlabel("sprite instances = particles (boxes: a tenth)")
        axis.set_ylabel("ms per frame (median)")
        axis.set_xticks(counts, [f"{n:,}" for n in counts])
        axis.minorticks_off()
        axis.yaxis.set_major_formatter(matplotlib.ticker.FuncFormatter(lambda v, _: f"{v:g}"))
        axis.grid(True, which="major", color="#dddddd", linewidth=0.6)
        axis.legend(fontsize=7, loc="upper left", handlelength=3)
    fig.suptitle("Frame time of the busy two-view room: quorvel (solid) against the pure-Python frame (dashed)",
                 fontsize=11)
    fig.tight_layout()
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    fig.savefig(path, dpi=90)
    plt.close(fig)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--quick", action="store_true", help="counts 100 and 300, few frames (a smoke run)")
    parser.add_argument("--out-dir", default=os.path.join(ROOT, "docs", "images"))
    parser.add_argument("--doc", default=perfdoc.DOC, help="the page whose frame-time table is rewritten")
    parser.add_argument("--frames", type=int, default=None)
    parser.add_argument("--warmup", type=int, default=None)
    parser.add_argument("--rounds", type=int, default=None)
    args = parser.parse_args(argv)
    counts = COUNTS[:2] if args.quick else COUNTS
    frames = args.frames or (2 if args.quick else 5)
    warmup = args.warmup if args.warmup is not None else 3
    rounds = args.rounds or (1 if args.quick else 5)
    load = os.getloadavg()[0]
    results = measure(counts, warmup, frames, rounds)
    path = os.path.join(args.out_dir, "frame_time.png")
    plot(results, counts, path)
    write_doc(args.doc, results, counts, warmup, frames, rounds, load)
    split = demo_split(60 if args.quick else 900)
    perfdoc.replace_section(args.doc, DEMO_SECTION, demo_table(split))
    print(f"wrote {os.path.relpath(path)} and the frame-time table of {os.path.relpath(args.doc)}")
    print(table(results, counts))
    print(demo_table(split))
    return 0


if __name__ == "__main__":
    sys.exit(main())
