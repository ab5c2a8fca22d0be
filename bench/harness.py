"""Shared benchmark harness.

Each comparison times a subject (quorvel) and an anchor (the way without quorvel, or a floor
such as a plain list read or memcpy) side by side in one run: both are warmed up, then
sampled in alternation, and the median time per call of each is kept. `ratio` is
anchor_s / subject_s, so a ratio above 1 means quorvel is faster.

Operations of a few nanoseconds are timed as `loop(stmt, names)` functions, which run the
statement many times in a bare loop, as timeit does, so that the cost of a Python call per
operation does not swamp the operation; their times are reported per operation.
"""
import itertools
import json
import os
import statistics
import time

from goals import distribution, goal_of

OUT = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "out")


def loop(stmt, names, ops=1000):
    """A function that runs `stmt` `ops` times, with `names` (a dict) as fast locals."""
    params = "".join(f"{name}=_names[{name!r}], " for name in names)
    source = (f"def _loop({params}_repeat=_repeat):\n"
              f"    for _ in _repeat(None, {ops}):\n"
              f"        {stmt}\n")
    scope = {"_names": names, "_repeat": itertools.repeat}
    exec(source, scope)
    fn = scope["_loop"]
    fn.ops = ops
    return fn


class Bench:
    def __init__(self, repeats=7, min_sample_s=0.02):
        self.repeats = repeats
        self.min_sample_s = min_sample_s
        self.results = []
        self.notes = {}
        self.distribution = distribution()

    def _loops_for(self, fn):
        """Loop count that makes one sample last at least min_sample_s (also the warm-up)."""
        loops = 1
        while True:
            start = time.perf_counter()
            for _ in range(loops):
                fn()
            if time.perf_counter() - start >= self.min_sample_s:
                return loops
            loops *= 2

    @staticmethod
    def _sample(fn, loops):
        start = time.perf_counter()
        for _ in range(loops):
            fn()
        return (time.perf_counter() - start) / loops

    def compare(self, name, subject, anchor, subject_fn, anchor_fn, group=""):
        """Times `subject_fn` against `anchor_fn` (per operation for `loop` functions);
        records and returns the result."""
        subject_loops = self._loops_for(subject_fn)
        anchor_loops = self._loops_for(anchor_fn)
        subject_times, anchor_times = [], []
        for _ in range(self.repeats):
            subject_times.append(self._sample(subject_fn, subject_loops))
            anchor_times.append(self._sample(anchor_fn, anchor_loops))
        return self._record(group, name, subject, anchor,
                            statistics.median(subject_times) / getattr(subject_fn, "ops", 1),
                            statistics.median(anchor_times) / getattr(anchor_fn, "ops", 1))

    def compare_runs(self, name, subject, anchor, subject_run, anchor_run, group=""):
        """Like compare, for work that must start from the same state every time (a game
        played from its first frame): each call of a run does its own set-up and returns the
        seconds per operation of the part it timed. One warm-up call each, then the two
        alternate."""
        subject_run()
        anchor_run()
        subject_times, anchor_times = [], []
        for _ in range(self.repeats):
            subject_times.append(subject_run())
            anchor_times.append(anchor_run())
        return self._record(group, name, subject, anchor, statistics.median(subject_times),
                            statistics.median(anchor_times))

    def median_time(self, fn):
        """The median time of a call of `fn`, sampled as compare samples."""
        loops = self._loops_for(fn)
        return statistics.median(self._sample(fn, loops) for _ in range(self.repeats))

    def report(self, name, subject, subject_s, anchor, anchor_s, group=""):
        """Records a comparison of two times measured elsewhere (derived from other timings,
        or a fixed budget)."""
        return self._record(group, name, subject, anchor, subject_s, anchor_s)

    def note(self, name, value):
        """A measured value that is no time (a peak memory), kept in the run's meta file."""
        self.notes[name] = value
        print(f"{name:<44} {value:.1f}", flush=True)

    def _record(self, group, name, subject, anchor, subject_s, anchor_s):
        result = {
            "group": group,
            "name": name,
            "subject": subject,
            "anchor": anchor,
            "subject_s": subject_s,
            "anchor_s": anchor_s,
            "ratio": anchor_s / subject_s,
        }
        self.results.append(result)
        goal = goal_of(name, anchor, self.distribution)
        mark = "" if goal is None else f"{goal:6.2f}{'' if result['ratio'] >= goal else '  SHORT'}"
        print(f"{name:<44} {subject:<24} {_fmt(subject_s):>10}  {anchor:<40} {_fmt(anchor_s):>10}  "
              f"{result['ratio']:8.2f}  {mark}", flush=True)
        return result

    def shortfalls(self):
        """The results below their goals."""
        return [r for r in self.results
                if (goal := goal_of(r["name"], r["anchor"], self.distribution)) is not None and r["ratio"] < goal]

    def header(self, group):
        print(f"\n[{group}]")
        print(f"{'comparison':<44} {'subject':<24} {'time':>10}  {'anchor':<40} {'time':>10}  {'ratio':>8}  "
              f"{'goal':>6}")

    def write(self, path=None):
        path = path or os.path.join(OUT, "bench.json")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            json.dump(self.results, f, indent=2)
        return path


def _fmt(seconds):
    for unit, scale in (("s", 1), ("ms", 1e-3), ("us", 1e-6), ("ns", 1e-9)):
        if seconds >= scale:
            return f"{seconds / scale:.3g} {unit}"
    return f"{seconds / 1e-9:.3g} ns"
