"""Checks the includes of src/ against the layer order of docs/architecture.md.

Every `#include "folder/file"` of a file in src/FOLDER names a file of FOLDER itself or of a
folder below it in LAYERS; and no files include each other in a circle, a file and its
header (x.cpp, x.h) counting as one. Run as a script, it prints every fault and exits 1 if
there is one; faults(root) gives the list.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Ground first. Folders of one rank may not include each other.
LAYERS = [
    ("module",),
    ("pixels",),
    ("values",),
    ("records",),
    ("transforms",),
    ("particles",),
    ("rooms",),
    ("entry", "testhooks"),
]
RANK = {folder: rank for rank, folders in enumerate(LAYERS) for folder in folders}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def includes(src):
    """{path relative to src: [(line, included path)]} for every C++ source and header."""
    found = {}
    for folder, _, files in os.walk(src):
        for name in files:
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(folder, name)
            text = open(path, encoding="utf-8").read()
            rel = os.path.relpath(path, src).replace(os.sep, "/")
            found[rel] = [(text.count("\n", 0, m.start()) + 1, m.group(1))
                          for m in INCLUDE.finditer(text)]
    return found


def unit(path):
    """A file and its header as one node: "rooms/view.cpp" -> "rooms/view"."""
    return os.path.splitext(path)[0]


def order_faults(found):
    faults = []
    for path, lines in sorted(found.items()):
        folder = path.split("/")[0]
        if folder not in RANK:
            faults.append(f"src/{path}: folder {folder}/ has no place in the layer order")
            continue
        for line, target in lines:
            target_folder = target.split("/")[0]
            if target_folder == folder:
                continue
            if target_folder not in RANK:
                faults.append(f"src/{path}:{line}: includes {target}, outside the layers")
            elif RANK[target_folder] >= RANK[folder]:
                faults.append(f"src/{path}:{line}: includes {target}: {target_folder}/ is not "
                              f"below {folder}/")
    return faults


def circles(found):
    """The units that include each other in a circle: each strongly connected group of the
    include graph with more than one unit, sorted (Tarjan's algorithm)."""
    graph = {}
    for path, lines in found.items():
        graph.setdefault(unit(path), set()).update(
            unit(t) for _, t in lines if unit(t) != unit(path))
    index, low, on_stack, stack, groups = {}, {}, set(), [], []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for child in sorted(graph.get(node, ())):
            if child not in index:
                visit(child)
                low[node] = min(low[node], low[child])
            elif child in on_stack:
                low[node] = min(low[node], index[child])
        if low[node] == index[node]:
            group = []
            while not group or group[-1] != node:
                group.append(stack.pop())
                on_stack.discard(group[-1])
            if len(group) > 1:
                groups.append(sorted(group))

    for node in sorted(graph):
        if node not in index:
            visit(node)
    return sorted(groups)


def faults(root=ROOT):
    found = includes(os.path.join(root, "src"))
    result = order_faults(found)
    result += ["units that include each other in a circle: " + ", ".join(c) for c in circles(found)]
    return result


def main():
    result = faults()
    for fault in result:
        print(fault)
    return 1 if result else 0


if __name__ == "__main__":
    sys.exit(main())
