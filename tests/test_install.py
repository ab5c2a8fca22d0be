"""The module builds and installs with pip into a venv that sees Debian's pygame (which meets
its pygame requirement, offline), imports from outside the source tree, and leaves the
checkout as it was. Slow (a full build), so it runs in CI or on request."""
import os
import subprocess

import pytest

from conftest import ROOT

pytestmark = pytest.mark.skipif(
    os.environ.get("CI") != "true" and os.environ.get("QUORVEL_INSTALL_TEST") != "1",
    reason="full pip build; runs in CI or with QUORVEL_INSTALL_TEST=1")


def git_status():
    """`git status --porcelain` of the checkout, None when the source is not a git checkout."""
    try:
        status = subprocess.run(["git", "-C", ROOT, "status", "--porcelain", "--untracked-files=all"],
                                capture_output=True, text=True, timeout=60)
    except OSError:
        return None
    return status.stdout if status.returncode == 0 else None


HOOKS = ["_set_simd_level", "_tint_surface", "_translucentify", "_satusub", "_flagged_blit",
         "_bench_kernel", "set_simd_level", "tint_surface", "flagged_blit", "bench_kernel"]


def test_pip_install_into_system_site_venv(tmp_path):
    venv = tmp_path / "venv"
    subprocess.run(["/usr/bin/python3", "-m", "venv", "--system-site-packages", str(venv)], check=True)
    python = str(venv / "bin" / "python")
    status_before = git_status()
    build = subprocess.run([python, "-m", "pip", "install", "--no-build-isolation", "--no-index", ROOT],
                           capture_output=True, text=True, timeout=600)
    assert build.returncode == 0, build.stdout + build.stderr
    assert git_status() == status_before, "the install changed the checkout"
    env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    code = ("import quorvel, os, sys; print(os.path.dirname(quorvel.__file__)); "
            "print(sorted(f for f in os.listdir(os.path.dirname(quorvel.__file__)) if not f.endswith('.so'))); "
            "from importlib.metadata import metadata; m = metadata('quorvel'); "
            "print(m['License'], m.get_all('Requires-Dist'))")
    run = subprocess.run([python, "-c", code], capture_output=True, text=True, cwd=tmp_path, env=env, timeout=60)
    assert run.returncode == 0, run.stderr
    where, files, meta = run.stdout.splitlines()
    assert where.startswith(str(venv))
    assert "__init__.pyi" in files and "py.typed" in files
    assert meta == """MIT ['pygame>=2.1; extra == "pygame"', 'pygame-ce>=2.5; extra == "pygame-ce"']"""
    # The test and benchmark hooks are installed neither as a module nor inside quorvel.
    code = ("import importlib.util, quorvel; print(importlib.util.find_spec('quorvel_testhooks')); "
            f"print([n for n in {HOOKS!r} if hasattr(quorvel, n)])")
    run = subprocess.run([python, "-c", code], capture_output=True, text=True, cwd=tmp_path, env=env, timeout=60)
    assert run.stdout.splitlines() == ["None", "[]"], run.stderr
    assert not list(venv.rglob("quorvel_testhooks*"))
