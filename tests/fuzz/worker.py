"""A fuzzing worker: runs calls `start` .. `start + calls - 1` of seed `seed`.

Before each call it writes the call's index and source into the status file, and after it
the per-family counts of calls and of calls that reached a disruptive action, so that the driver can name the call that crashed the process; each
finding is appended to the findings file (one JSON object per line) as it is made.
"""
import argparse
import faulthandler
import gc
import json
import mmap
import os
import struct
import sys
import warnings

STATUS_SIZE = 1 << 16
MAX_FAMILIES = 64
# index of the running call (-1: finished), calls done, per-family counts of calls and of calls
# that reached a disruptive action, source length
HEAD = struct.Struct(f"<qq{MAX_FAMILIES}q{MAX_FAMILIES}qi")


class Status:
    """The status file, shared with the driver through mmap."""

    def __init__(self, path, create=False):
        if create:
            with open(path, "wb") as f:
                f.write(b"\0" * STATUS_SIZE)
        self.file = open(path, "r+b")
        self.map = mmap.mmap(self.file.fileno(), STATUS_SIZE)

    def write_call(self, index, source):
        data = source.encode("utf-8", "backslashreplace")[:STATUS_SIZE - HEAD.size]
        self.map[HEAD.size:HEAD.size + len(data)] = data
        struct.pack_into("<q", self.map, 0, index)
        struct.pack_into("<i", self.map, HEAD.size - 4, len(data))

    def write_counts(self, done, counts, disrupted):
        struct.pack_into(f"<q{2 * MAX_FAMILIES}q", self.map, 8, done, *counts, *disrupted)

    def finish(self):
        struct.pack_into("<q", self.map, 0, -1)

    def read(self):
        index, done, *rest = HEAD.unpack_from(self.map, 0)
        counts, disrupted = rest[:MAX_FAMILIES], rest[MAX_FAMILIES:2 * MAX_FAMILIES]
        length = rest[2 * MAX_FAMILIES]
        source = bytes(self.map[HEAD.size:HEAD.size + length]).decode("utf-8", "replace")
        return index, done, counts, disrupted, source


def main(argv=None):
    parser = argparse.ArgumentParser()
    parser.add_argument("--seed", type=int, required=True)
    parser.add_argument("--start", type=int, default=0)
    parser.add_argument("--calls", type=int, required=True)
    parser.add_argument("--status", required=True)
    parser.add_argument("--findings", required=True)
    parser.add_argument("--family", action="append", default=[])
    args = parser.parse_args(argv)

    faulthandler.enable(file=sys.__stderr__)
    warnings.simplefilter("ignore")
    from fuzz import runner

    # The module's diagnostic lines are expected under fuzzing; sanitizer reports and fatal
    # errors still reach file descriptor 2.
    sys.stderr = sys.stdout = open(os.devnull, "w")
    from fuzz import pool
    pool.STDERR = sys.stderr
    status = Status(args.status)
    names = list(runner.FAMILIES)
    _, done, counts, disrupted, _ = status.read()
    counts, disrupted = list(counts), list(disrupted)
    with open(args.findings, "a") as out:
        for index in range(args.start, args.start + args.calls):
            call = runner.generate(args.seed, index, args.family)
            status.write_call(index, call.source())
            pool.DISRUPTED[0] = False
            for finding in runner.check(call, args.seed, index):
                out.write(json.dumps(finding.as_dict()) + "\n")
                out.flush()
            counts[names.index(call.family)] += 1
            disrupted[names.index(call.family)] += pool.DISRUPTED[0]
            done += 1
            status.write_counts(done, counts, disrupted)
            if index % 200 == 199:
                gc.collect()
    status.finish()
    # No interpreter shutdown: finalisers of hostile objects left to it would act then.
    os._exit(0)


if __name__ == "__main__":
    main()
