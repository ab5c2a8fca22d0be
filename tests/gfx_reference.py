"""SDL2_gfx's rotation called straight through ctypes, outside quorvel: the reference for what
quorvel's rotations hand to the library (the angle above all)."""
import ctypes
import ctypes.util

import numpy as np

ARGB8888 = 0x16362004  # SDL_PIXELFORMAT_ARGB8888


class SDLSurface(ctypes.Structure):
    _fields_ = [("flags", ctypes.c_uint32), ("format", ctypes.c_void_p), ("w", ctypes.c_int),
                ("h", ctypes.c_int), ("pitch", ctypes.c_int), ("pixels", ctypes.c_void_p)]


def _library(name):
    path = ctypes.util.find_library(name)
    if path is None:
        raise ImportError(f"lib{name} not found")
    return ctypes.CDLL(path)


_sdl = _library("SDL2-2.0")
_gfx = _library("SDL2_gfx-1.0")
_sdl.SDL_CreateRGBSurfaceWithFormatFrom.restype = ctypes.POINTER(SDLSurface)
_sdl.SDL_CreateRGBSurfaceWithFormatFrom.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                                    ctypes.c_int, ctypes.c_int, ctypes.c_uint32]
_sdl.SDL_FreeSurface.argtypes = [ctypes.POINTER(SDLSurface)]
_gfx.rotozoomSurface.restype = ctypes.POINTER(SDLSurface)
_gfx.rotozoomSurface.argtypes = [ctypes.POINTER(SDLSurface), ctypes.c_double, ctypes.c_double,
                                 ctypes.c_int]
_gfx.rotozoomSurfaceXY.restype = ctypes.POINTER(SDLSurface)
_gfx.rotozoomSurfaceXY.argtypes = [ctypes.POINTER(SDLSurface), ctypes.c_double, ctypes.c_double,
                                   ctypes.c_double, ctypes.c_int]


def rotozoom(words, angle, zoom_x=1.0, zoom_y=None):
    """An (h, w) array of ARGB words turned by `angle` degrees and zoomed, unsmoothed, by
    rotozoomSurface (one factor) or rotozoomSurfaceXY (two)."""
    src = np.ascontiguousarray(words, dtype=np.uint32)
    h, w = src.shape
    surface = _sdl.SDL_CreateRGBSurfaceWithFormatFrom(src.ctypes.data, w, h, 32, 4 * w, ARGB8888)
    if not surface:
        raise MemoryError("SDL_CreateRGBSurfaceWithFormatFrom failed")
    try:
        if zoom_y is None:
            result = _gfx.rotozoomSurface(surface, angle, zoom_x, 0)
        else:
            result = _gfx.rotozoomSurfaceXY(surface, angle, zoom_x, zoom_y, 0)
    finally:
        _sdl.SDL_FreeSurface(surface)
    if not result:
        raise MemoryError("rotozoomSurface failed")
    try:
        r = result.contents
        rows = (ctypes.c_uint8 * (r.pitch * r.h)).from_address(r.pixels)
        out = np.frombuffer(rows, dtype=np.uint32).reshape(r.h, r.pitch // 4)[:, :r.w].copy()
    finally:
        _sdl.SDL_FreeSurface(result)
    return out
