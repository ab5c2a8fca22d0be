"""The fuzzing driver.

    python3 tests/fuzz [--calls N] [--seed S] [--workers W] [--family NAME ...]
    python3 tests/fuzz --replay S:I      run call I of seed S alone, and judge it
    python3 tests/fuzz --list            the families and the public names they cover

Calls 0 .. N-1 of seed S are split into one contiguous range per worker process, so a run's
calls do not depend on the number of workers and every call is named by (S, I). A worker
that crashes, hangs or runs away with memory is reported with the call it was running and
its sanitizer report, and started again after that call. Prints the calls per family, how
many of them reached a hook that freed or replaced what the call may be using (the display,
a surface's pixels, the host's objects, the room, the list being drawn), and the findings; the exit status is 1 when there are findings.
"""
import argparse
import json
import os
import re
import shlex
import signal
import subprocess
import sys
import time

TESTS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
if TESTS not in sys.path:
    sys.path.insert(0, TESTS)

from fuzz.worker import Status  # noqa: E402

ROOT = os.path.dirname(TESTS)
BUILD = os.environ.get("QUORVEL_BUILD", "build")
SANITIZER_LINE = re.compile(r"(ERROR: \w+Sanitizer|runtime error:|SUMMARY: |Fatal Python error|"
                            r"Segmentation fault|AddressSanitizer|LeakSanitizer)")


def public_names():
    from fuzz.pool import quorvel
    return sorted(n for n in dir(quorvel) if not n.startswith("__"))


def uncovered(families):
    covered = {name for f in families.values() for name in f.covers}
    return [n for n in public_names() if n not in covered]


def worker_env():
    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join([TESTS] + [p for p in env.get("PYTHONPATH", "").split(os.pathsep) if p])
    if "asan" in env.get("LD_PRELOAD", ""):
        # Python objects from the C allocator, so that the sanitizer sees a freed object;
        # a huge allocation is a MemoryError; undefined behaviour stops the worker.
        env["PYTHONMALLOC"] = "malloc"
        env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS", ""), "detect_leaks=0",
                                                     "allocator_may_return_null=1"]))
        env["UBSAN_OPTIONS"] = "halt_on_error=1:print_stacktrace=1"
    return env


class Worker:
    def __init__(self, number, seed, start, end, out, families, env):
        self.number, self.seed, self.start, self.end = number, seed, start, end
        self.out, self.families, self.env = out, families, env
        self.status_path = os.path.join(out, f"worker{number}.status")
        self.findings_path = os.path.join(out, f"worker{number}.findings")
        self.stderr_path = os.path.join(out, f"worker{number}.stderr")
        self.status = Status(self.status_path, create=True)
        open(self.findings_path, "w").close()
        self.proc = None
        self.finished = start >= end
        self.restarts = 0
        if not self.finished:
            self.launch(start)

    def launch(self, start):
        self.next = start
        self.last_index, self.last_change = None, time.monotonic()
        with open(self.stderr_path, "wb") as err:
            self.proc = subprocess.Popen(
                [sys.executable, "-m", "fuzz.worker", "--seed", str(self.seed), "--start", str(start),
                 "--calls", str(self.end - start), "--status", self.status_path,
                 "--findings", self.findings_path] + [a for f in self.families for a in ("--family", f)],
                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err, env=self.env,
                cwd=self.out, start_new_session=True)

    def rss_mb(self):
        try:
            with open(f"/proc/{self.proc.pid}/status") as f:
                for line in f:
                    if line.startswith("VmRSS:"):
                        return int(line.split()[1]) // 1024
        except OSError:
            pass
        return 0

    def kill(self):
        try:
            os.killpg(self.proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.proc.wait()


def report_tail(path, limit=40):
    """The sanitizer or fatal-error report at the end of a worker's standard error."""
    try:
        with open(path, "rb") as f:
            f.seek(0, 2)
            f.seek(max(0, f.tell() - 200_000))
            lines = f.read().decode("utf-8", "replace").splitlines()
    except OSError:
        return ""
    lines = [line for line in lines if not line.startswith("Extension modules:")]
    for i, line in enumerate(lines):
        if SANITIZER_LINE.search(line):
            return "\n".join(lines[i:i + limit])
    return "\n".join(lines[-limit:])


def drive(args):
    from fuzz import runner
    families = runner.FAMILIES
    names = list(families)
    unknown = [f for f in args.family if f not in families]
    if unknown:
        sys.exit(f"unknown families: {', '.join(unknown)}; see --list")
    out = os.path.abspath(args.out or os.path.join(ROOT, "out", f"fuzz-{args.seed}"))
    os.makedirs(out, exist_ok=True)
    env = worker_env()
    n = max(1, min(args.workers, args.calls))
    bounds = [args.calls * i // n for i in range(n + 1)]
    began = time.monotonic()
    workers = [Worker(i, args.seed, bounds[i], bounds[i + 1], out, args.family, env) for i in range(n)]
    print(f"fuzz: {args.calls} calls of seed {args.seed} on {n} workers "
          f"(SIMD levels {', '.join(runner.SIMD_LEVELS)}); files in {out}", flush=True)
    crashes = []  # findings the workers could not write themselves
    extra = [0] * len(names)  # calls that ended their worker
    next_progress = time.monotonic() + args.progress
    while not all(w.finished for w in workers):
        time.sleep(0.2)
        now = time.monotonic()
        for w in workers:
            if w.finished:
                continue
            index = w.status.read()[0]
            rc = w.proc.poll()
            kind = None
            if rc is None:
                if index != w.last_index:
                    w.last_index, w.last_change = index, now
                elif now - w.last_change > args.hang:
                    kind, detail = "hang", f"no progress for {args.hang} s"
                elif w.rss_mb() > args.rss_mb:
                    kind, detail = "memory", f"resident memory past {args.rss_mb} MB"
                if kind is None:
                    continue
                w.kill()
            elif rc == 0 and index == -1:
                w.finished = True
                continue
            else:
                kind = "crash"
                detail = f"exit status {rc}\n" + report_tail(w.stderr_path)
                if index < w.next:  # died before its first call, or after its last
                    crashes.append(dict(kind="crash", family="-", seed=args.seed, index=w.next,
                                        source="(worker exit)" if index == -1 else "(worker start)",
                                        detail=detail))
                    w.finished = True
                    continue
            call = runner.generate(args.seed, index, args.family)
            extra[names.index(call.family)] += 1
            crashes.append(dict(kind=kind, family=call.family, seed=args.seed, index=index,
                                source=call.source(), detail=detail))
            w.restarts += 1
            if index + 1 >= w.end or w.restarts > args.max_restarts:
                w.finished = True
            else:
                w.launch(index + 1)
        if args.progress and now > next_progress:
            done = sum(w.status.read()[1] for w in workers)
            print(f"  ... {done} calls, {time.monotonic() - began:.0f} s", flush=True)
            next_progress = now + args.progress
    elapsed = time.monotonic() - began

    counts = [sum(col) + extra[i] for i, col in enumerate(zip(*(w.status.read()[2][:len(names)] for w in workers)))]
    disrupted = [sum(col) for col in zip(*(w.status.read()[3][:len(names)] for w in workers))]
    findings = list(crashes)
    for w in workers:
        with open(w.findings_path) as f:
            findings += [json.loads(line) for line in f if line.strip()]
    print(f"{sum(counts)} calls in {elapsed:.1f} s; per family, calls and calls that reached a "
          f"disruptive action")
    width = max(len(x) for x in names)
    for name, count, hit in zip(names, counts, disrupted):
        print(f"  {name:<{width}}  {count:>9}  {hit:>9}")
    print(f"  {'all':<{width}}  {sum(counts):>9}  {sum(disrupted):>9}")
    missing = uncovered(families)
    if missing:
        print(f"public names no family calls: {', '.join(missing)}")
    print_findings(findings, args.limit)
    return 1 if findings else 0


def function_of(source):
    m = re.search(r"quorvel\.(\w+)\(", source.split("; ")[-1]) or re.search(r"(\w+)\(", source.split("; ")[-1])
    return m.group(1) if m else "?"


def print_findings(findings, limit):
    by_kind = {}
    for f in findings:
        by_kind[f["kind"]] = by_kind.get(f["kind"], 0) + 1
    print(f"findings: {len(findings)}" + (" (" + ", ".join(f"{k} {v}" for k, v in sorted(by_kind.items())) + ")"
                                          if findings else ""))
    groups = {}
    for f in findings:
        first_line = f["detail"].splitlines()[0] if f["detail"] else ""
        key = (f["kind"], f["family"], function_of(f["source"]), re.sub(r"\d+", "N", first_line)[:60])
        groups.setdefault(key, []).append(f)
    for shown, (key, items) in enumerate(sorted(groups.items(), key=lambda kv: -len(kv[1]))):
        if shown >= limit:
            print(f"... and {len(groups) - limit} more kinds of finding")
            break
        f = min(items, key=lambda item: (item["seed"], item["index"]))
        print(f"\nFINDING [{f['kind']}] x{len(items)} in {f['family']}: seed {f['seed']} call {f['index']}")
        code = shlex.quote(f"from fuzz.pool import *; {f['source']}")
        print(f"  PYTHONPATH=tests:{BUILD}:host python3 -c {code}")
        print(f"  replay: make fuzz FUZZ_REPLAY={f['seed']}:{f['index']}")
        for line in f["detail"].splitlines()[:30]:
            print(f"  | {line}")


def replay(call_id, families):
    from fuzz import runner
    seed, index = (int(x) for x in call_id.split(":"))
    call = runner.generate(seed, index, families)
    print(f"call {seed}:{index} ({call.family}):\n  from fuzz.pool import *; {call.source()}", flush=True)
    from fuzz import pool
    pool.DISRUPTED[0] = False
    findings = runner.check(call, seed, index)
    if pool.DISRUPTED[0]:
        print("a hook performed a disruptive action")
    for f in findings:
        print(f"FINDING [{f.kind}]: {f.detail}")
    if not findings:
        print("no finding")
    return 1 if findings else 0


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--calls", type=int, default=int(os.environ.get("FUZZ_CALLS", 10**6)))
    parser.add_argument("--seed", type=int, default=int(os.environ.get("FUZZ_SEED", 1)))
    parser.add_argument("--workers", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--family", action="append", default=[])
    parser.add_argument("--replay")
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--out")
    parser.add_argument("--hang", type=float, default=60.0, help="seconds without progress")
    parser.add_argument("--rss-mb", type=int, default=1024)
    parser.add_argument("--max-restarts", type=int, default=200)
    parser.add_argument("--limit", type=int, default=40, help="kinds of finding shown")
    parser.add_argument("--progress", type=float, default=30.0, help="seconds between progress lines")
    args = parser.parse_args(argv)
    if args.replay:
        return replay(args.replay, args.family)
    if args.list:
        from fuzz import runner
        for f in runner.FAMILIES.values():
            print(f"{f.name} (weight {f.weight}): {', '.join(f.covers)}")
        missing = uncovered(runner.FAMILIES)
        print(f"public names no family calls: {', '.join(missing) or 'none'}")
        return 0
    return drive(args)


if __name__ == "__main__":
    sys.exit(main())
