"""SDL2_gfx's rotation called straight through ctypes, outside quorvel: the reference for what
quorvel's rotations hand to the library (the angle above all)."""
import ctypes
import ctypes.util

import numpy as np
import pytest

ARGB8888 = 0x16362004  # SDL_PIXELFORMAT_ARGB8888


class SDLSurface(ctypes.Structure):
    _fields_ = [("flags", ctypes.c_uint32), ("format", ctypes.c_void_p), ("w", ctypes.c_int),
                ("h", ctypes.c_int), ("pitch", ctypes.c_int), ("pixels", ctypes.c_void_p)]


def _bind():
    """SDL2 and SDL2_gfx with the signatures used here, or None where either is missing."""
    paths = [ctypes.util.find_library(name) for name in ("SDL2-2.0", "SDL2_gfx-1.0")]
    if None in paths:
        return None
    sdl, gfx = (ctypes.CDLL(path) for path in paths)
    surface_p = ctypes.POINTER(SDLSurface)
    sdl.SDL_CreateRGBSurfaceWithFormatFrom.restype = surface_p
    sdl.SDL_CreateRGBSurfaceWithFormatFrom.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                                       ctypes.c_int, ctypes.c_int, ctypes.c_uint32]
    sdl.SDL_FreeSurface.argtypes = [surface_p]
    gfx.rotozoomSurface.restype = surface_p
    gfx.rotozoomSurface.argtypes = [surface_p, ctypes.c_double, ctypes.c_double, ctypes.c_int]
    gfx.rotozoomSurfaceXY.restype = surface_p
    gfx.rotozoomSurfaceXY.argtypes = [surface_p, ctypes.c_double, ctypes.c_double, ctypes.c_double,
                                      ctypes.c_int]
    return sdl, gfx


_LIBRARIES = _bind()


def rotozoom(words, angle, zoom_x=1.0, zoom_y=None):
    """An (h, w) array of ARGB words turned by `angle` degrees and zoomed, unsmoothed, by
    rotozoomSurface (one factor) or rotozoomSurfaceXY (two)."""
    if _LIBRARIES is None:
        pytest.skip("SDL2_gfx is not installed: no reference rotation")
    sdl, gfx = _LIBRARIES
    src = np.ascontiguousarray(words, dtype=np.uint32)
    h, w = src.shape
    surface = sdl.SDL_CreateRGBSurfaceWithFormatFrom(src.ctypes.data, w, h, 32, 4 * w, ARGB8888)
    if not surface:
        raise MemoryError("SDL_CreateRGBSurfaceWithFormatFrom failed")
    try:
        if zoom_y is None:
            result = gfx.rotozoomSurface(surface, angle, zoom_x, 0)
        else:
            result = gfx.rotozoomSurfaceXY(surface, angle, zoom_x, zoom_y, 0)
    finally:
        sdl.SDL_FreeSurface(surface)
    if not result:
        raise MemoryError("rotozoomSurface failed")
    try:
        r = result.contents
        rows = (ctypes.c_uint8 * (r.pitch * r.h)).from_address(r.pixels)
        out = np.frombuffer(rows, dtype=np.uint32).reshape(r.h, r.pitch // 4)[:, :r.w].copy()
    finally:
        sdl.SDL_FreeSurface(result)
    return out
