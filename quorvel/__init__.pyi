"""Typing stub of the quorvel extension module."""
from typing import Any

import pygame

def breakable(*args: Any) -> None: ...
def init_subsystems(*args: Any) -> None: ...
def set_SDL_screen(screen: pygame.Surface, /) -> None: ...
def RegisterInstancesDict(
    instances: Any, base_type: Any, zero_type: Any, particlesystem_type: Any, /
) -> None: ...
def draw_sprite_ext(*args: Any) -> None:
    """Always raises NotImplementedError: the host runtime draws sprites."""
def _state() -> dict[str, Any]: ...
def fill_translucent(
    surface: pygame.Surface, x1: int, y1: int, x2: int, y2: int, color: int, alpha: int, /
) -> None:
    """Draw a rectangle, possibly with alpha blending."""
def fast_draw_gradient_v(
    surface: pygame.Surface, x1: int, y1: int, x2: int, y2: int, col_t: int, col_b: int, alpha: int, /
) -> None:
    """Draw a vertical gradient, with alpha blending."""
def fast_draw_gradients_vc(
    surface: pygame.Surface, x1: int, y1: int, x2: int, y2: int,
    col_t1: int, col_b1: int, alpha1: float, col_2: int, alpha2: float, /
) -> None:
    """Draw a vertical translucent gradient, then fill translucently."""
def fast_draw_gradients_vv(
    surface: pygame.Surface, x1: int, y1: int, x2: int, y2: int,
    col_t1: int, col_b1: int, alpha1: float, col_t2: int, col_b2: int, alpha2: float, /
) -> None:
    """Draw two vertical translucent gradients."""
def fast_draw_gradients_vcv(
    surface: pygame.Surface, x1: int, y1: int, x2: int, y2: int,
    col_t1: int, col_b1: int, alpha1: float, col_2: int, alpha2: float,
    col_t3: int, col_b3: int, alpha3: float, /
) -> None:
    """Draw a vertical gradient, a constant, and another vgrad, each alphablent."""
def fast_draw_gradients_vcvvc(
    surface: pygame.Surface, x1: int, y1: int, x2: int, y2: int,
    col_t1: int, col_b1: int, alpha1: float, col_2: int, alpha2: float,
    col_t3: int, col_b3: int, alpha3: float, col_t4: int, col_b4: int, alpha4: float,
    col_5: int, alpha5: float, /
) -> None:
    """More complex gradients."""
def fast_draw_rectangle_color(
    x1: int, y1: int, x2: int, y2: int, col_tl: int, col_tr: int, col_br: int, col_bl: int,
    alpha: float, outline: int, /
) -> None:
    """C core for draw_rectangle_color."""
def _simd_level() -> str:
    """The active SIMD level of the pixel kernels: 'scalar', 'sse2' or 'avx2'."""
def _set_simd_level(name: str, /) -> None:
    """Testing hook: sets the SIMD level, at most the highest available (CPU, QUORVEL_SIMD)."""
def _tint_surface(surface: pygame.Surface, tint: int, /) -> None:
    """Testing hook: Tint_Surface in place."""
def _translucentify(surface: pygame.Surface, alpha: int, /) -> None:
    """Testing hook: Translucentify in place."""
def _satusub(surface: pygame.Surface, val: int, /) -> None:
    """Testing hook: satusub over the Surface's whole buffer."""
def _flagged_blit(source: pygame.Surface, x: int, y: int, additive: int, /) -> tuple[int, int, int, int]:
    """Testing hook: flagged_blit onto the display; returns the destination rectangle after it."""
def _bench_kernel(name: str, level: str, surface: pygame.Surface, repeats: int, /) -> float:
    """Benchmarking hook: seconds for `repeats` runs of a pixel kernel over the Surface."""
