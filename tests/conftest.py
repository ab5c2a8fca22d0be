"""Test harness: a headless 640 x 480 32-bit display, the host stand-in registered before
quorvel is imported, and quorvel imported from the build tree."""
import copy
import os
import pickle
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
os.environ.setdefault("SDL_VIDEODRIVER", "dummy")
os.environ.setdefault("SDL_AUDIODRIVER", "dummy")
os.environ.setdefault("PYGAME_HIDE_SUPPORT_PROMPT", "1")
# The host's loader draws placeholder pictures for resources without files, here and in
# every interpreter the tests start.
os.environ.setdefault("ZEL6_PLACEHOLDERS", "1")
HARNESS_PATHS = [os.path.join(ROOT, os.environ.get("QUORVEL_BUILD", "build")), os.path.join(ROOT, "host")]
for path in reversed(HARNESS_PATHS):
    if path not in sys.path:
        sys.path.insert(0, path)

# Under the sanitizer build (its runtime preloaded), freed memory is held in quarantine, so
# the resident size grows with every allocation and says nothing about leaks.
SANITIZED = "libasan" in os.environ.get("LD_PRELOAD", "")

import pygame  # noqa: E402
import pytest  # noqa: E402

import zel6  # noqa: E402,F401  (host modules first: quorvel takes them at import)
import zelapi  # noqa: E402

# pygame's Surface type as its messages name it: pygame.Surface on pygame 2.1, pygame.surface.Surface
# on pygame 2.6 and pygame-ce.
SURFACE_NAME = f"{pygame.Surface.__module__}.{pygame.Surface.__name__}"

pygame.display.init()
SCREEN = pygame.display.set_mode((640, 480), 0, 32)

import quorvel  # noqa: E402
import quorvel_testhooks  # noqa: E402

zelapi.boot(SCREEN)

import roomkit  # noqa: E402  (takes the host's drawing functions as booted)

# The SIMD levels of the pixel kernels on this architecture, lowest first, and those this
# machine runs (up to the level quorvel starts at).
SIMD_LEVELS = quorvel_testhooks.simd_levels()
AVAILABLE_SIMD_LEVELS = SIMD_LEVELS[: SIMD_LEVELS.index(quorvel._simd_level()) + 1]


@pytest.fixture(params=SIMD_LEVELS)
def level(request):
    """Each SIMD level in turn, set for the test and restored after it; skipped where the
    machine lacks it."""
    if request.param not in AVAILABLE_SIMD_LEVELS:
        pytest.skip(f"{request.param} is not available here")
    saved = quorvel._simd_level()
    quorvel_testhooks.set_simd_level(request.param)
    yield request.param
    quorvel_testhooks.set_simd_level(saved)


@pytest.fixture
def screen():
    """The display, cleared to black, registered with quorvel again after the test."""
    SCREEN.fill((0, 0, 0))
    yield SCREEN
    quorvel.set_SDL_screen(SCREEN)


@pytest.fixture
def host():
    """The host wiring, restored after a test that rebinds it."""
    yield zelapi
    zelapi.boot(SCREEN)


def reset_host():
    """No room, no self, an empty self stack and the default drawing colour."""
    zelapi.room = None
    zelapi.self = None
    zelapi.py_self_stack.clear()
    zelapi.py_draw_props.color, zelapi.py_draw_props.alpha = (255, 255, 255), 1.0


@pytest.fixture
def game(screen, monkeypatch):
    """A fresh, empty zel6.game (zelapi's alias too) and a clean host; the game, the view's
    scale, the frame clock and the host's drawing functions put back afterwards."""
    fresh = zel6.Game()
    monkeypatch.setattr(zel6, "game", fresh)
    monkeypatch.setattr(zelapi, "game", fresh)
    reset_host()
    yield fresh
    reset_host()
    zel6.view_xscale = zel6.view_yscale = 1.0
    quorvel_testhooks.set_frame_clock(None)
    roomkit.bind(False)


# Every way a value is saved or copied: pickle at each protocol, copy.copy, copy.deepcopy.
ROUND_TRIPS = ([pytest.param(lambda o, p=p: pickle.loads(pickle.dumps(o, p)), id=f"pickle{p}")
                for p in range(pickle.HIGHEST_PROTOCOL + 1)]
               + [pytest.param(copy.copy, id="copy"), pytest.param(copy.deepcopy, id="deepcopy")])


def run_python(code, **env):
    """Runs `code` in a fresh interpreter with the test harness's paths; returns the result."""
    import subprocess

    full_env = dict(os.environ, PYTHONPATH=os.pathsep.join(HARNESS_PATHS), **env)
    return subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                          env=full_env, timeout=60)
