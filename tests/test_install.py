"""The module builds and installs with pip into a venv that sees Debian's pygame, and imports
from outside the source tree. Slow (a full build), so it runs in CI or on request."""
import os
import subprocess
import sys

import pytest

from conftest import ROOT

pytestmark = pytest.mark.skipif(
    os.environ.get("CI") != "true" and os.environ.get("QUORVEL_INSTALL_TEST") != "1",
    reason="full pip build; runs in CI or with QUORVEL_INSTALL_TEST=1")


def test_pip_install_into_system_site_venv(tmp_path):
    venv = tmp_path / "venv"
    subprocess.run(["/usr/bin/python3", "-m", "venv", "--system-site-packages", str(venv)], check=True)
    python = str(venv / "bin" / "python")
    build = subprocess.run([python, "-m", "pip", "install", "--no-build-isolation", "--no-index", ROOT],
                           capture_output=True, text=True, timeout=600)
    assert build.returncode == 0, build.stdout + build.stderr
    env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    code = ("import quorvel, os, sys; print(os.path.dirname(quorvel.__file__)); "
            "print(sorted(f for f in os.listdir(os.path.dirname(quorvel.__file__)) if not f.endswith('.so')))")
    run = subprocess.run([python, "-c", code], capture_output=True, text=True, cwd=tmp_path, env=env, timeout=60)
    assert run.returncode == 0, run.stderr
    where, files = run.stdout.splitlines()
    assert where.startswith(str(venv))
    assert "__init__.pyi" in files and "py.typed" in files
