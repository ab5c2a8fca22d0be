"""Room drawing: rooms with and without views, whose draw code raises, returns, mutates the
drawing list mid-frame, deletes its own instance, draws again through Room_Draw, replaces or
closes the display; particle systems in the drawing list doing the same; draw_rectangle
through the current view; and the room phases."""
import quorvel
from fuzz.families import Call, arguments, checks, family
from fuzz.pool import HOOKS, PORT_CHANGES

DRAW_CODE = [
    "pass",
    "raise ValueError('draw')",
    "raise SystemExit",
    "room.drawn_objects.clear()",
    # bounded: each frame draws what the list holds, and re-entered frames would grow it
    # without end
    "len(room.drawn_objects) < 64 and room.drawn_objects.append(self)",
    "room.drawn_objects[:] = [5, None, self]",
    "room.drawn_objects.remove(self)",
    "room.drawn_objects = []",
    "room.drawn_objects = 3",
    "del instances[self.id]",
    "room.instances.clear()",
    "self.__dict__.clear()",
    "del self.object_index",
    "reenter(3)",
    "reenter(100)",
    "pygame.display.quit()",
    "quorvel.set_SDL_screen(pygame.Surface((3, 2), 0, 32))",
    "pygame.display.set_icon(pygame.Surface((1, 1))); pygame.display.set_mode((5, 3))",
    "globals()['self'] = 7",
    "py_self_stack.clear()",
    "py_self_stack.append(None)",
    "globals()['room'] = None",
    "draw_rectangle(0, 0, 9, 9)",
    "quorvel.draw_rectangle(-2**31, 0, 2**31 - 1, 5, 1)",
    "quorvel.fill_translucent(pygame.display.get_surface(), 0, 0, 99, 99, 7, 100)",
    "py_draw_props.alpha = float('nan')",
    "py_draw_props.color = 'red'",
    "self.x = float('nan')",
    "self.image_index = 2**70",
    # drawing fields of the wrong kind or unit, named with the instance when drawn
    "self.sprite_index = 0",
    "self.image_blend = 'red'",
    "self.image_alpha = 255",
    "self.image_xscale = '2'",
    "import gc; gc.collect()",
    "room.view_visible = None",
    "room.view_xview[0] = 1e300",
    "room.view_xport = [0.5] * 8",
    "globals().pop('room', None)",
    "quorvel.set_frame_stats(False)",
    "quorvel.set_frame_stats(True); quorvel.frame_stats()",
    "act('reinit')",
    "act('reinit'); act('reinit')",
    "act('rebind')",
    "act('props')",
    "act('room')",
    "act('instsprite')",
    "act('drawlist')",
    "act('mode')",
    "act('display')",
    # the drawing attributes read through the instances' fields and the frame's record
    "act('fields')",
    "act('fields'); act('fields'); act('fields')",
    "del self.x",
    "del self.sprite_index",
    "self.image_blend = (1, 2)",
    "self.x = 2**1100",
    "self.__setstate__({'image_alpha': None, 'x': 3})",
    "type(self) is not ObjectInstance and setattr(type(self), 'x', property(lambda s: 7.0))",
    "for o in room.drawn_objects[:6]: o.image_angle = 2**40",
]

# What hooks reached in the middle of drawing do: free or replace what the drawing uses.
HOOK_ACTIONS = ["reinit", "rebind", "props", "room", "instsprite", "drawlist", "mode", "quit",
                "display", "sprite", "raise", "none", "fields"]
# The hooks through which a list item is converted to a number or a truth value.
CONVERSIONS = ["float", "index", "int", "bool"]
INSTANCE_KINDS = ["host", "host", "sub", "descriptor", "default", "getattr", "slots", "plain"]
VIEW_FIELDS = ["view_xview", "view_yview", "view_xport", "view_yport", "view_wport", "view_hport",
               "view_wview", "view_hview", "view_visible", "view_object"]


FAR = ["2**31", "-2**31", "2**31 - 1", "-2**31 - 1", "2**63", "2**63 - 1", "-2**63", "2**64",
       "float('nan')", "float('inf')", "float('-inf')", "1e300", "-1e300", "2147483648.0",
       "-2147483648.0", "9.223372036854776e18", "-9.223372036854776e18",
       "1.7976931348623157e308", "5e-324", "0.5", "-0.0", "-1", "'3'", "None"]


def rect(gen, far_size=True):
    """A view or port rectangle (x, y, w, h): small values, or far ones that must be refused
    or cut. A port keeps a small size: a far one scales the view's sprites past gigabytes
    before the port is refused (drawing goes on after a failure)."""
    values = []
    for i in range(4):
        if gen.chance(0.3) and (far_size or i < 2):
            values.append(gen.choice(FAR))
        else:
            values.append(repr(gen.r.randint(-8, 60)))
    return f"({', '.join(values)})"


def room(gen):
    parts = [repr(gen.choice(["plain", "zelroom"]))]
    if gen.chance(0.6):
        parts.append(f"views=[{', '.join(f'({rect(gen)}, {rect(gen, False)})' for _ in range(gen.r.randint(1, 3)))}]")
    draws = [[gen.choice(DRAW_CODE) for _ in range(gen.choice([1, 1, 2]))]
             for _ in range(gen.choice([0, 1, 2, 3]))]
    if draws:
        parts.append(f"draws={draws!r}")
    if gen.chance(0.3):
        parts.append(f"systems={[gen.choice(DRAW_CODE) for _ in range(gen.r.randint(1, 2))]!r}")
    if gen.chance(0.3):
        parts.append(f"sprites={gen.r.randint(1, 4)}")
        if gen.chance(0.5):
            parts.append(f"kinds={[gen.choice(INSTANCE_KINDS) for _ in range(gen.r.randint(1, 3))]!r}")
    if gen.chance(0.15):
        parts.append(f"extra=[{gen.any()}]")
    if gen.chance(0.1):
        parts.append("following=True")
    if gen.chance(0.15):
        parts.append(f"port_change={gen.choice(sorted(PORT_CHANGES))!r}")
    if gen.chance(0.25):
        parts.append(f"blend=hostile(0xFFFFFF, {gen.choice(['int', 'index', 'len', 'getitem'])!r}, "
                     f"{gen.choice(HOOK_ACTIONS)!r})")
    if gen.chance(0.25):
        parts.append(f"view_hook=({gen.choice(VIEW_FIELDS)!r}, {gen.choice(HOOK_ACTIONS)!r})")
    if gen.chance(0.2):  # an item whose conversion acts, in any per-view list
        parts.append(f"view_item=({gen.choice(VIEW_FIELDS)!r}, {gen.r.randrange(3)}, "
                     f"{gen.choice(CONVERSIONS)!r}, {gen.choice(HOOK_ACTIONS)!r})")
    w, h = (gen.r.randint(1, 80), gen.r.randint(1, 60)) if gen.chance(0.9) else gen.size()
    parts.append(f"w={w}, h={h}")
    return f"frame_room({', '.join(parts)})"


def hostile_colour(gen):
    """A colour read as a sequence whose length, items or items' ints run a drawing hook."""
    hook = gen.choice(["len", "getitem", "index", "int"])
    return f"hostile({gen.choice(['0', '255', '-1', '2**31'])}, {hook!r}, {gen.choice(HOOK_ACTIONS)!r})"


def guarded_display(gen):
    """The statement that makes a drawing target the display quorvel draws on."""
    w, h = gen.size() if gen.chance(0.2) else (gen.r.randint(8, 64), gen.r.randint(8, 48))
    return gen.display_target(w, h)


@family("rooms", covers=["Room_Draw", "draw_rectangle", "set_frame_stats", "frame_stats"],
        weight=2.0, when=hasattr(quorvel, "Room_Draw"))
def rooms(gen):
    setup = [guarded_display(gen)] + checks(gen, 0.15)
    if gen.chance(0.2):  # frames recorded, drawn by draw code that may toggle the recording
        setup.append(f"quorvel.set_frame_stats({gen.choice(['True', gen.any()])})")
        if gen.chance(0.5):
            return Call(f"(quorvel.Room_Draw({room(gen)}, display()), quorvel.frame_stats())", setup)
    if gen.chance(0.1):
        setup.append(f"cyclic({gen.choice(['quit', 'display', 'mode', 'gc', 'reinit', 'rebind'])!r})")
    if gen.chance(0.1):
        setup.append(f"noisy({gen.choice(['quit', 'display', 'raise', 'gc', 'none'])!r})")
    roll = gen.r.random()
    if roll < 0.7:
        target = gen.choice(["display()", gen.target(), gen.target()])
        if HOOKS and gen.chance(0.1):
            setup.append(f"HOOKS.set_frame_clock({gen.choice(['0', '1', '2**40', 'None', gen.any()])})")
        if gen.chance(0.05):  # not a room: anything, or the room's name
            return Call(f"quorvel.Room_Draw({gen.choice([gen.any(), repr('rm')])}, {target})", setup)
        if gen.chance(0.05):  # a room whose tiles are not a list
            setup.append(f"r = {room(gen)}; r.tiles = {gen.choice(['None', '3', repr('t'), '[None]', gen.any()])}")
            return Call(f"quorvel.Room_Draw(r, {target})", setup)
        if gen.chance(0.3):  # frames in a row: the views' kept ports and cache keys drawn again
            setup.append(f"r = {room(gen)}")
            return Call(f"[quorvel.Room_Draw(r, {target}) for _ in range({gen.r.randint(2, 4)})]",
                        setup)
        return Call(f"quorvel.Room_Draw({room(gen)}, {target})", setup)
    if roll < 0.85:
        setup.append(f"r = {room(gen)}")
        if gen.chance(0.4):
            alpha = gen.choice(["1.0", "0.5", "0.0", gen.float()])
            # Colours as pygame takes them, wrong ones, any int and hostile ones: quorvel
            # hands pygame's fill and outline plain values read from them.
            colour = gen.choice(["(255, 255, 255)", "0x123456", "'red'", "None", "(1, 2)",
                                 "pygame.Color(9, 8, 7, 6)", "((1, 2, 3),)", gen.int(),
                                 gen.hostile(), hostile_colour(gen)])
            hook = gen.choice(["alpha", "color"])
            setup.append(f"draw_props({alpha}, {colour}, {hook!r}, {gen.choice(HOOK_ACTIONS)!r})")
        args, _ = arguments(gen, ["coord"] * 4 + (["flag"] if gen.chance(0.5) else []))
        return Call(f"quorvel.draw_rectangle({args})", setup)
    if roll < 0.92 or not HOOKS:
        return Call(f"quorvel.Room_Draw({room(gen)}, display())", setup)
    if roll < 0.96:
        return Call(f"HOOKS.color_as_int({gen.any()})", setup)
    return Call(f"HOOKS.set_frame_clock({gen.any()})", setup)


SCALES = ["1", "2.0", "0.5", "0.37", "0.0", "-1.0", "float('nan')", "float('inf')", "1e-300",
          # the C range edges that every image size refuses or rounds to nothing, whatever the
          # view scale of this list (2**31 by 0.5 asks, rightly, for gigabytes)
          "-2147483648.0", "9.223372036854776e18", "-9.223372036854776e18", "5e-324", "-5e-324"]
VISIBLE = ["0.0", "1.0", "float('nan')"]
TILE_INTS = ["0", "1", "-1", "5", "17", "-40", "2**31 - 1", "-2**31"]
# Cache entries under the host's keys: none of them a Surface, or Surfaces of every kind.
ENTRIES = ["'image'", "None", "3", "pygame.Rect(0, 0, 2, 2)", "dead()", "fake_surface()",
           "quorvel.ZelVar(surface(32, 2, 2))", "hostile(0, 'getattr', 'quit')",
           "surface(8, 3, 3)", "surface(32, 2, 2, alpha=True)", "rle(32, 3, 3)", "display()"]
SLOT_VALUES = {"background_index": "0", "background_visible": "1.0", "background_x": "0.0",
               "background_y": "0.0", "background_xscale": "2.0", "background_yscale": "0.5",
               "background_htiled": "1.0", "background_vtiled": "0.0"}


@family("backgrounds", covers=["Room_DrawBackgrounds"], weight=1.0,
        when=hasattr(quorvel, "Room_DrawBackgrounds"))
def backgrounds(gen):
    """A room's backgrounds and tiles with far positions and scales, images of every kind,
    list items whose conversion acts, and cache entries of every kind; the target keeps its
    bytes when the call raises."""
    setup = [gen.display_target(gen.r.randint(8, 64), gen.r.randint(8, 48)),
             f"r = {room(gen)}"]
    images = [gen.choice(["None", "display()", "display()", gen.surface(guarded_ok=False)])
              for _ in range(gen.r.randint(0, 3))]
    slots = [f"({gen.small_int(-2, 4)}, {gen.float()}, {gen.small_float()}, {gen.choice(SCALES)}, "
             f"{gen.choice(SCALES)}, {gen.chance(0.5)}, {gen.chance(0.5)}, {gen.choice(VISIBLE)})"
             for _ in range(gen.r.randint(0, 8))]
    tiles = [f"({gen.r.randint(-1, 3)}, "
             f"{', '.join(gen.choice(TILE_INTS) if gen.chance(0.3) else repr(gen.r.randint(-10, 40)) for _ in range(6))})"
             for _ in range(gen.r.randint(0, 6))]
    scale = f"({gen.choice(SCALES)}, {gen.choice(SCALES)})" if gen.chance(0.6) else "(1, 1)"
    setup.append(f"background_room(r, [{', '.join(images)}], [{', '.join(slots)}], [{', '.join(tiles)}], "
                 f"{gen.chance(0.5)}, {scale})")
    if gen.chance(0.3):
        setup.append("r.view_enabled = 1")
    if gen.chance(0.2):
        setup.append(f"stale_caches(r, {gen.choice(ENTRIES)}, {gen.chance(0.7)})")
    if gen.chance(0.4):  # an item whose conversion acts, in any per-slot list (read as a float)
        field = gen.choice(sorted(SLOT_VALUES))
        hook = "float" if gen.chance(0.7) else gen.choice(CONVERSIONS)
        slot = gen.r.randrange(len(slots)) if slots and gen.chance(0.8) else gen.r.randrange(8)
        setup.append(f"hostile_item(r, {field!r}, {slot}, {hook!r}, "
                     f"{gen.choice(HOOK_ACTIONS)!r}, {SLOT_VALUES[field]})")
    setup.append(f"t = {gen.target() if gen.chance(0.9) else gen.any()}")
    x, y = (gen.float(), gen.small_float()) if gen.chance(0.5) else (gen.small_float(), gen.float())
    if gen.chance(0.05):
        return Call(f"quorvel.Room_DrawBackgrounds({gen.any()}, t, {x}, {y})", setup, keeps="t")
    return Call(f"quorvel.Room_DrawBackgrounds(r, t, {x}, {y})", setup, keeps="t")


@family("room_phases", covers=[], weight=0.5, when=hasattr(quorvel, "ZelRoom"))
def room_phases(gen):
    phase = gen.choice(["StepAlarms", "MoveInstances", "HandleCollisions", "StepEvents",
                        "RenderBackground", "Leave", "Compile", "Create", "InitializeBackgrounds",
                        "ResortDrawnObjects"])
    r = room(gen).replace("frame_room('plain'", "frame_room('zelroom'")
    return Call(f"{r}.{phase}()")
