"""Runs the benchmark groups (bench/bench_<group>.py, each with run(bench, group)) and writes
out/bench.json. `--only GROUP[,GROUP]` runs the named groups alone."""
import argparse
import glob
import importlib
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
os.environ.setdefault("SDL_VIDEODRIVER", "dummy")
os.environ.setdefault("PYGAME_HIDE_SUPPORT_PROMPT", "1")

from harness import Bench  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--only", default="", help="comma-separated group names")
    parser.add_argument("--repeats", type=int, default=7)
    args = parser.parse_args()
    groups = sorted(os.path.basename(p)[len("bench_"):-3] for p in glob.glob(os.path.join(HERE, "bench_*.py")))
    wanted = [g for g in args.only.split(",") if g]
    unknown = set(wanted) - set(groups)
    if unknown:
        sys.exit(f"unknown group(s) {', '.join(sorted(unknown))}; have {', '.join(groups)}")
    bench = Bench(repeats=args.repeats)
    for group in wanted or groups:
        bench.header(group)
        importlib.import_module("bench_" + group).run(bench, group)
    print(f"\nwrote {bench.write()}")


if __name__ == "__main__":
    main()
