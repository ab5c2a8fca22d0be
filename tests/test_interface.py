"""The module as a user meets it: signatures in help() and inspect.signature beside the doc
strings, the version, the typing stub agreeing with the module, and message lines going
through sys.stdout and sys.stderr."""
import contextlib
import importlib.util
import inspect
import io
import os
import pydoc
import re
import types

import pygame
import pytest

import quorvel
from conftest import ROOT

found = importlib.util.spec_from_file_location("check_stub", os.path.join(ROOT, "tools", "check_stub.py"))
check_stub = importlib.util.module_from_spec(found)
found.loader.exec_module(check_stub)

STUB = os.path.join(ROOT, "quorvel", "__init__.pyi")


def public_callables():
    """Every public function and type of the module, and the methods of its own types."""
    for name in sorted(dir(quorvel)):
        obj = getattr(quorvel, name)
        if name.startswith("_") or not callable(obj):
            continue
        yield name, obj
        if isinstance(obj, type):
            for attr, member in vars(obj).items():
                if isinstance(member, (types.MethodDescriptorType, types.WrapperDescriptorType)):
                    yield f"{name}.{attr}", member


@pytest.mark.parametrize("name, obj", list(public_callables()), ids=lambda v: v if isinstance(v, str) else "")
def test_every_public_callable_has_a_signature(name, obj):
    inspect.signature(obj)


def test_help_shows_the_parameters_and_the_doc_string():
    text = pydoc.render_doc(quorvel.fill_translucent, renderer=pydoc.plaintext)
    assert "fill_translucent(surface, x1, y1, x2, y2, color, alpha, /)" in text
    assert "Draw a rectangle, possibly with alpha blending." in text
    assert list(inspect.signature(quorvel.fill_translucent).parameters) == [
        "surface", "x1", "y1", "x2", "y2", "color", "alpha"]


# The doc strings as the runtime documents them: the signature is not part of __doc__.
DOCS = {
    "breakable": "A hook for GDB.",
    "fast_draw_gradient_v": "Draw a vertical gradient, with alpha blending.",
    "fast_draw_gradients_vc": "Draw a vertical translucent gradient, then fill translucently.",
    "fast_draw_gradients_vv": "Draw two vertical translucent gradients.",
    "fast_draw_gradients_vcv": "Draw a vertical gradient, a constant, and another vgrad, each alphablent.",
    "fast_draw_gradients_vcvvc": "More complex gradients.",
    "fast_draw_rectangle_color": "C core for draw_rectangle_color.",
    "fill_translucent": "Draw a rectangle, possibly with alpha blending.",
    "init_subsystems": "Initialize the subsystem variables.",
    "flip_vh": "Flip a surface.",
    "flip_v": "Flip a surface.",
    "flip_h": "Flip a surface.",
    "rotoscale": "Rotate and scale a Pygame surface; return a new Pygame surface.",
    "scale": "Scale a Pygame surface.",
    "set_SDL_screen": "Store the SDL screen in a C variable.",
    "RegisterInstancesDict": "Store data for InstanceList.",
    "ZelSprite_from_surface": "Create a new ZelSprite from a Pygame surface.",
    "draw_sprite_ext": "Draw a sprite.",
    "draw_rectangle": "Draw a rectangle.",
    "ZelVar": "Zel-compatible magical variable",
    "ZelSprite": "Zel-compatible sprites.",
    "BackgroundData": "Zel-compatible backgrounds.",
    "RoomTileData": "Zel-compatible room tile entries.",
    "Floatlist8": "A list of 8 floats.",
    "Beancounter": "A counter.",
}


@pytest.mark.parametrize("name, doc", DOCS.items())
def test_doc_strings_stay_as_documented(name, doc):
    """A type's doc string stands as documented; a function's opens with its documented
    sentence on a line of its own, followed by what docs/functions.toml says of it."""
    obj = getattr(quorvel, name)
    if isinstance(obj, type):
        assert obj.__doc__ == doc
    else:
        assert obj.__doc__.split("\n")[0] == doc


def test_record_methods_keep_their_doc_strings():
    assert quorvel.ZelSprite.__setstate__.__doc__ == "Unpickler"
    assert quorvel.BackgroundData.__setstate__.__doc__ == "Unpickler"
    assert quorvel.ZelSprite.__reduce__.__doc__ is None
    assert str(inspect.signature(quorvel.ZelSprite.__setstate__)) == "(self, state, /)"


def test_module_doc_string_and_version():
    assert "zel6" in quorvel.__doc__ and "set_SDL_screen" in quorvel.__doc__
    with open(os.path.join(ROOT, "meson.build"), encoding="utf-8") as f:
        version = re.search(r"project\('quorvel'.*?version: '([^']+)'", f.read(), re.S).group(1)
    assert quorvel.__version__ == version


# ---- the typing stub -------------------------------------------------------------------

def test_the_stub_agrees_with_the_module():
    assert check_stub.mismatches(STUB, quorvel) == []


with open(STUB, encoding="utf-8") as _f:
    STUB_TEXT = _f.read()


@pytest.mark.parametrize("old, new, reported", [
    ("def flip_v(surface: pygame.surface.Surface, /)", "def flip_v(image: pygame.surface.Surface, /)", "flip_v"),
    ("def flip_h(surface: pygame.surface.Surface, /)", "def flip_h(surface: pygame.surface.Surface)", "flip_h"),
    ("name: Any = None, /) -> ZelSprite", "name: Any, /) -> ZelSprite", "ZelSprite_from_surface"),
    ("def set_SDL_screen(screen: pygame.surface.Surface, /)", "def set_SDL_screen()", "set_SDL_screen"),
    ("def breakable(*args: Any) -> None:", "if True:", "breakable"),  # its doc string stays behind
    ("def breakable(*args: Any) -> None:", "class breakable:", "breakable"),
    ("def _simd_level() -> str:", "def _gone() -> None: ...\ndef _simd_level() -> str:", "_gone"),
    ("def _simd_level() -> str:\n    \"\"\"The active SIMD level of the pixel kernels: 'scalar', 'sse2' or 'avx2'.\"\"\"\n",
     "", "_simd_level"),
    ("def __sizeof__(self) -> int: ...", "def __sizeof__(self, deep: bool) -> int: ...", "ZelVar.__sizeof__"),
    ("    def __setstate__(self, state: Sequence[float], /) -> None: ...\n", "", "Floatlist8.__setstate__"),
    ("    def __init__(self, value: Any, /) -> None: ...\n", "", "ZelVar()"),
    ("    locked: int\n", "", "RoomTileData.locked"),
    ("class Beancounter:\n", "class Beancounter:\n    count: int\n", "Beancounter.count"),
    ("__version__: str\n", "", "__version__"),
    ("@type_check_only\nclass _Particle:", "class _Particle:", "_Particle"),
    ("def flip_v(surface", "@type_check_only\ndef flip_v(surface", "flip_v"),
    # A slot the type does not fill: found on object, its wrapper would confirm nothing.
    ("class Beancounter:\n", "class Beancounter:\n    def __hash__(self) -> int: ...\n",
     "Beancounter.__hash__"),
    ("class Beancounter:\n", "class Beancounter:\n    def __len__(self) -> int: ...\n",
     "Beancounter.__len__"),
], ids=["renamed", "not-positional-only", "optional-made-required", "dropped-parameter",
        "missing-function", "function-as-class", "private-in-stub-only", "private-in-module-only",
        "method-parameters", "missing-method", "constructor", "missing-field", "extra-field",
        "missing-value", "stub-only-class-unmarked", "runtime-name-marked-stub-only",
        "inherited-slot", "missing-slot"])
def test_the_check_reports_a_wrong_stub(tmp_path, old, new, reported):
    assert old in STUB_TEXT
    wrong = tmp_path / "__init__.pyi"
    wrong.write_text(STUB_TEXT.replace(old, new, 1), encoding="utf-8")
    problems = check_stub.mismatches(str(wrong), quorvel)
    assert problems and all(p.startswith(reported + ":") for p in problems), problems


def test_the_check_fails_make_test_on_a_mismatch(tmp_path, monkeypatch):
    wrong = tmp_path / "__init__.pyi"
    wrong.write_text(STUB_TEXT.replace("def flip_v(surface", "def flip_v(image"), encoding="utf-8")
    monkeypatch.setattr(check_stub, "STUB", str(wrong))
    with contextlib.redirect_stdout(io.StringIO()) as out:
        assert check_stub.main() == 1
    assert "flip_v: stub (image, /) but runtime (surface, /)" in out.getvalue()


# ---- message lines ---------------------------------------------------------------------

def test_messages_keep_their_order_with_the_script_output(capsys):
    print("before")
    quorvel.breakable()
    print("after")
    assert capsys.readouterr().out == "before\nbreakable\nafter\n"


def test_messages_follow_a_redirection():
    out, err = io.StringIO(), io.StringIO()
    with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
        quorvel.breakable()
        v = quorvel.ZelVar(1)
        del v[0]
        sprite = quorvel.ZelSprite()
        with pytest.raises(IndexError):
            quorvel.sprite_scalecache_add(sprite, "k", 0, 1, 1, 0, None, 0, 255, 0)
        with pytest.raises(ValueError):
            quorvel.flip_h(pygame.Surface((2, 2), 0, 16))
    assert out.getvalue() == "breakable\nAssigning a blank val\n"
    assert err.getvalue() == "sequence error.\nCannot horizontally flip non-32-bit surfaces.\n"
