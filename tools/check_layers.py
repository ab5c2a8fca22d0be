"""Checks the includes of src/ against the layer order of docs/architecture.md.

Each include is resolved as the compiler resolves it: `#include "x"` in the including file's
own folder first, then in the include folders the meson.build files give
(`include_directories(...)`), `#include <x>` in those folders alone. Then:

- a project header is included with quotes and by its path from src/ ("rooms/rooms.h"):
  `<rooms/rooms.h>` and `"module/../rooms/rooms.h"` compile, but hide where the file lies;
- a quoted include names a file of the project;
- every file in src/FOLDER includes files of FOLDER itself or of a folder below it in LAYERS;
- no files include each other in a circle, a file and its header (x.cpp, x.h) counting as one;
- the pixel kernels stay free of Python: in pixels/, only the bindings (named *_py.cpp,
  *_py.h) include a header that reaches Python, directly or through the headers it includes.

Run as a script, it prints every fault and exits 1 if there is one; faults(root) gives the list.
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
    ("entry",),
    ("testhooks",),
]
RANK = {folder: rank for rank, folders in enumerate(LAYERS) for folder in folders}

# The system headers that are Python.
PYTHON_HEADERS = {"Python.h", "structmember.h"}

INCLUDE = re.compile(r'^\s*#\s*include\s+(?:"([^"]+)"|<([^>]+)>)', re.MULTILINE)
INCLUDE_FOLDERS = re.compile(r"include_directories\(([^)]*)\)")
QUOTED = re.compile(r"'([^']*)'")


def include_folders(root):
    """The folders that the meson.build files under `root` give as include folders, as
    absolute paths, in the order found."""
    found = []
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if not d.startswith((".", "build")))
        if "meson.build" not in files:
            continue
        text = open(os.path.join(folder, "meson.build"), encoding="utf-8").read()
        for call in INCLUDE_FOLDERS.finditer(text):
            for name in QUOTED.findall(call.group(1)):
                path = os.path.normpath(os.path.join(folder, name))
                if path not in found:
                    found.append(path)
    return found


def resolve(path, quoted, written, folders):
    """The file that `#include "written"` (or `<written>`) in `path` names, or None if it
    is no file of these folders (a system header)."""
    search = ([os.path.dirname(path)] if quoted else []) + folders
    for folder in search:
        candidate = os.path.normpath(os.path.join(folder, written))
        if os.path.isfile(candidate):
            return candidate
    return None


def includes(root):
    """{path relative to src: [(line, written, target)]} for every C++ source and header of
    src/: `written` as it stands between the quotes or brackets ("<Python.h>" for a bracketed
    one), `target` the project file it resolves to relative to src/, or None."""
    src = os.path.join(root, "src")
    folders = include_folders(root)
    found = {}
    for folder, _, files in os.walk(src):
        for name in files:
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(folder, name)
            text = open(path, encoding="utf-8").read()
            lines = []
            for m in INCLUDE.finditer(text):
                quoted = m.group(1) is not None
                written = m.group(1) if quoted else f"<{m.group(2)}>"
                target = resolve(path, quoted, m.group(1) or m.group(2), folders)
                if target is not None:
                    target = os.path.relpath(target, src).replace(os.sep, "/")
                    if target.startswith("../"):
                        target = None
                lines.append((text.count("\n", 0, m.start()) + 1, written, target))
            found[os.path.relpath(path, src).replace(os.sep, "/")] = lines
    return found


def unit(path):
    """A file and its header as one node: "rooms/view.cpp" -> "rooms/view"."""
    return os.path.splitext(path)[0]


def spelling_faults(found):
    """Project headers included by brackets or by a path other than theirs from src/, and
    quoted includes of no project file."""
    faults = []
    for path, lines in sorted(found.items()):
        for line, written, target in lines:
            where = f"src/{path}:{line}: includes {written}"
            if written.startswith("<"):
                if target is not None:
                    faults.append(f'{where}: a header of the project is included as "{target}"')
            elif target is None:
                faults.append(f"{where}, which is no file of src/ (outside the layers)")
            elif ".." in written.split("/"):
                faults.append(f'{where}: climbs out of its folder; write "{target}"')
            elif written != target:
                faults.append(f'{where}: name it by its path from src/, "{target}"')
    return faults


def order_faults(found):
    faults = []
    for path, lines in sorted(found.items()):
        folder = path.split("/")[0]
        if folder not in RANK:
            faults.append(f"src/{path}: folder {folder}/ has no place in the layer order")
            continue
        for line, _, target in lines:
            if target is None:
                continue
            target_folder = target.split("/")[0]
            if target_folder == folder:
                continue
            if target_folder not in RANK:
                faults.append(f"src/{path}:{line}: includes {target}, outside the layers")
            elif RANK[target_folder] >= RANK[folder]:
                faults.append(f"src/{path}:{line}: includes {target}: {target_folder}/ is not "
                              f"below {folder}/")
    return faults


def is_binding(path):
    return os.path.splitext(path)[0].endswith("_py")


def is_kernel(path):
    return path.startswith("pixels/") and not is_binding(path)


def python_reached(found):
    """{path: the chain of includes by which it reaches Python}, for every file of src/ that
    includes Python directly or through the project headers it includes."""
    reached = {}
    for path, lines in found.items():
        for _, written, target in lines:
            if target is None and written[1:-1] in PYTHON_HEADERS:
                reached[path] = [written]
    changed = True
    while changed:
        changed = False
        for path, lines in sorted(found.items()):
            if path in reached:
                continue
            for _, _, target in lines:
                if target in reached:
                    reached[path] = [target] + reached[target]
                    changed = True
                    break
    return reached


def python_faults(found):
    """Includes by the kernels (the pixel files that are not bindings) of a binding or of a
    header outside the kernels that reaches Python. A kernel that includes a faulty kernel is
    not named again: the fault is reported where Python comes in."""
    reached = python_reached(found)
    faults = []
    for path, lines in sorted(found.items()):
        if not is_kernel(path):
            continue
        for line, written, target in lines:
            if target is not None and target.startswith("pixels/") and is_binding(target):
                faults.append(f"src/{path}:{line}: includes the binding {target}")
            elif target is None and written[1:-1] in PYTHON_HEADERS:
                faults.append(f"src/{path}:{line}: includes {written}: the kernels use no Python")
            elif target in reached and not is_kernel(target):
                chain = " -> ".join([target] + reached[target])
                faults.append(f"src/{path}:{line}: includes {target}: the kernels use no Python "
                              f"({chain})")
    return faults


def circles(found):
    """The units that include each other in a circle: each strongly connected group of the
    include graph with more than one unit, sorted (Tarjan's algorithm)."""
    graph = {}
    for path, lines in found.items():
        graph.setdefault(unit(path), set()).update(
            unit(t) for _, _, t in lines if t is not None and unit(t) != unit(path))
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
    found = includes(root)
    result = spelling_faults(found) + order_faults(found) + python_faults(found)
    result += ["units that include each other in a circle: " + ", ".join(c) for c in circles(found)]
    return result


def main():
    result = faults()
    for fault in result:
        print(fault)
    return 1 if result else 0


if __name__ == "__main__":
    sys.exit(main())
