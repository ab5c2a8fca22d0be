"""`make play`: a window a person plays in, driven here through a virtual X server."""
import json
import os
import shutil
import subprocess
import sys
import sysconfig
import time

import pytest

import quorvel
from conftest import ROOT, SANITIZED

NEEDS_X = pytest.mark.skipif(not (shutil.which("Xvfb") and shutil.which("xdotool")),
                             reason="needs Xvfb and xdotool (tools/install-deps.sh --test installs them)")


def installed_quorvel():
    """Whether the quorvel under test is installed in the interpreter's packages (a venv row)
    rather than taken from a build directory of the checkout."""
    return os.path.abspath(quorvel.__file__).startswith(os.path.abspath(sysconfig.get_paths()["platlib"]) + os.sep)


def make_play(env, *variables):
    """`make play` as a person types it, on the interpreter, pygame and quorvel the tests run on."""
    command = ["make", "-s", "--no-print-directory", "-C", ROOT, "play", f"PYTHON={sys.executable}", *variables]
    if installed_quorvel():
        command.append("INSTALLED=1")
    elif SANITIZED:
        command.append("SANITIZE=1")
    env = {k: v for k, v in env.items() if k not in ("SDL_VIDEODRIVER", "MAKEFLAGS", "MAKELEVEL")}
    return subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


@pytest.fixture
def x_display():
    """A virtual X server on a free display number; its name (":N")."""
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "800x600x24", "-nolisten", "tcp"],
                              pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as f:
        number = f.readline().strip()
    yield f":{number}"
    server.terminate()
    server.wait(10)


def xdotool(display, *args):
    return subprocess.run(["xdotool", *args], env=dict(os.environ, DISPLAY=display),
                          capture_output=True, text=True, timeout=10)


def wait_for_window(display, process, seconds=60):
    """The game's window, found by the script's name in its class hint (this xdotool does not
    match SDL's UTF-8 titles), on a server where nothing else runs. SDL2 puts the name in the
    hint's instance part, SDL3 (also under SDL2's interface) in its class part."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline and process.poll() is None:
        found = xdotool(display, "search", "--classname", "--class", "run.py").stdout.split()
        if found:
            return found[0]
        time.sleep(0.2)
    return None


@NEEDS_X
def test_a_window_opens_the_arrows_fly_the_ship_and_escape_quits(x_display):
    picture = os.path.join(ROOT, "out", "demo.png")
    before = os.stat(picture).st_mtime_ns if os.path.exists(picture) else None
    game = make_play(dict(os.environ, DISPLAY=x_display), "FRAMES=20000", "PLAY_ARGS=--checksum")
    try:
        window = wait_for_window(x_display, game)
        if not window:
            game.kill()
            pytest.fail(f"no window appeared: {game.communicate(timeout=30)}")
        assert xdotool(x_display, "getwindowgeometry", window).stdout.split()[-1] == "640x480"
        xdotool(x_display, "windowfocus", window)
        xdotool(x_display, "keydown", "Up")
        time.sleep(1.0)
        xdotool(x_display, "keyup", "Up")
        xdotool(x_display, "key", "Escape")
        out, err = game.communicate(timeout=30)
    finally:
        game.kill()
    assert game.returncode == 0, err
    state = json.loads(out.splitlines()[-1])["state"]
    assert 0 < state["frame"] < 20000  # Escape ended it, not the frame limit
    assert state["ship"][1] < 100.0  # it starts at y = 100; Up climbs
    after = os.stat(picture).st_mtime_ns if os.path.exists(picture) else None
    assert after == before, "a played game wrote out/demo.png without being asked"


def test_without_a_display_one_line_says_what_to_do():
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    out, err = make_play(env).communicate(timeout=120)
    # pygame may warn on stderr before (pygame 2.6 on a CPU it was built without AVX2 for)
    message = [line for line in err.splitlines() if not line.startswith(("make:", "make["))
               and "Warning: " not in line]
    assert message == ["make play needs a display: run it from a desktop session (or with DISPLAY set, "
                       "e.g. under xvfb-run); `make demo` plays the recorded game without one"]
