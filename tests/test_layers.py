"""The include checker of tools/check_layers.py: the tree passes, and a wrong include fails."""
import os
import shutil

import check_layers
import pytest
from conftest import ROOT


def test_tree_follows_the_layer_order():
    assert check_layers.faults(ROOT) == []


@pytest.fixture
def tree(tmp_path):
    """A copy of src/ and of the meson.build that names its include folder, in which a test
    may plant includes."""
    shutil.copytree(os.path.join(ROOT, "src"), tmp_path / "src")
    shutil.copy(os.path.join(ROOT, "meson.build"), tmp_path / "meson.build")
    return tmp_path


def plant(tree, path, include):
    """Appends `#include "include"` to src/path, or `#include <...>` for an include given
    with brackets."""
    written = include if include.startswith("<") else f'"{include}"'
    with open(tree / "src" / path, "a") as f:
        f.write(f"#include {written}\n")


@pytest.mark.parametrize("path, include, fault", [
    ("module/args.cpp", "values/zelvar.h", "values/ is not below module/"),
    ("pixels/fill_py.cpp", "records/sprite.h", "records/ is not below pixels/"),
    ("entry/quorvel.cpp", "testhooks/hooks.h", "testhooks/ is not below entry/"),
    ("records/sprite.cpp", "nowhere/x.h", "outside the layers"),
])
def test_include_up_the_order_fails(tree, path, include, fault):
    plant(tree, path, include)
    faults = check_layers.faults(tree)
    # The include itself; args.cpp including zelvar.h also closes a circle through zelvar.cpp.
    assert faults and faults[0].startswith(f"src/{path}:") and fault in faults[0], faults
    assert all(f.startswith("units that include each other") for f in faults[1:]), faults


@pytest.mark.parametrize("path, include", [
    ("pixels/kernels_scalar.cpp", "module/pyref.h"),
    ("pixels/blit.cpp", "pixels/functions_py.h"),
    ("pixels/blit.h", "<Python.h>"),
])
def test_python_in_a_kernel_fails(tree, path, include):
    plant(tree, path, include)
    faults = check_layers.faults(tree)
    assert len(faults) == 1 and faults[0].startswith(f"src/{path}:") and include in faults[0], faults


def test_python_in_a_ground_header_fails_its_kernels(tree):
    """A header of the ground that the kernels include may not take Python in: the check
    follows it, not its name."""
    plant(tree, "module/truncate.h", "module/pyref.h")
    kernels = {path for path, lines in check_layers.includes(tree).items()
               if check_layers.is_kernel(path)
               and any(target == "module/truncate.h" for _, _, target in lines)}
    faults = check_layers.faults(tree)
    assert kernels and {f.split(":")[0] for f in faults} == {f"src/{k}" for k in kernels}, faults
    assert all("module/truncate.h -> module/pyref.h -> <Python.h>" in f for f in faults), faults


@pytest.mark.parametrize("path, include, fault", [
    ("rooms/view.cpp", "rooms/../module/pyref.h", 'climbs out of its folder; write "module/pyref.h"'),
    ("rooms/view.cpp", "../module/pyref.h", 'climbs out of its folder; write "module/pyref.h"'),
    ("rooms/view.cpp", "frame.h", 'name it by its path from src/, "rooms/frame.h"'),
    ("rooms/view.cpp", "<module/pyref.h>", 'a header of the project is included as "module/pyref.h"'),
])
def test_an_include_not_spelled_by_its_path_from_src_fails(tree, path, include, fault):
    plant(tree, path, include)
    assert check_layers.faults(tree) == [f"src/{path}:{lines(tree, path)}: includes {include}: {fault}"]


def test_a_climb_is_judged_by_the_file_it_reaches(tree):
    plant(tree, "module/args.cpp", "module/../rooms/rooms.h")
    faults = check_layers.faults(tree)
    assert any("climbs out of its folder" in f for f in faults), faults
    assert any("includes rooms/rooms.h: rooms/ is not below module/" in f for f in faults), faults


def lines(tree, path):
    return (tree / "src" / path).read_text().count("\n")


def test_a_binding_may_use_python(tree):
    plant(tree, "pixels/fill_py.cpp", "module/host.h")
    assert check_layers.faults(tree) == []


def test_circle_within_a_folder_fails(tree):
    plant(tree, "records/compare.h", "records/numbering.h")
    plant(tree, "records/numbering.cpp", "records/compare.h")
    faults = check_layers.faults(tree)
    assert faults == ["units that include each other in a circle: "
                      "records/compare, records/numbering"], faults


def test_folder_outside_the_order_fails(tree):
    os.mkdir(tree / "src" / "extra")
    (tree / "src" / "extra" / "x.cpp").write_text('#include "module/pyref.h"\n')
    assert check_layers.faults(tree) == ["src/extra/x.cpp: folder extra/ has no place in the "
                                         "layer order"]
