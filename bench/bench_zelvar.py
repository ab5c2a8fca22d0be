"""ZelVar against the pure-Python variable a runtime without quorvel uses (bench/pyzelvar.py),
and its one-index read against a plain list read, the floor for any subscript."""
from harness import loop
from pyzelvar import PyZelVar
from quorvel import ZelVar

OPERATIONS = (
    ("v[k] read", "v[3]"),
    ("v[k] read beyond the extents", "v[40]"),
    ("v[k] = x inside the extents", "v[3] = 5"),
    ("v[i, j] read", "v[2, 1]"),
    ("v[i, j] = x inside the extents", "v[2, 1] = 5"),
    ("growing write to a new variable", "make(1)[9, 3] = 1"),
    ("construction", "make(1)"),
    ("v + 1", "v + 1"),
    ("2 + v (reflected)", "2 + v"),
    ("v - 1", "v - 1"),
    ("v * 2 (through floats)", "v * 2"),
    ("v += 1", "w += 1"),
    ("v == 1", "v == 1"),
    ("v < 2", "v < 2"),
    ("truth", "not v"),
    ("len(v)", "len(v)"),
    ("hash(v)", "hash(v)"),
    ("int(v)", "int(v)"),
    ("str(v)", "str(v)"),
)


def _names(make):
    """A 10 x 4 variable `v` with a value in every cell, a 1 x 1 variable `w`, and the type."""
    v = make(1)
    for j in range(4):
        for i in range(10):
            v[i, j] = i + j
    return {"v": v, "w": make(1), "make": make}


def run(bench, group):
    subject, baseline = _names(ZelVar), _names(PyZelVar)
    bench.compare("v[k] read", "ZelVar", "list", loop("v[3]", subject),
                  loop("v[3]", {"v": list(range(10))}), group=group)
    for name, stmt in OPERATIONS:
        bench.compare(name, "ZelVar", "pure-Python variable", loop(stmt, subject),
                      loop(stmt, baseline), group=group)
