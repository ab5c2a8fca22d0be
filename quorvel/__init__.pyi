"""Typing stub of the quorvel extension module."""
from typing import Any, ClassVar, Iterable, Sequence, SupportsIndex, type_check_only

import pygame.surface

__version__: str

def breakable(*args: Any) -> None: ...
def init_subsystems(*args: Any) -> None: ...
def set_SDL_screen(screen: pygame.surface.Surface, /) -> None: ...
def RegisterInstancesDict(
    instances: Any, base_type: Any, zero_type: Any, particlesystem_type: Any, /
) -> None: ...
def ZelSprite_from_surface(surface: pygame.surface.Surface, name: Any = ..., /) -> ZelSprite:
    """Create a new ZelSprite from a Pygame surface."""
def draw_sprite_ext(
    sprite: ZelSprite, subimg: Any, x: float, y: float, xscale: float, yscale: float,
    angle: float, colour: Any, alpha: float, /
) -> None:
    """Draw a sprite.

    colour: a colour value (0xBBGGRR, its low 24 bits) or an (r, g, b) sequence, multiplying
    the frame's colours. alpha: an opacity 0.0 to 1.0, rounded to a byte.
    """
def Room_Draw(room: Any, surface: pygame.surface.Surface, /) -> None:
    """Draw the current room."""
def set_frame_stats(on: Any, /) -> None:
    """Record where the time of each frame of Room_Draw goes (on), or stop and forget it."""
def frame_stats() -> dict[str, Any] | None:
    """The last frame's statistics while they are recorded, else None."""
def Room_DrawBackgrounds(room: Any, surface: pygame.surface.Surface, x: float, y: float, /) -> None:
    """Draw the room's colour, backgrounds and (with views on) tiles as seen from room point (x, y) at the view scale."""
def draw_rectangle(x1: float, y1: float, x2: float, y2: float, outline: float = ..., /) -> None:
    """Draw a rectangle.

    Room coordinates, through the current view of zelapi.room. The colour and alpha are
    zelapi.py_draw_props.color (at opacity 1.0 whatever pygame's fill takes, otherwise made a
    pixel value of the display) and .alpha, an opacity 0.0 to 1.0 (below 1.0 blended with
    the byte alpha trunc(255 * alpha)).
    """
def _state() -> dict[str, Any]: ...
def _bindings() -> dict[str, Any]: ...
def _empty_ZelVar() -> ZelVar:
    """A ZelVar of one empty cell, as unpickling makes it before __setstate__."""
def _random_state(state: int | None = None, /) -> int:
    """The 48-bit state of the particles' random numbers, as an int; given one, set it
    instead (and still return the state it replaced). Saved games keep it."""
def _particle_state(particle: _Particle, /) -> tuple[Any, ...]:
    """The particle's fields but its counter, as a tuple: (type, x, y, direction, speed, xvel,
    yvel, size, ttl, startcolor, halfcolor, endcolor, lifespan, angle). Saved games keep
    particles through it."""
def _particle_restore(state: tuple[Any, ...], /) -> _Particle:
    """A new particle with the fields of a tuple that _particle_state gave, counted by no
    counter."""

class ZelVar:
    """Zel-compatible magical variable: a scalar (its first cell, v[0]) that is also a one- or
    two-dimensional array growing on assignment (v[k], v[i, j]). Attributes, hash, str, calls,
    arithmetic, truth and comparisons act on the first cell's value."""

    def __init__(self, value: Any, /) -> None: ...
    def __getitem__(self, key: Any, /) -> Any: ...
    def __setitem__(self, key: Any, value: Any, /) -> None: ...
    def __delitem__(self, key: Any, /) -> None: ...
    def __len__(self) -> int: ...
    def __getattribute__(self, name: str, /) -> Any: ...
    def __setattr__(self, name: str, value: Any, /) -> None: ...
    def __call__(self, *args: Any, **kwargs: Any) -> Any: ...
    def __add__(self, value: Any, /) -> Any: ...
    def __radd__(self, value: Any, /) -> Any: ...
    def __iadd__(self, value: Any, /) -> ZelVar: ...
    def __sub__(self, value: Any, /) -> Any: ...
    def __rsub__(self, value: Any, /) -> Any: ...
    def __mul__(self, value: Any, /) -> float: ...
    def __rmul__(self, value: Any, /) -> float: ...
    def __truediv__(self, value: Any, /) -> Any: ...
    def __rtruediv__(self, value: Any, /) -> Any: ...
    def __mod__(self, value: Any, /) -> Any: ...
    def __rmod__(self, value: Any, /) -> Any: ...
    def __and__(self, value: Any, /) -> Any: ...
    def __rand__(self, value: Any, /) -> Any: ...
    def __xor__(self, value: Any, /) -> Any: ...
    def __rxor__(self, value: Any, /) -> Any: ...
    def __or__(self, value: Any, /) -> Any: ...
    def __ror__(self, value: Any, /) -> Any: ...
    def __neg__(self) -> Any: ...
    def __pos__(self) -> Any: ...
    def __abs__(self) -> Any: ...
    def __bool__(self) -> bool: ...
    def __int__(self) -> int: ...
    def __float__(self) -> float: ...
    def __eq__(self, value: object, /) -> Any: ...
    def __ne__(self, value: object, /) -> Any: ...
    def __lt__(self, value: Any, /) -> Any: ...
    def __le__(self, value: Any, /) -> Any: ...
    def __gt__(self, value: Any, /) -> Any: ...
    def __ge__(self, value: Any, /) -> Any: ...
    def __hash__(self) -> int: ...
    def __sizeof__(self) -> int: ...
    def __reduce__(self) -> tuple[Any, tuple[()], tuple[int, int, dict[int, Any]]]: ...
    def __setstate__(self, state: Sequence[Any], /) -> None: ...

# Records are numbered: int(), float(), str() and comparisons go through the record's number.
# They are unhashable, and pickle as (type, (), state).

class ZelSprite:
    """Zel-compatible sprites."""
    w: int
    h: int
    xorigin: int
    yorigin: int
    leftbound: int
    rightbound: int
    topbound: int
    bottombound: int
    transparent: int
    use_video_memory: int
    load_only_on_use: int
    smooth_edges: int
    preload_texture: int
    bounding_box_type: int
    precise_collision_checking: int
    name: Any
    subimages: list[pygame.surface.Surface]
    scalecache: dict[Any, Any]
    __hash__: ClassVar[None]  # type: ignore[assignment]
    def __int__(self) -> int: ...
    def __float__(self) -> float: ...
    def __lt__(self, value: Any, /) -> bool: ...
    def __le__(self, value: Any, /) -> bool: ...
    def __gt__(self, value: Any, /) -> bool: ...
    def __ge__(self, value: Any, /) -> bool: ...
    def __reduce__(self) -> tuple[type[ZelSprite], tuple[()], tuple[Any, ...]]: ...
    def __setstate__(self, state: Sequence[Any], /) -> None: ...

class BackgroundData:
    """Zel-compatible backgrounds."""
    name: Any
    surf: pygame.surface.Surface | None
    scaled_data_cache: dict[Any, Any]
    w: int
    h: int
    transparent: int
    __hash__: ClassVar[None]  # type: ignore[assignment]
    def __int__(self) -> int: ...
    def __float__(self) -> float: ...
    def __lt__(self, value: Any, /) -> bool: ...
    def __le__(self, value: Any, /) -> bool: ...
    def __gt__(self, value: Any, /) -> bool: ...
    def __ge__(self, value: Any, /) -> bool: ...
    def __reduce__(self) -> tuple[type[BackgroundData], tuple[()], tuple[Any, int]]: ...
    def __setstate__(self, state: Sequence[Any], /) -> None: ...

class RoomTileData:
    """Zel-compatible room tile entries."""
    x: int
    y: int
    id: int
    background_idx: int
    tilex: int
    tiley: int
    w: int
    h: int
    layer_depth: int
    locked: int
    __hash__: ClassVar[None]  # type: ignore[assignment]
    def __int__(self) -> int: ...
    def __float__(self) -> float: ...
    def __lt__(self, value: Any, /) -> bool: ...
    def __le__(self, value: Any, /) -> bool: ...
    def __gt__(self, value: Any, /) -> bool: ...
    def __ge__(self, value: Any, /) -> bool: ...
    def __reduce__(self) -> tuple[type[RoomTileData], tuple[()], tuple[int, ...]]: ...
    def __setstate__(self, state: Sequence[int], /) -> None: ...

class InstanceList(list[Any]):
    """InstanceList"""
    def __init__(self, iterable: Iterable[Any] = ..., /) -> None: ...
    def append(self, instance: Any, /) -> None:
        """Add an instance"""
    def remove(self, instance: Any, /) -> None:
        """Remove an instance."""
    def insert(self, index: SupportsIndex | float, instance: Any, /) -> None:
        """Insert an instance into the list."""
    def __reduce__(self) -> tuple[type[InstanceList], tuple[()], tuple[Any, ...]]: ...
    def __setstate__(self, state: Any, /) -> None: ...

class ZelRoom:
    """Zel-compatible backgrounds."""
    id: int
    name: Any
    room_width: int
    room_height: int
    snapx: int
    snapy: int
    isogrid: int
    room_speed: int
    room_persistent: int
    bgcolor: int
    draw_bgcolor: int
    room_caption: Any
    creation_code: Any
    bg0: Any
    bg1: Any
    bg2: Any
    bg3: Any
    bg4: Any
    bg5: Any
    bg6: Any
    bg7: Any
    view_enabled: int
    numviews: int
    view_xview: Floatlist8 | Any
    view_yview: Floatlist8 | Any
    view_object: Floatlist8 | Any
    view_hborder: Floatlist8 | Any
    view_vborder: Floatlist8 | Any
    view_wview: Floatlist8 | Any
    view_hview: Floatlist8 | Any
    view_xport: Floatlist8 | Any
    view_yport: Floatlist8 | Any
    view_wport: Floatlist8 | Any
    view_hport: Floatlist8 | Any
    background_index: Floatlist8 | Any
    instances: Any
    tiles: Any
    tile_w: int
    tile_h: int
    tile_hsep: int
    tile_vsep: int
    tile_hoffset: int
    tile_voffset: int
    created: int
    all_objects: Any
    drawn_objects: Any
    deactivated_objects: Any
    keypressed_objects: Any
    keyreleased_objects: Any
    mouse_leftpressed_objects: Any
    mouse_rightpressed_objects: Any
    collisioned_objects: Any
    stepped_objects: Any
    moving_objects: Any
    alarmed_objects: Any
    animated_objects: Any
    key_objects: Any
    mouse_objects: Any
    cached_bg: Any
    cached_bg_scaled: Any
    frame_duration: float
    creation_code_compiled: Any
    background_x: Floatlist8 | Any
    background_y: Floatlist8 | Any
    background_width: Floatlist8 | Any
    background_height: Floatlist8 | Any
    background_xscale: Floatlist8 | Any
    background_yscale: Floatlist8 | Any
    background_hspeed: Floatlist8 | Any
    background_vspeed: Floatlist8 | Any
    background_blend: Floatlist8 | Any
    background_alpha: Floatlist8 | Any
    background_htiled: Floatlist8 | Any
    background_vtiled: Floatlist8 | Any
    background_visible: Floatlist8 | Any
    view_visible: Floatlist8 | Any
    view_current: int
    initial_view_data: Any
    __hash__: None  # type: ignore[assignment]
    def __reduce__(self, *args: Any) -> tuple[type[ZelRoom], tuple[()], tuple[tuple[str, Any], ...]]: ...
    def __setstate__(self, state: Any, /) -> None: ...
    def Compile(self, /, *args: Any) -> Any: ...
    def Create(self, /, *args: Any) -> Any: ...
    def InitializeBackgrounds(self, /, *args: Any) -> Any: ...
    def AddInstance(self, instance: Any, /) -> Any: ...
    def AddDrawnInstance(self, instance: Any, /) -> Any: ...
    def ResortDrawnObjects(self, /, *args: Any) -> Any: ...
    def SetBackgroundIndex(self, num: Any, bg: Any, /) -> Any: ...
    def StepAlarms(self) -> Any: ...
    def MoveInstances(self) -> Any: ...
    def HandleCollisions(self) -> Any: ...
    def StepEvents(self) -> Any: ...
    def DrawBackgrounds(self, surf: Any, xoff: Any, yoff: Any, /) -> Any: ...
    def RenderBackground(self) -> Any: ...
    def Leave(self) -> Any: ...
    def MouseButtonDown(self, event: Any, /) -> Any: ...
    def MouseButtonUp(self, event: Any, /) -> Any: ...
    def HandleKeyrelease(self, event: Any, /) -> Any: ...
    def HandleKeypress(self, event: Any, /) -> Any: ...

class Floatlist8:
    """A list of 8 floats."""
    __hash__: ClassVar[None]  # type: ignore[assignment]
    def __len__(self) -> int: ...
    def __getitem__(self, key: int, /) -> float: ...
    def __setitem__(self, key: int, value: float, /) -> None: ...
    def __int__(self) -> int: ...
    def __float__(self) -> float: ...
    def __add__(self, value: Any, /) -> Floatlist8: ...
    def __radd__(self, value: Any, /) -> Floatlist8: ...
    def __sub__(self, value: Any, /) -> Floatlist8: ...
    def __rsub__(self, value: Any, /) -> Floatlist8: ...
    def __mul__(self, value: Any, /) -> Floatlist8: ...
    def __rmul__(self, value: Any, /) -> Floatlist8: ...
    def __truediv__(self, value: Any, /) -> Floatlist8: ...
    def __rtruediv__(self, value: Any, /) -> Floatlist8: ...
    def __isub__(self, value: Any, /) -> Floatlist8: ...
    def __lt__(self, value: Floatlist8, /) -> bool: ...
    def __le__(self, value: Floatlist8, /) -> bool: ...
    def __gt__(self, value: Floatlist8, /) -> bool: ...
    def __ge__(self, value: Floatlist8, /) -> bool: ...
    def __reduce__(self) -> tuple[type[Floatlist8], tuple[()], tuple[float, ...]]: ...
    def __setstate__(self, state: Sequence[float], /) -> None: ...

class Beancounter:
    """A counter."""
    def __int__(self) -> int: ...
    def __reduce__(self) -> tuple[type[Beancounter], tuple[()], tuple[int]]: ...
    def __setstate__(self, state: Sequence[int], /) -> None: ...

def fill_translucent(
    surface: pygame.surface.Surface, x1: int, y1: int, x2: int, y2: int, color: int, alpha: int, /
) -> None:
    """Draw a rectangle, possibly with alpha blending.

    color: a pixel value of `surface` (surface.map_rgb(...)). alpha: a byte alpha 0 to 255
    (low byte only; 255 is opaque), not an opacity.
    """
def fast_draw_gradient_v(
    surface: pygame.surface.Surface, x1: int, y1: int, x2: int, y2: int, col_t: int, col_b: int, alpha: int, /
) -> None:
    """Draw a vertical gradient, with alpha blending.

    col_t, col_b: colour values (0xBBGGRR). alpha: a byte alpha 0 to 255, not an opacity.
    """
def fast_draw_gradients_vc(
    surface: pygame.surface.Surface, x1: int, y1: int, x2: int, y2: int,
    col_t1: int, col_b1: int, alpha1: float, col_2: int, alpha2: float, /
) -> None:
    """Draw a vertical translucent gradient, then fill translucently.

    col_t1, col_b1: colour values (0xBBGGRR); col_2: a pixel value of `surface`.
    alpha1, alpha2: opacities 0.0 to 1.0 (clamped), not byte alphas.
    """
def fast_draw_gradients_vv(
    surface: pygame.surface.Surface, x1: int, y1: int, x2: int, y2: int,
    col_t1: int, col_b1: int, alpha1: float, col_t2: int, col_b2: int, alpha2: float, /
) -> None:
    """Draw two vertical translucent gradients.

    col_t1, col_b1, col_t2, col_b2: colour values (0xBBGGRR).
    alpha1, alpha2: opacities 0.0 to 1.0 (clamped), not byte alphas.
    """
def fast_draw_gradients_vcv(
    surface: pygame.surface.Surface, x1: int, y1: int, x2: int, y2: int,
    col_t1: int, col_b1: int, alpha1: float, col_2: int, alpha2: float,
    col_t3: int, col_b3: int, alpha3: float, /
) -> None:
    """Draw a vertical gradient, a constant, and another vgrad, each alphablent.

    col_t1, col_b1, col_t3, col_b3: colour values (0xBBGGRR); col_2: a pixel value of
    `surface`. alpha1, alpha2, alpha3: opacities 0.0 to 1.0 (clamped), not byte alphas.
    """
def fast_draw_gradients_vcvvc(
    surface: pygame.surface.Surface, x1: int, y1: int, x2: int, y2: int,
    col_t1: int, col_b1: int, alpha1: float, col_2: int, alpha2: float,
    col_t3: int, col_b3: int, alpha3: float, col_t4: int, col_b4: int, alpha4: float,
    col_5: int, alpha5: float, /
) -> None:
    """More complex gradients.

    col_t1, col_b1, col_t3, col_b3, col_t4, col_b4: colour values (0xBBGGRR); col_2, col_5:
    pixel values of `surface`. alpha1 to alpha5: opacities 0.0 to 1.0 (clamped), not byte
    alphas.
    """
def fast_draw_rectangle_color(
    x1: int, y1: int, x2: int, y2: int, col_tl: int, col_tr: int, col_br: int, col_bl: int,
    alpha: float, outline: int, /
) -> None:
    """C core for draw_rectangle_color.

    On the display. col_tl, col_tr, col_br, col_bl: colour values (0xBBGGRR), or, all four
    equal, one pixel value of the display. alpha: an opacity 0.0 to 1.0 (used as the byte
    trunc(255 * alpha); 1.0 sets the pixels), not a byte alpha.
    """
def _simd_level() -> str:
    """The active SIMD level of the pixel kernels: 'scalar', 'sse2' or 'avx2'."""
_testhooks_api: Any
"""Capsule of the table of quorvel's own code that the test hooks module built beside the
package runs; nothing to use from Python."""

def flip_v(surface: pygame.surface.Surface, /) -> pygame.surface.Surface: ...
def flip_h(surface: pygame.surface.Surface, /) -> pygame.surface.Surface: ...
def flip_vh(surface: pygame.surface.Surface, /) -> pygame.surface.Surface: ...
def scale(surface: pygame.surface.Surface, xscale: float, yscale: float, /) -> pygame.surface.Surface: ...
def rotoscale(
    surface: pygame.surface.Surface, xscale: float, yscale: float, angle: float, /
) -> pygame.surface.Surface: ...
def sprite_scalecache_add(
    spr: Any, key: Any, subimg: int, w: int, h: int, clockwise: int, coloro: Any,
    colori: int, alpha: int, flatten: int, /
) -> pygame.surface.Surface:
    """Build a transformed frame of a sprite into its scale cache.

    colori: a pixel value of the display multiplying the colours (COLOR_WHITE leaves them);
    coloro is not read. alpha: a byte alpha 0 to 255 (255 opaque), not an opacity.
    """

@type_check_only
class _ParticleType:
    """A particle type handle (a capsule named "quorvel.part_type")."""

@type_check_only
class _Particle:
    """A particle handle (a capsule named "quorvel.particle")."""

def part_type_create(*args: Any) -> _ParticleType:
    """C implementation of part_type_create."""
def part_type_size(handle: _ParticleType | ZelVar, min: float, max: float, incr: float, wiggle: float, /) -> None:
    """Set min/max/incr/wiggle for particle size."""
def part_type_speed(handle: _ParticleType | ZelVar, min: float, max: float, incr: float, wiggle: float, /) -> None:
    """Set min/max/incr/wiggle por particle speed."""
def part_type_direction(handle: _ParticleType | ZelVar, min: float, max: float, incr: float, wiggle: float, /) -> None:
    """Set the direction min/max/incr/wiggle."""
def part_type_orientation(
    handle: _ParticleType | ZelVar, min: float, max: float, incr: float, wiggle: float, relative: float, /
) -> None:
    """Set the orientation min/max/incr/wiggle/relativity for this particle type."""
def part_type_life(handle: _ParticleType | ZelVar, min: float, max: float, /) -> None:
    """Set the particle minimum and maximum lifespan in frames."""
def part_type_gravity(handle: _ParticleType | ZelVar, amount: float, direction: float, /) -> None:
    """Set the gravity strength and angle."""
def part_type_scale(handle: _ParticleType | ZelVar, xscale: float, yscale: float, /) -> None:
    """Set the x and y scale factors for the particle type."""
def part_type_alpha2(handle: _ParticleType | ZelVar, start: float, end: float, /) -> None:
    """Set start and end alphas, linear interpolation.

    start, end: opacities 0.0 to 1.0 (as the byte trunc(255 * alpha)), not byte alphas.
    """
def part_type_alpha3(handle: _ParticleType | ZelVar, start: float, half: float, end: float, /) -> None:
    """Set start/half/end alphas.

    start, half, end: opacities 0.0 to 1.0 (as the byte trunc(255 * alpha)), not byte alphas.
    """
def part_type_color3(handle: _ParticleType | ZelVar, start: int, half: int, end: int, /) -> None:
    """Lowlevel color3 implementation.  Expects ints.

    start, half, end: colour values (0xBBGGRR), subtracted from the shape: each channel
    loses 255 minus the colour's channel.
    """
def part_type_blend(handle: _ParticleType | ZelVar, mode: float, /) -> None:
    """Set particle blend mode flag."""
def part_type_shape(handle: _ParticleType | ZelVar, surface: pygame.surface.Surface, /) -> None:
    """Set the shape of a particle type."""
def part_type_sprite(
    handle: _ParticleType | ZelVar, sprite: Any, animate: float, stretch: float, random: float, /
) -> None:
    """Set particle type to use a sprite/animated/stretched/random"""
def CParticle_type_cache_clear(handle: _ParticleType | ZelVar, /) -> None:
    """Remove cache of prerendered particle surfaces for this type."""
def CParticle_new(handle: _ParticleType | ZelVar, x: float, y: float, /) -> _Particle:
    """Create a new particle."""
def CParticle_new_size_color(
    handle: _ParticleType | ZelVar, x: float, y: float, size: float, color: int, /
) -> _Particle:
    """Create a new particle of a given size and color.

    color: a colour value (0xBBGGRR), for the particle's whole life.
    """
def CParticle_step(particle: _Particle, /) -> int:
    """Per-particle step function."""
def CParticle_dec_ttl(particle: _Particle, /) -> int:
    """Decrement the particle TTL and return the new value."""
def CParticle_dec_ttl_and_render(particle: _Particle, dx: int, dy: int, /) -> int:
    """Decrement the particle TTL and render if the particle still should exist."""
def CParticle_attach_beancounter(particle: _Particle, counter: Beancounter, /) -> None:
    """Attach a beancounter to the particle.  The beancounter will be increased.  Destroying the particle will decrease it.  If there is a preexisting beancounter, it will be decreased."""
def random_seed(seed: int, /) -> None:
    """Seed the random generator of particle creation and stepping: the same seed gives the same particles."""
def particles_step_and_render(particles: list[_Particle], dx: int, dy: int, /) -> int:
    """Step every particle of the list in order and draw the living ones; remove the dead ones from the list in place, keeping the order. Return the number alive."""
def particles_step(particles: list[_Particle], /) -> int:
    """Step every particle of the list in order; remove the dead ones from the list in place, keeping the order. Return the number alive."""
def particles_burst(
    handle: _ParticleType | ZelVar, x: float, y: float, n: int, particles: list[_Particle],
    counter: Beancounter | None = None, /
) -> None:
    """Append n new particles of the type at (x, y) to the list, as n calls of CParticle_new; attach each to the counter if one is given."""
