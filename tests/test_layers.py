"""The include checker of tools/check_layers.py: the tree passes, and a wrong include fails."""
import os
import shutil
import sys

import pytest

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import check_layers  # noqa: E402


def test_tree_follows_the_layer_order():
    assert check_layers.faults(ROOT) == []


@pytest.fixture
def tree(tmp_path):
    """A copy of src/ in which a test may plant includes."""
    shutil.copytree(os.path.join(ROOT, "src"), tmp_path / "src")
    return tmp_path


def plant(tree, path, include):
    with open(tree / "src" / path, "a") as f:
        f.write(f'#include "{include}"\n')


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
