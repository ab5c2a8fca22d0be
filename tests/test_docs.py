"""The documentation: its examples run as written, and the guide covers the whole module."""
import os
import re

import pytest

import quorvel
from conftest import ROOT, run_python


def code_block(path, heading):
    """The first ```python block after `heading` in the Markdown file `path`."""
    with open(os.path.join(ROOT, path)) as f:
        text = f.read()
    section = text[text.index(heading):]
    return re.search(r"```python\n(.*?)```", section, re.S).group(1)


@pytest.mark.parametrize("path, heading", [("README.md", "## How a game runtime loads it"),
                                           ("docs/guide.md", "## Loading the module")])
def test_loading_example_runs(path, heading):
    example = code_block(path, heading)
    checks = ("\nassert quorvel._state()['screen'] is screen\n"
              "assert quorvel._bindings()['zelapi.draw_sprite_ext'] is zelapi.draw_sprite_ext\n"
              "print('loaded')\n")
    result = run_python(example + checks)
    assert result.returncode == 0, result.stderr
    assert result.stdout.split()[-1] == "loaded"


def test_guide_covers_every_public_name():
    with open(os.path.join(ROOT, "docs", "guide.md")) as f:
        guide = f.read()
    missing = [name for name in dir(quorvel) if not name.startswith("_")
               and not re.search(rf"`{re.escape(name)}[`(.]", guide)]
    assert not missing, f"docs/guide.md does not describe {missing}"


FORMS = ("colour value", "pixel value", "byte alpha", "opacit")


def stub_docstrings():
    import ast

    with open(os.path.join(ROOT, "quorvel", "__init__.pyi")) as f:
        tree = ast.parse(f.read())
    return {node.name: ast.get_docstring(node) or "" for node in tree.body if isinstance(node, ast.FunctionDef)}


def test_the_stub_says_each_functions_colour_forms_and_alpha_units_as_the_guide_does():
    """An IDE shows the stub: each function of the guide's colour table names there the same
    colour forms and alpha units as its row."""
    with open(os.path.join(ROOT, "docs", "guide.md")) as f:
        guide = f.read()
    table = guide[guide.index("| Function | Colour arguments"):]
    table = table[:table.index("\n\n")]
    docs = stub_docstrings()
    rows = re.findall(r"^\| `(\w+)\((.*)$", table, re.M)
    assert rows
    differing = {}
    for name, rest in rows:
        wanted = {form for form in FORMS if form in rest}
        if name.startswith("fast_draw_gradients_"):
            wanted.discard("byte alpha")  # the row contrasts its opacities with byte alphas
        missing = {form for form in wanted if form not in docs.get(name, "")}
        if missing:
            differing[name] = missing
    assert not differing
