"""Typing stub of the quorvel extension module."""
from typing import Any, ClassVar, Iterable, Sequence, SupportsIndex, type_check_only

import pygame.surface

__version__: str

def breakable(*args: Any) -> None:
    """A hook for GDB.

    Prints "breakable": a place for a debugger to stop. Takes any arguments.
    """
def init_subsystems(*args: Any) -> None:
    """Initialize the subsystem variables.

    Initialises SDL's video subsystem; returns None whatever SDL reports.
    """
def set_SDL_screen(screen: pygame.surface.Surface, /) -> None:
    """Store the SDL screen in a C variable.

    Keeps the display Surface and derives COLOR_WHITE, white as a pixel value of the
    display. Call it again after every change of display mode.
    """
def RegisterInstancesDict(
    instances: Any, base_type: Any, zero_type: Any, particlesystem_type: Any, /
) -> None:
    """Store data for InstanceList.

    instances: the dict from instance id to instance; base_type: the instances' base type;
    zero_type: the type of the placeholder instance 0; particlesystem_type: the particle
    system type. Also binds every host name quorvel calls (quorvel_testhooks.bindings(), in
    the build tree, shows them).
    """
def ZelSprite_from_surface(surface: pygame.surface.Surface, name: Any = None, /) -> ZelSprite:
    """Create a new ZelSprite from a Pygame surface.

    A sprite of one frame: the surface copied and converted for drawing on the display,
    keeping its colour key, and its per-pixel alpha where it has one (as
    surface.convert_alpha() keeps it). Its size is the surface's, its origin (0, 0).
    """
def draw_sprite_ext(
    sprite: ZelSprite, subimg: Any, x: float, y: float, xscale: float, yscale: float,
    angle: float, colour: Any, alpha: float, /
) -> None:
    """Draw a sprite.

    Colour arguments: colour: colour value (a number's low 24 bits) or an (r, g, b)
    sequence; it multiplies the frame's colours.
    Alpha arguments: alpha: opacity, rounded to a byte (int(alpha * 255 + 0.5), clamped to
    0..255).

    Draws frame subimg % len(sprite.subimages) with its origin at the room point (x, y),
    through the current view of zelapi.room (whose scale scales the sprite too), as the
    host's zelapi.draw_sprite_ext does. The size is int(frame_width * xscale) by
    int(frame_height * yscale) (a zero side draws nothing); the angle is int(angle) degrees,
    counter-clockwise on the screen; the origin lands on the point rounded half to even.

    A colour value is the scripts' colour 0xBBGGRR, red in the low byte (0x0000FF is red).
    An opacity is a float 0.0 (clear) to 1.0 (opaque). Not a byte alpha.
    """
def Room_Draw(room: Any, surface: pygame.surface.Surface, /) -> None:
    """Draw the current room.

    One frame of the room: each visible view 0 to 7 in turn (backgrounds, then the drawing
    list in order), or without views the backgrounds, tiles and each object's Draw(). An
    error in a view is raised when the frame ends.
    """
def set_frame_stats(on: Any, /) -> None:
    """Record where the time of each frame of Room_Draw goes (on), or stop and forget it."""
def frame_stats() -> dict[str, Any] | None:
    """The last frame's statistics while they are recorded, else None.

    {"frame": seconds, "views": [{"view", "backgrounds", "instances", "particles"}, ...],
    "sprites": [(sprite, drawings, seconds), ...], "draw_code": [(code, runs, seconds),
    ...], "slowest": (instance, seconds) or None}, the lists costliest first.
    """
def Room_DrawBackgrounds(room: Any, surface: pygame.surface.Surface, x: float, y: float, /) -> None:
    """Draw the room's colour, backgrounds and (with views on) tiles as seen from room point (x, y) at the view scale.

    room.bgcolor is a colour value (red in the low byte). Positions are int((p - x) * scale)
    at the scale zel6.view_xscale, zel6.view_yscale; sizes are truncated the same way.
    """
def draw_rectangle(x1: float, y1: float, x2: float, y2: float, outline: float = 0.0, /) -> None:
    """Draw a rectangle.

    Colour arguments: zelapi.py_draw_props.color: at opacity 1.0 whatever pygame's fill and
    draw.rect take; otherwise turned into a pixel value of the display by
    zelapi.__color_to_int.
    Alpha arguments: zelapi.py_draw_props.alpha: opacity; 1.0 lets pygame draw, anything
    else blends with the byte alpha trunc(255 * alpha) (low byte; negative as 0).

    For draw code: room coordinates, through the current view of zelapi.room (x' = round((x
    - view_xview) * scale) + view_xport, halves away from zero). An outline of 0.5 or more
    draws a one-pixel outline instead of filling.

    A pixel value is a pixel in the surface's own format, as surface.map_rgb((r, g, b))
    gives it (0xFF0000 is red on the usual display).
    A byte alpha is an int 0 to 255 of which only the low byte counts; 255 covers the
    background, 0 leaves it (darkened a step). Not an opacity.
    An opacity is a float 0.0 (clear) to 1.0 (opaque). Not a byte alpha.
    """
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

class ZelInstance:
    """A base type for instances: the drawing attributes (py_Draw, sprite_index, image_index, x, y, image_xscale, image_yscale, image_angle, image_blend, image_alpha) are fields that Room_Draw reads directly."""
    py_Draw: Any
    sprite_index: Any
    image_index: Any
    x: Any
    y: Any
    image_xscale: Any
    image_yscale: Any
    image_angle: Any
    image_blend: Any
    image_alpha: Any
    def __init__(self) -> None: ...
    def __getstate__(self) -> dict[str, Any]: ...
    def __setstate__(self, state: dict[str, Any], /) -> None: ...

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

    Colour arguments: color: pixel value of surface.
    Alpha arguments: alpha: byte alpha.

    Fills the columns x1 <= x < x2 and rows y1 <= y < y2 of the surface (x2 and y2 are not
    drawn; reversed corners draw nothing), clipped to it on all four sides. color is a
    32-bit signed int, as surface.map_rgb(...) gives it. All blending truncates; the pixels
    drawn have alpha 0 on a surface with per-pixel alpha.

    A pixel value is a pixel in the surface's own format, as surface.map_rgb((r, g, b))
    gives it (0xFF0000 is red on the usual display).
    A byte alpha is an int 0 to 255 of which only the low byte counts; 255 covers the
    background, 0 leaves it (darkened a step). Not an opacity.
    """
def fast_draw_gradient_v(
    surface: pygame.surface.Surface, x1: int, y1: int, x2: int, y2: int, col_t: int, col_b: int,
    alpha: int, /
) -> None:
    """Draw a vertical gradient, with alpha blending.

    Colour arguments: col_t, col_b: colour values.
    Alpha arguments: alpha: byte alpha.

    Columns x1 <= x < x2, rows y1 <= y < y2, clipped to the surface. The gradient runs from
    col_t on row y1 toward col_b: its position starts at 1.0 and falls by 1 / (y2 - y1) per
    row, and a row mixes in trunc(255 * position) / 256 of col_t; clipping does not move it.
    Colours keep their low 32 bits.

    A colour value is the scripts' colour 0xBBGGRR, red in the low byte (0x0000FF is red).
    A byte alpha is an int 0 to 255 of which only the low byte counts; 255 covers the
    background, 0 leaves it (darkened a step). Not an opacity.
    """
def fast_draw_gradients_vc(
    surface: pygame.surface.Surface, x1: int, y1: int, x2: int, y2: int, col_t1: int,
    col_b1: int, alpha1: float, col_2: int, alpha2: float, /
) -> None:
    """Draw a vertical translucent gradient, then fill translucently.

    Colour arguments: col_t1, col_b1: colour values; col_2: pixel value.
    Alpha arguments: opacities, clamped to 0..1 (NaN is 0).

    Columns x1 <= x < x2, rows y1 <= y < y2, clipped to the surface. Two layers: the
    gradient from col_t1 to col_b1 (running as fast_draw_gradient_v's) at alpha1, and over
    it the fill of col_2 at alpha2. Their weights are folded once per call on the 256 scale
    and truncated.

    A colour value is the scripts' colour 0xBBGGRR, red in the low byte (0x0000FF is red).
    A pixel value is a pixel in the surface's own format, as surface.map_rgb((r, g, b))
    gives it (0xFF0000 is red on the usual display).
    An opacity is a float 0.0 (clear) to 1.0 (opaque). Not a byte alpha.
    """
def fast_draw_gradients_vv(
    surface: pygame.surface.Surface, x1: int, y1: int, x2: int, y2: int, col_t1: int,
    col_b1: int, alpha1: float, col_t2: int, col_b2: int, alpha2: float, /
) -> None:
    """Draw two vertical translucent gradients.

    Colour arguments: all colour values.
    Alpha arguments: opacities, clamped.

    Two gradient layers over columns x1 <= x < x2 and rows y1 <= y < y2, clipped to the
    surface, each running as fast_draw_gradient_v's: the second (col_t2 to col_b2, alpha2)
    lies over the first. Their weights are folded once per call on the 256 scale and
    truncated.

    A colour value is the scripts' colour 0xBBGGRR, red in the low byte (0x0000FF is red).
    An opacity is a float 0.0 (clear) to 1.0 (opaque). Not a byte alpha.
    """
def fast_draw_gradients_vcv(
    surface: pygame.surface.Surface, x1: int, y1: int, x2: int, y2: int, col_t1: int,
    col_b1: int, alpha1: float, col_2: int, alpha2: float, col_t3: int, col_b3: int,
    alpha3: float, /
) -> None:
    """Draw a vertical gradient, a constant, and another vgrad, each alphablent.

    Colour arguments: col_2: pixel value; the others colour values.
    Alpha arguments: opacities, clamped.

    Three layers in the order named, each over the ones before it: a gradient, the fill of
    col_2, a second gradient on top, over x1 <= x < x2 and y1 <= y < y2 clipped to the
    surface. The weights are folded on the 255 scale, so with every opacity 0 the surface
    still darkens by 1/256.

    A colour value is the scripts' colour 0xBBGGRR, red in the low byte (0x0000FF is red).
    A pixel value is a pixel in the surface's own format, as surface.map_rgb((r, g, b))
    gives it (0xFF0000 is red on the usual display).
    An opacity is a float 0.0 (clear) to 1.0 (opaque). Not a byte alpha.
    """
def fast_draw_gradients_vcvvc(
    surface: pygame.surface.Surface, x1: int, y1: int, x2: int, y2: int, col_t1: int,
    col_b1: int, alpha1: float, col_2: int, alpha2: float, col_t3: int, col_b3: int,
    alpha3: float, col_t4: int, col_b4: int, alpha4: float, col_5: int, alpha5: float, /
) -> None:
    """More complex gradients.

    Colour arguments: col_2, col_5: pixel values; the others colour values.
    Alpha arguments: opacities, clamped.

    Five layers in the order named, each over the ones before it (col_5's fill on top), over
    columns x1 <= x < x2 and rows y1 <= y < y2 clipped to the surface; the three gradients
    run as fast_draw_gradient_v's. The weights are folded once per call on the 256 scale and
    truncated.

    A colour value is the scripts' colour 0xBBGGRR, red in the low byte (0x0000FF is red).
    A pixel value is a pixel in the surface's own format, as surface.map_rgb((r, g, b))
    gives it (0xFF0000 is red on the usual display).
    An opacity is a float 0.0 (clear) to 1.0 (opaque). Not a byte alpha.
    """
def fast_draw_rectangle_color(
    x1: int, y1: int, x2: int, y2: int, col_tl: int, col_tr: int, col_br: int, col_bl: int,
    alpha: float, outline: int, /
) -> None:
    """C core for draw_rectangle_color.

    Colour arguments: four equal corners: one pixel value of the display; otherwise four
    colour values.
    Alpha arguments: alpha: opacity 0.0 to 1.0, used as the byte alpha trunc(255 * alpha);
    1.0 sets the pixels.

    On the display, in its pixels: columns x1 <= x < x2, rows y1 <= y < y2 (reversed corners
    are swapped first), clipped. The corners blend bilinearly, rows over the full height
    from y1, columns over the visible width from x1. A true outline draws a one-pixel frame
    on the rectangle's own edges, each pixel once; four equal corners always fill.

    A colour value is the scripts' colour 0xBBGGRR, red in the low byte (0x0000FF is red).
    A pixel value is a pixel in the surface's own format, as surface.map_rgb((r, g, b))
    gives it (0xFF0000 is red on the usual display).
    A byte alpha is an int 0 to 255 of which only the low byte counts; 255 covers the
    background, 0 leaves it (darkened a step). Not an opacity.
    An opacity is a float 0.0 (clear) to 1.0 (opaque). Not a byte alpha.
    """
def _simd_level() -> str:
    """The active SIMD level of the pixel kernels: 'scalar', 'sse2' or 'avx2'."""
_testhooks_api: Any
"""Capsule of the table of quorvel's own code that the test hooks module built beside the
package runs; nothing to use from Python."""

def flip_v(surface: pygame.surface.Surface, /) -> pygame.surface.Surface:
    """Flip a surface.

    A new surface, upside down (rows reversed); any pixel size. The source is left as it is.
    """
def flip_h(surface: pygame.surface.Surface, /) -> pygame.surface.Surface:
    """Flip a surface.

    A new surface, mirrored left to right; 4-byte pixels only. The source is left as it is.
    """
def flip_vh(surface: pygame.surface.Surface, /) -> pygame.surface.Surface:
    """Flip a surface.

    A new surface, turned half round (both flips); 4-byte pixels only. The source is left as
    it is.
    """
def scale(
    surface: pygame.surface.Surface, xscale: float, yscale: float, /
) -> pygame.surface.Surface:
    """Scale a Pygame surface.

    A new surface stretched with smoothing by the factors (a negative one mirrors), with the
    colour key carried over. Factors must be finite and give at most 8192 x 8192 pixels.
    """
def rotoscale(
    surface: pygame.surface.Surface, xscale: float, yscale: float, angle: float, /
) -> pygame.surface.Surface:
    """Rotate and scale a Pygame surface; return a new Pygame surface.

    angle: degrees, counter-clockwise on the screen, truncated toward zero to whole degrees
    and never taken modulo 360. No smoothing and no colour key on the result.
    """
def sprite_scalecache_add(
    spr: Any, key: Any, subimg: int, w: int, h: int, clockwise: int, coloro: Any, colori: int,
    alpha: int, flatten: int, /
) -> pygame.surface.Surface:
    """Build a transformed subimage of a sprite and store it in the sprite's scalecache.

    Colour arguments: colori: pixel value of the display, multiplying the colour channels
    (COLOR_WHITE leaves them); coloro is accepted and not read.
    Alpha arguments: alpha: byte alpha, 255 opaque.

    Frame subimg of spr, mirrored for a negative w or h, sized |w| x |h|, turned by
    clockwise degrees counter-clockwise on the screen (whatever the name), its colours
    multiplied by colori and faded to alpha (with flatten: a per-pixel-alpha image faded by
    its alpha mod). Stored in spr.scalecache[key] and returned; the sprite's own frames
    never change.

    A pixel value is a pixel in the surface's own format, as surface.map_rgb((r, g, b))
    gives it (0xFF0000 is red on the usual display).
    A byte alpha is an int 0 to 255 of which only the low byte counts; 255 covers the
    background, 0 leaves it (darkened a step). Not an opacity.
    """

@type_check_only
class _ParticleType:
    """A particle type handle (a capsule named "quorvel.part_type")."""

@type_check_only
class _Particle:
    """A particle handle (a capsule named "quorvel.particle")."""

def part_type_create(*args: Any) -> _ParticleType:
    """C implementation of part_type_create.

    A new particle type handle: a life of 30 frames, size and scales 1.0, opacity 1.0,
    speed, direction and orientation 0, blend 0, no shape, its colours COLOR_WHITE.
    """
def part_type_size(
    handle: _ParticleType | ZelVar, min: float, max: float, incr: float, wiggle: float, /
) -> None:
    """Set min/max/incr/wiggle for particle size.

    A particle's size is drawn from [min, max) at birth; each step adds incr and a random
    amount in [-wiggle, wiggle). The size scales the shape.
    """
def part_type_speed(
    handle: _ParticleType | ZelVar, min: float, max: float, incr: float, wiggle: float, /
) -> None:
    """Set min/max/incr/wiggle por particle speed.

    Pixels per step, drawn from [min, max) at birth; incr and wiggle are recorded, and the
    speed does not change after birth.
    """
def part_type_direction(
    handle: _ParticleType | ZelVar, min: float, max: float, incr: float, wiggle: float, /
) -> None:
    """Set the direction min/max/incr/wiggle.

    Degrees, drawn from [min, max) at birth: 0 moves down the screen (growing y), 90 to the
    left (falling x), 180 up and 270 to the right. incr and wiggle are recorded, and the
    direction does not change after birth.
    """
def part_type_orientation(
    handle: _ParticleType | ZelVar, min: float, max: float, incr: float, wiggle: float,
    relative: float, /
) -> None:
    """Set the orientation min/max/incr/wiggle/relativity for this particle type.

    The image's angle in degrees, counter-clockwise on the screen, drawn from [min, max) at
    birth, then incr and a random amount in [-wiggle, wiggle) added each step and clamped to
    [min, max]. Drawn in whole degrees (steps of 16 when the image is also resized).
    relative is truncated to an int and recorded.
    """
def part_type_life(handle: _ParticleType | ZelVar, min: float, max: float, /) -> None:
    """Set the particle minimum and maximum lifespan in frames.

    A particle lives trunc(min + (max - min) * u) frames, u drawn from [0, 1).
    """
def part_type_gravity(handle: _ParticleType | ZelVar, amount: float, direction: float, /) -> None:
    """Set the gravity strength and angle.

    Recorded only: gravity does not move particles. direction in degrees, as
    part_type_direction's.
    """
def part_type_scale(handle: _ParticleType | ZelVar, xscale: float, yscale: float, /) -> None:
    """Set the x and y scale factors for the particle type."""
def part_type_alpha2(handle: _ParticleType | ZelVar, start: float, end: float, /) -> None:
    """Set start and end alphas, linear interpolation.

    Alpha arguments: opacities, as the byte trunc(255 * alpha) capped at 255.

    An opacity is a float 0.0 (clear) to 1.0 (opaque). Not a byte alpha.
    """
def part_type_alpha3(
    handle: _ParticleType | ZelVar, start: float, half: float, end: float, /
) -> None:
    """Set start/half/end alphas.

    Alpha arguments: opacities, as the byte trunc(255 * alpha) capped at 255.

    An opacity is a float 0.0 (clear) to 1.0 (opaque). Not a byte alpha.
    """
def part_type_color3(handle: _ParticleType | ZelVar, start: int, half: int, end: int, /) -> None:
    """Lowlevel color3 implementation.  Expects ints.

    Colour arguments: colour values (a new type starts with COLOR_WHITE, which is white as a
    colour value too on the usual display); the colour is subtracted: each channel of the
    shape loses 255 - that channel, saturating.

    A particle's colour runs from start through half to end over its life.

    A colour value is the scripts' colour 0xBBGGRR, red in the low byte (0x0000FF is red).
    """
def part_type_blend(handle: _ParticleType | ZelVar, mode: float, /) -> None:
    """Set particle blend mode flag.

    0 blends normally; 1 or 128 adds the image's bytes, capped at 255 (another mode prints a
    line and blends normally).
    """
def part_type_shape(handle: _ParticleType | ZelVar, surface: pygame.surface.Surface, /) -> None:
    """Set the shape of a particle type.

    The image particles of the type are drawn with: a pygame Surface (TypeError otherwise).
    """
def part_type_sprite(
    handle: _ParticleType | ZelVar, sprite: Any, animate: float, stretch: float, random: float, /
) -> None:
    """Set particle type to use a sprite/animated/stretched/random

    The type's particles are drawn with the sprite, frame by frame when animate (over the
    whole life when stretch).
    """
def CParticle_type_cache_clear(handle: _ParticleType | ZelVar, /) -> None:
    """Remove cache of prerendered particle surfaces for this type.

    A type keeps at most 101 prepared images and 64 MiB; a miss beyond either empties the
    cache.
    """
def CParticle_new(handle: _ParticleType | ZelVar, x: float, y: float, /) -> _Particle:
    """Create a new particle.

    A particle of the type at (x, y): direction, speed, size, life and orientation drawn
    from the type's ranges.
    """
def CParticle_new_size_color(
    handle: _ParticleType | ZelVar, x: float, y: float, size: float, color: int, /
) -> _Particle:
    """Create a new particle of a given size and color.

    Colour arguments: color: colour value, for the particle's whole life, subtracted as
    part_type_color3's.

    A particle of the type at (x, y), of the given size, drawn centred on its position.

    A colour value is the scripts' colour 0xBBGGRR, red in the low byte (0x0000FF is red).
    """
def CParticle_step(particle: _Particle, /) -> int:
    """Per-particle step function.

    Ages the particle by one frame and moves it by its speed in its direction; returns its
    remaining life.
    """
def CParticle_dec_ttl(particle: _Particle, /) -> int:
    """Decrement the particle TTL and return the new value."""
def CParticle_dec_ttl_and_render(particle: _Particle, dx: int, dy: int, /) -> int:
    """Decrement the particle TTL and render if the particle still should exist.

    Steps the particle and, while it lives, draws it on the display centred on (trunc(x +
    dx), trunc(y + dy)). Returns its remaining life.
    """
def CParticle_attach_beancounter(particle: _Particle, counter: Beancounter, /) -> None:
    """Attach a beancounter to the particle.  The beancounter will be increased.  Destroying the particle will decrease it.  If there is a preexisting beancounter, it will be decreased."""
def random_seed(seed: int, /) -> None:
    """Seed the random generator of particle creation and stepping: the same seed gives the same particles."""
def particles_step_and_render(particles: list[_Particle], dx: int, dy: int, /) -> int:
    """Step every particle of the list in order and draw the living ones; remove the dead ones from the list in place, keeping the order. Return the number alive.

    Each particle is drawn as CParticle_dec_ttl_and_render draws it, offset by (dx, dy).
    """
def particles_step(particles: list[_Particle], /) -> int:
    """Step every particle of the list in order; remove the dead ones from the list in place, keeping the order. Return the number alive."""
def particles_burst(
    handle: _ParticleType | ZelVar, x: float, y: float, n: int, particles: list[_Particle],
    counter: Beancounter | None = None, /
) -> None:
    """Append n new particles of the type at (x, y) to the list, as n calls of CParticle_new; attach each to the counter if one is given.

    n runs from 0 to 2**24 (ValueError outside).
    """
def set_checks(on: Any, /) -> bool:
    """Checked mode (on) or not: every colour and alpha argument outside its form or unit raises.

    Off by default, and on at import when QUORVEL_CHECKS is set (and not "0"). In checked
    mode a colour value must be an int 0 to 0xFFFFFF, a pixel value an int within its
    surface's channels, a byte alpha an int 0 to 255 and an opacity a number 0.0 to 1.0:
    TypeError for a value of another kind, ValueError for one outside the unit, naming the
    function, the argument, the value and the unit. Returns the previous setting.
    """
