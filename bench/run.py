"""Runs the benchmark groups (bench/bench_<group>.py, each with run(bench, group)) and writes
out/bench.json, with what the numbers were measured on in out/bench-meta.json.
`--only GROUP[,GROUP]` runs the named groups alone; `--out PATH.json` writes the records to
PATH.json and what they were measured on to PATH-meta.json."""
import argparse
import datetime
import glob
import importlib
import json
import os
import platform
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
os.environ.setdefault("SDL_VIDEODRIVER", "dummy")
os.environ.setdefault("PYGAME_HIDE_SUPPORT_PROMPT", "1")
os.environ.setdefault("ZEL6_PLACEHOLDERS", "1")  # generated pictures for resources without files
# pygame imports numpy, whose OpenBLAS (where installed) starts a thread per CPU that spins
# on sched_yield while it waits for work: with one thread, the timings are free of them.
os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")

from goals import goal_of  # noqa: E402
from harness import OUT, Bench  # noqa: E402


def git(*args):
    """Output of a git command in the checkout, None outside one."""
    try:
        done = subprocess.run(["git", "-C", HERE, *args], capture_output=True, text=True, timeout=30)
    except OSError:
        return None
    return done.stdout.strip() if done.returncode == 0 else None


def cpu_model():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or platform.machine()


def measured_on(groups):
    """The commit, SIMD level and machine behind a run."""
    import pygame
    import scene  # noqa: F401  (host modules before quorvel)
    import quorvel

    status = git("status", "--porcelain", "--untracked-files=no")
    return {
        "commit": git("rev-parse", "HEAD"),
        "dirty": None if status is None else bool(status),
        "simd_level": quorvel._simd_level(),
        "cpu_model": cpu_model(),
        "cpu_count": os.cpu_count(),
        "python": platform.python_version(),
        "pygame": pygame.version.ver,
        "pygame_distribution": "pygame-ce" if getattr(pygame, "IS_CE", False) else "pygame",
        "sdl": ".".join(map(str, pygame.get_sdl_version())),
        "groups": groups,
        "started": datetime.datetime.now(datetime.timezone.utc).isoformat(timespec="seconds"),
    }


def write_meta(meta, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(meta, f, indent=2)
    return path


def all_groups():
    """Every benchmark group, by its file bench/bench_<group>.py."""
    return sorted(os.path.basename(p)[len("bench_"):-3] for p in glob.glob(os.path.join(HERE, "bench_*.py")))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--only", default="", help="comma-separated group names")
    parser.add_argument("--repeats", type=int, default=7)
    parser.add_argument("--out", default=os.path.join(OUT, "bench.json"), help="records file (.json)")
    args = parser.parse_args()
    groups = all_groups()
    wanted = [g for g in args.only.split(",") if g]
    unknown = set(wanted) - set(groups)
    if unknown:
        sys.exit(f"unknown group(s) {', '.join(sorted(unknown))}; have {', '.join(groups)}")
    bench = Bench(repeats=args.repeats)
    meta = measured_on(wanted or groups)
    for group in wanted or groups:
        bench.header(group)
        importlib.import_module("bench_" + group).run(bench, group)
    short = bench.shortfalls()
    print(f"\n{len(short)} comparison(s) short of their goals" + (":" if short else ""))
    for r in short:
        print(f"  {r['name']} against {r['anchor']}: {r['ratio']:.2f}, goal {goal_of(r['name'], r['anchor'], bench.distribution):.2f}")
    meta["notes"] = bench.notes
    meta_path = os.path.splitext(args.out)[0] + "-meta.json"
    print(f"wrote {bench.write(args.out)} and {write_meta(meta, meta_path)}")


if __name__ == "__main__":
    main()
