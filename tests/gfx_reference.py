"""SDL2_gfx's rotation and smoothed zoom, the reference for what quorvel's rotations hand to it
(the angle above all) and for the bytes of its smoothed zoom. It runs in an interpreter of its own, through ctypes: the tested process keeps the one
SDL that pygame loaded, and never maps SDL2_gfx."""
import struct
import subprocess
import sys

import numpy as np
import pytest

# In: w, h, angle, zoom x, zoom y, whether both zooms are used, whether it is the smoothed zoom
# (zoomSurface) instead of a rotation; then w * h ARGB words.
# Out: w, h, pitch of the result; then its pitch * h bytes. Exit status 3: no SDL2_gfx.
REQUEST, REPLY = struct.Struct("<iiddd??"), struct.Struct("<iii")

CHILD = r"""
import ctypes, ctypes.util, struct, sys

class Surface(ctypes.Structure):
    _fields_ = [("flags", ctypes.c_uint32), ("format", ctypes.c_void_p), ("w", ctypes.c_int),
                ("h", ctypes.c_int), ("pitch", ctypes.c_int), ("pixels", ctypes.c_void_p)]

paths = [ctypes.util.find_library(name) for name in ("SDL2-2.0", "SDL2_gfx-1.0")]
if None in paths:
    sys.exit(3)
sdl, gfx = (ctypes.CDLL(path) for path in paths)
surface_p = ctypes.POINTER(Surface)
sdl.SDL_CreateRGBSurfaceWithFormatFrom.restype = surface_p
sdl.SDL_CreateRGBSurfaceWithFormatFrom.argtypes = [ctypes.c_void_p] + [ctypes.c_int] * 4 + [
    ctypes.c_uint32]
sdl.SDL_FreeSurface.argtypes = [surface_p]
gfx.rotozoomSurface.restype = gfx.rotozoomSurfaceXY.restype = surface_p
gfx.zoomSurface.restype = surface_p
gfx.rotozoomSurface.argtypes = [surface_p, ctypes.c_double, ctypes.c_double, ctypes.c_int]
gfx.rotozoomSurfaceXY.argtypes = [surface_p] + [ctypes.c_double] * 3 + [ctypes.c_int]
gfx.zoomSurface.argtypes = [surface_p, ctypes.c_double, ctypes.c_double, ctypes.c_int]

request = struct.Struct("<iiddd??")
data = sys.stdin.buffer.read()
w, h, angle, zoom_x, zoom_y, both, smooth_zoom = request.unpack_from(data)
pixels = ctypes.create_string_buffer(data[request.size:], 4 * w * h)
source = sdl.SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, 4 * w, 0x16362004)  # ARGB8888
if smooth_zoom:
    result = gfx.zoomSurface(source, zoom_x, zoom_y, 1)
elif both:
    result = gfx.rotozoomSurfaceXY(source, angle, zoom_x, zoom_y, 0)
else:
    result = gfx.rotozoomSurface(source, angle, zoom_x, 0)
r = result.contents
sys.stdout.buffer.write(struct.pack("<iii", r.w, r.h, r.pitch) + ctypes.string_at(r.pixels, r.pitch * r.h))
"""


def rotozoom(words, angle, zoom_x=1.0, zoom_y=None):
    """An (h, w) array of ARGB words turned by `angle` degrees and zoomed, unsmoothed, by
    rotozoomSurface (one factor) or rotozoomSurfaceXY (two)."""
    return _reference(words, angle, zoom_x, zoom_x if zoom_y is None else zoom_y,
                      zoom_y is not None, False)


def smooth_zoom(words, zoom_x, zoom_y):
    """An (h, w) array of ARGB words zoomed by (zoom_x, zoom_y) with smoothing, by zoomSurface."""
    return _reference(words, 0.0, zoom_x, zoom_y, True, True)


def _reference(words, angle, zoom_x, zoom_y, both, smooth):
    src = np.ascontiguousarray(words, dtype=np.uint32)
    h, w = src.shape
    request = REQUEST.pack(w, h, angle, zoom_x, zoom_y, both, smooth)
    done = subprocess.run([sys.executable, "-c", CHILD], input=request + src.tobytes(),
                          capture_output=True, timeout=60)
    if done.returncode == 3:
        pytest.skip("SDL2_gfx is not installed: no reference rotation or zoom")
    assert done.returncode == 0, done.stderr.decode()
    rw, rh, pitch = REPLY.unpack_from(done.stdout)
    rows = np.frombuffer(done.stdout, dtype=np.uint32, offset=REPLY.size).reshape(rh, pitch // 4)
    return rows[:, :rw].copy()
