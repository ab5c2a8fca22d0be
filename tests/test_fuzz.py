"""The fuzzer's own checks: it reaches every public name, its calls are reproducible, and
its judge catches what it is there to catch (a SystemError, a write outside a subsurface,
SIMD levels that disagree, a crashed worker)."""
import os
import subprocess
import sys

import pytest

from conftest import HARNESS_PATHS, ROOT, run_python
from fuzz import runner
from fuzz.__main__ import uncovered
from fuzz.families import Call


def test_every_public_name_has_a_family():
    assert uncovered(runner.FAMILIES) == []


def test_a_call_is_a_function_of_seed_and_index():
    first = [runner.generate(7, i).source() for i in range(200)]
    assert first == [runner.generate(7, i).source() for i in range(200)]
    assert first != [runner.generate(8, i).source() for i in range(200)]
    assert {runner.generate(7, i).family for i in range(2000)} >= set(runner.FAMILIES) - {"selftest"}


def kinds(expr, setup=(), simd=False):
    return [f.kind for f in runner.check(Call(expr, setup, simd), 0, 0)]


@pytest.mark.parametrize("expr, expected", [
    ("quorvel.fill_translucent(guarded(32, 4, 4, 1), 0, 0, 9, 9, 0xFF, 128)", []),
    ("quorvel.fill_translucent(surface(8, 4, 4, 1), 0, 0, 9, 9, 0xFF, 128)", []),  # ValueError
    ("quorvel.ZelVar(1)[2**70]", []),
    ("quorvel.ZelVar(hostile(0, 'hash', 'raise')) == 1", []),
    ("(_ for _ in ()).throw(SystemError('error return without exception set'))", ["SystemError"]),
    ("(_ for _ in ()).throw(ValueError('x'))", []),
    ("(_ for _ in ()).throw(OSError('x'))", ["exception"]),
    ("guarded(32, 4, 4, 1).fill((1, 2, 3))", []),
    ("guarded(8, 3, 2, 1, nest=1).get_parent().fill(7)", ["outside-write"]),
    ("guarded(32, 4, 4, 1).get_abs_parent().fill((1, 2, 3), (7, 0, 1, 1))", ["outside-write"]),
])
def test_judge(expr, expected):
    assert kinds(expr) == expected


def test_a_value_error_wrapping_a_system_error_is_a_finding():
    setup = ["def f():\n try:\n  raise SystemError('inner')\n except SystemError:\n  raise ValueError('outer')"]
    assert kinds("f()", setup) == ["SystemError"]


@pytest.mark.skipif(len(runner.SIMD_LEVELS) < 2, reason="one SIMD level here")
def test_simd_levels_must_agree():
    same = "quorvel.fill_translucent(guarded(32, 9, 3, 1), 0, 0, 9, 3, 0x123456, 77)"
    assert kinds(same, simd=True) == []
    differs = "guarded(32, 4, 4, 1).fill((1, 1, 1) if quorvel._simd_level() == 'scalar' else (2, 2, 2))"
    assert kinds(differs, simd=True) == ["simd"]


RESTORED = """
import sys
sys.path.insert(0, TESTS)
import pygame
from fuzz import pool, runner
from fuzz.families import Call
for expr in ["hostile(0, 'int', 'quit').__int__()", "quorvel.set_SDL_screen(surface(32, 3, 3))",
             "pygame.display.set_mode((5, 3))", "noisy('raise')"]:
    runner.check(Call(expr), 0, 0)
    print(pygame.display.get_surface().get_size(), pool.HOOKS.state()["screen"] is pool.SCREEN,
          sys.stderr is pool.STDERR)
"""


def test_the_process_is_restored_after_a_call():
    result = run_python(RESTORED.replace("TESTS", repr(os.path.join(ROOT, "tests"))))
    assert result.returncode == 0, result.stderr
    assert result.stdout.splitlines() == ["(64, 48) True True"] * 4


def test_a_crashed_worker_is_reported_and_the_run_goes_on(tmp_path, monkeypatch):
    from fuzz.families import Family, selftest
    monkeypatch.setitem(runner.FAMILIES, "selftest", Family("selftest", selftest.selftest, (), 1.0))
    crashing = [i for i in range(40) if "string_at" in runner.generate(3, i, ["selftest"]).source()]
    assert crashing
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(HARNESS_PATHS), QUORVEL_FUZZ_SELFTEST="1")
    result = subprocess.run([sys.executable, os.path.join(ROOT, "tests", "fuzz"), "--family", "selftest",
                             "--calls", "40", "--workers", "2", "--seed", "3", "--out", str(tmp_path)],
                            capture_output=True, text=True, env=env, timeout=240)
    assert result.returncode == 1, result.stdout + result.stderr
    out = result.stdout
    assert "40 calls in" in out
    assert f"findings: {len(crashing)} (crash {len(crashing)})" in out
    assert f"seed 3 call {crashing[0]}" in out
    assert "string_at(0)" in out
