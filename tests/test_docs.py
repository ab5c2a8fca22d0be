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
    checks = ("\nimport quorvel_testhooks\n"
              "assert quorvel_testhooks.state()['screen'] is screen\n"
              "assert quorvel_testhooks.bindings()['zelapi.draw_sprite_ext'] is zelapi.draw_sprite_ext\n"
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


# ---- one source for each function's documentation ---------------------------------------

def gen_docs():
    import importlib.util

    found = importlib.util.spec_from_file_location("gen_docs", os.path.join(ROOT, "tools", "gen_docs.py"))
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


GEN = gen_docs()
ENTRIES = GEN.load()
PUBLIC_FUNCTIONS = sorted(name for name in dir(quorvel) if not name.startswith("_")
                          and callable(getattr(quorvel, name)) and not isinstance(getattr(quorvel, name), type))


def test_every_public_function_is_documented_in_the_one_source():
    lacking = [name for name in PUBLIC_FUNCTIONS if name not in ENTRIES]
    assert not lacking, (f"docs/functions.toml has no entry for {lacking}: add one (signature, "
                         "summary, colours/alpha where it takes them, text) and run tools/gen_docs.py")
    unknown = [name for name in ENTRIES if name not in PUBLIC_FUNCTIONS]
    assert not unknown, f"docs/functions.toml documents {unknown}, which the module lacks"


def test_the_doc_strings_stub_and_guide_table_are_written_from_the_source():
    stale = [os.path.relpath(path, ROOT) for path in GEN.stale(GEN.outputs(ENTRIES))]
    assert not stale, f"{stale} differ from docs/functions.toml: run /usr/bin/python3 tools/gen_docs.py"


@pytest.mark.parametrize("name", sorted(set(ENTRIES) & set(PUBLIC_FUNCTIONS)))
def test_help_shows_what_the_source_says(name):
    """The built module carries the source's text (no doc string of its own left in the
    function table), and its signature is the one the stub types."""
    import inspect

    function = getattr(quorvel, name)
    assert function.__doc__ == GEN.body(ENTRIES[name])
    assert f"{name}{inspect.signature(function)}" == GEN.text_signature(name, ENTRIES[name])


@pytest.mark.parametrize("name, says", [
    ("fast_draw_rectangle_color", ["opacity 0.0 to 1.0", "four colour values", "pixel value of the display",
                                   "A colour value is the scripts' colour 0xBBGGRR"]),
    ("fill_translucent", ["byte alpha", "pixel value of surface", "Not an opacity."]),
    ("fast_draw_gradient_v", ["colour values", "byte alpha", "rows y1 <= y < y2"]),
    ("part_type_direction", ["0 moves down the screen (growing y), 90 to the left"]),
    ("part_type_alpha3", ["opacities", "Not a byte alpha."]),
    ("rotoscale", ["counter-clockwise", "truncated toward zero"]),
])
def test_help_says_the_forms_units_and_directions(name, says):
    import pydoc

    text = " ".join(pydoc.render_doc(getattr(quorvel, name), renderer=pydoc.plaintext).split())
    for words in says:
        assert words in text, f"help({name}) does not say {words!r}"


def test_a_stub_edited_by_hand_is_found_stale(tmp_path, monkeypatch):
    with open(GEN.STUB, encoding="utf-8") as f:
        edited = f.read().replace("byte alpha", "alpha", 1)
    stub = tmp_path / "__init__.pyi"
    stub.write_text(edited, encoding="utf-8")
    monkeypatch.setattr(GEN, "STUB", str(stub))
    assert GEN.stale(GEN.outputs(ENTRIES)) == [str(stub)]
