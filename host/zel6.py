"""Game runtime stand-in, module ``zel6``: the game's resources and the room phases.

quorvel reads ``zel6.game`` (its ``sprites``, ``backgrounds``, ``rooms`` and ``objects``
lists number the records), writes ``view_xscale`` and ``view_yscale``, and calls the
``SpriteData_load_images``, ``BackgroundData_load_images`` and ``Room_*`` functions below.
Rooms are duck-typed: any object with the room attributes used here serves.
"""
import io
import os
import pickle
import random
import zlib

import pygame


class Game:
    """The game being played: its resource lists, numbered by position. `placeholders`: the
    loader draws a generated picture for a frame that has no file (tests and demos ask for
    them; so does ZEL6_PLACEHOLDERS=1 in the environment)."""

    def __init__(self, folder=None, placeholders=None):
        self.folder = folder  # directory of the <name>_<n>.png images
        if placeholders is None:
            placeholders = os.environ.get("ZEL6_PLACEHOLDERS") == "1"
        self.placeholders = placeholders
        self.sprites = []
        self.backgrounds = []
        self.rooms = []
        self.objects = []
        self.part_types = {}  # name -> particle type: how saved games refer to them


game = Game()
view_xscale = 1.0
view_yscale = 1.0


# -- images ---------------------------------------------------------------------------------

def generated_image(name, index=0, size=(32, 32)):
    """A deterministic picture for `name`: a coloured disc with a border on a clear ground."""
    seed = zlib.crc32(f"{name}/{index}".encode())
    colour = ((seed & 0xFF) | 0x40, ((seed >> 8) & 0xFF) | 0x40, ((seed >> 16) & 0xFF) | 0x40)
    surface = pygame.Surface(size, pygame.SRCALPHA, 32)
    surface.fill((0, 0, 0, 0))
    w, h = size
    pygame.draw.ellipse(surface, colour + (255,), (0, 0, w, h))
    pygame.draw.ellipse(surface, (255, 255, 255, 255), (0, 0, w, h), max(1, w // 10))
    return surface


def _display_ready():
    return pygame.display.get_init() and pygame.display.get_surface() is not None


def image_path(name, index=0):
    """<folder>/<name>_<index>.png, the file of frame `index` of resource `name` (just the
    file name without a game folder)."""
    filename = f"{name}_{index}.png"
    if os.path.basename(filename) != filename:
        raise ValueError(f"resource name {name!r} is not a plain file name")
    return os.path.join(game.folder, filename) if game.folder else filename


def load_image(name, index=0, size=(32, 32), alpha=True):
    """Frame `index` of resource `name` from the game folder's <name>_<index>.png (a missing
    file raises FileNotFoundError); without a game folder, a generated picture `size` large
    if the game asked for placeholders, else FileNotFoundError naming the resource.
    Converted to the display's format (with per-pixel alpha unless `alpha` is false) when
    there is a display."""
    path = image_path(name, index)
    if game.folder:
        if not os.path.exists(path):
            raise FileNotFoundError(f"frame {index} of {name!r}: no image file {path}")
        image = pygame.image.load(path)
    elif game.placeholders:
        image = generated_image(name, index, size)
    else:
        raise FileNotFoundError(f"frame {index} of {name!r}: zel6.game.folder is not set, so "
                                "there is no file to load it from (set zel6.game.placeholders = "
                                "True for generated pictures)")
    if not _display_ready():
        return image
    return image.convert_alpha() if alpha else image.convert()


def SpriteData_load_images(sprite, name, count):
    """Fills `sprite.subimages` with its `count` frames and sets its size from the first."""
    frames = [load_image(name, i) for i in range(count)]
    sprite.subimages = frames
    if frames:
        sprite.w, sprite.h = frames[0].get_size()
    return frames


def BackgroundData_load_images(background):
    """Loads the image of `background` into its `surf` and sets its size; only a transparent
    background keeps per-pixel alpha."""
    background.surf = load_image(background.name, 0, (64, 64), alpha=bool(background.transparent))
    background.w, background.h = background.surf.get_size()
    return background.surf


# -- rooms ----------------------------------------------------------------------------------

# Per-view settings (one value per view 0 to 7) and per-background-slot settings.
VIEW_FIELDS = ("view_xview", "view_yview", "view_object", "view_hborder", "view_vborder",
               "view_wview", "view_hview", "view_xport", "view_yport", "view_wport", "view_hport",
               "view_visible")
BACKGROUND_FIELDS = ("background_index", "background_x", "background_y", "background_visible",
                     "background_width", "background_height", "background_xscale",
                     "background_yscale", "background_hspeed", "background_vspeed",
                     "background_blend", "background_alpha", "background_htiled",
                     "background_vtiled")
LIST_FIELDS = ("instances", "all_objects", "drawn_objects", "stepped_objects",
               "collisioned_objects", "keypressed_objects", "keyreleased_objects",
               "mouse_leftpressed_objects", "mouse_rightpressed_objects", "tiles")


def init_room(room, name="room", width=640, height=480, eight=None):
    """Gives `room` (a Room, a quorvel ZelRoom, any room object) the settings of an empty
    room: no views, no backgrounds, empty lists. `eight` makes a per-view list of eight
    zeros (a list by default; a ZelRoom takes quorvel.Floatlist8)."""
    eight = eight or (lambda: [0.0] * 8)
    room.name = name
    room.room_width = width
    room.room_height = height
    room.bgcolor = 0x402010
    room.draw_bgcolor = 1
    room.creation_code = ""
    room.created = 0
    room.view_enabled = 0
    room.view_current = 0
    for field in VIEW_FIELDS + BACKGROUND_FIELDS:
        setattr(room, field, eight())
    for slot in range(8):
        room.background_index[slot] = -1
        room.view_object[slot] = -1
    for field in LIST_FIELDS:
        setattr(room, field, [])
    return room


def set_view(room, v, view, port, follow=-1, border=(0, 0), visible=True):
    """View `v` of `room` shows the room rectangle `view` (x, y, w, h) in the target
    rectangle `port`, following object definition `follow` (-1: none)."""
    room.view_xview[v], room.view_yview[v], room.view_wview[v], room.view_hview[v] = view
    room.view_xport[v], room.view_yport[v], room.view_wport[v], room.view_hport[v] = port
    room.view_object[v] = follow
    room.view_hborder[v], room.view_vborder[v] = border
    room.view_visible[v] = 1.0 if visible else 0.0
    room.view_enabled = 1


def set_background(room, slot, index, x=0, y=0, htiled=False, vtiled=False, xscale=1.0,
                   yscale=1.0):
    """Background slot `slot` shows zel6.game.backgrounds[index] at room point (x, y),
    scaled by (xscale, yscale) and repeated across the target where tiled."""
    room.background_index[slot] = index
    room.background_visible[slot] = 1.0
    room.background_x[slot], room.background_y[slot] = x, y
    room.background_xscale[slot], room.background_yscale[slot] = xscale, yscale
    room.background_htiled[slot] = 1.0 if htiled else 0.0
    room.background_vtiled[slot] = 1.0 if vtiled else 0.0


class Room:
    """A plain room for the phases below (quorvel's ZelRoom carries the same attributes)."""

    def __init__(self, name="room", width=640, height=480):
        init_room(self, name, width, height)

    def DrawBackgrounds(self, surface, x, y):
        return Room_DrawBackgrounds(self, surface, x, y)


# -- objects --------------------------------------------------------------------------------

DRAW_EVENT = 8  # the index of the draw event in an object's events


class Action:
    """One action of an event: script source text and its code, compiled once."""

    def __init__(self, source, name="<action>"):
        self.source = source
        self.python = compile(source, name, "exec")


class ObjectData:
    """An object's data record: one list of actions per event kind."""

    def __init__(self, draw=()):
        self.events = [[] for _ in range(DRAW_EVENT + 1)]
        self.events[DRAW_EVENT] = [Action(source, f"<draw {n}>") for n, source in enumerate(draw)]


class ObjectDefinition:
    """An object of the game: its data record, its live instances and the objects that
    inherit from it. Registered in game.objects, numbered by position."""

    def __init__(self, name, draw=(), parent=None):
        self.name = name
        self.py_objectdata = ObjectData(draw)
        self.instances = []
        self.children = []
        if parent is not None:
            parent.children.append(self)
        game.objects.append(self)


def _call_each(objects, method, *args):
    for obj in list(objects):
        handler = getattr(obj, method, None)
        if handler is not None:
            handler(*args)


def Room_Compile(room):
    """Compiles the draw code text of every instance once (`draw_code` -> `draw_code_c`)."""
    for inst in room.instances:
        source = getattr(inst, "draw_code", None)
        if isinstance(source, str):
            inst.draw_code_c = compile(source, f"<draw {type(inst).__name__}>", "exec")


def Room_Create(room):
    """Runs the room's creation code in the scripting namespace, once."""
    import zelapi

    if not room.created and room.creation_code:
        exec(room.creation_code, zelapi.__dict__)
    room.created = 1


def Room_InitializeBackgrounds(room):
    """Loads the images of every background slot in use."""
    for index in room.background_index:
        index = int(index)
        if 0 <= index < len(game.backgrounds) and getattr(game.backgrounds[index], "surf", None) is None:
            BackgroundData_load_images(game.backgrounds[index])


def Room_AddInstance(room, inst):
    room.instances.append(inst)
    room.all_objects.append(inst)
    room.stepped_objects.append(inst)


def Room_AddDrawnInstance(room, inst):
    room.drawn_objects.append(inst)
    Room_ResortDrawnObjects(room)


def Room_ResortDrawnObjects(room):
    """Deepest first, so that lower depths draw on top."""
    room.drawn_objects.sort(key=lambda obj: -getattr(obj, "depth", 0))


def Room_SetBackgroundIndex(room, num, bg):
    room.background_index[int(num)] = int(bg)


def Room_StepAlarms(room):
    """Counts every set alarm down; an alarm reaching 0 fires the instance's Alarm(n)."""
    for inst in list(room.instances):
        alarms = getattr(inst, "alarms", None)
        if not alarms:
            continue
        for n, left in enumerate(alarms):
            if left > 0:
                alarms[n] = left - 1
                if left == 1:
                    _call_each([inst], "Alarm", n)


def Room_MoveInstances(room):
    """Moves every instance by its speed and gravity, bouncing off the room's edges."""
    for inst in room.instances:
        inst.vspeed = getattr(inst, "vspeed", 0.0) + getattr(inst, "gravity", 0.0)
        inst.x += getattr(inst, "hspeed", 0.0)
        inst.y += inst.vspeed
        if getattr(inst, "bounce", False):
            if not 0 <= inst.x < room.room_width:
                inst.hspeed = -inst.hspeed
                inst.x = min(max(inst.x, 0), room.room_width - 1)
            if not 0 <= inst.y < room.room_height:
                inst.vspeed = -inst.vspeed
                inst.y = min(max(inst.y, 0), room.room_height - 1)


def _bbox(inst):
    w, h = getattr(inst, "size", (16, 16))
    return pygame.Rect(int(inst.x), int(inst.y), w, h)


def Room_HandleCollisions(room):
    """Calls Collision(other) on both instances of every overlapping pair that wants it."""
    objects = [o for o in room.collisioned_objects if hasattr(o, "Collision")]
    for i, a in enumerate(objects):
        for b in objects[i + 1:]:
            if _bbox(a).colliderect(_bbox(b)):
                a.Collision(b)
                b.Collision(a)


def Room_StepEvents(room):
    _call_each(room.stepped_objects, "Step")


def _scaled(background, w, h):
    """The image of `background` at w x h, kept in its scaled_data_cache."""
    image = background.surf
    if (w, h) == image.get_size():
        return image
    cache = background.scaled_data_cache
    if not isinstance(cache, dict):
        cache = background.scaled_data_cache = {}
    key = (image, w, h)
    scaled = cache.get(key)
    if scaled is None:
        scaled = cache[key] = pygame.transform.scale(image, (w, h))
    return scaled


def _starts(position, size, extent, tiled):
    """Where copies of an image `size` long start to cover 0 to `extent`: one copy at
    `position`, or every `size` pixels when tiled."""
    if not tiled:
        return [position]
    first = position % size - size if position % size else 0
    return range(first, extent, size)


def Room_DrawBackgrounds(room, surface, x, y):
    """Draws the room's colour and visible backgrounds onto `surface` as seen from room point
    (x, y) at the view scale: each background scaled by its slot's scale, placed at its room
    position, repeated where tiled."""
    sx, sy = view_xscale, view_yscale
    if room.draw_bgcolor:
        c = room.bgcolor
        surface.fill((c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF))
    tw, th = surface.get_size()
    for slot in range(8):
        index = int(room.background_index[slot])
        if not room.background_visible[slot] or not 0 <= index < len(game.backgrounds):
            continue
        background = game.backgrounds[index]
        if background.surf is None:
            continue
        bw, bh = background.surf.get_size()
        w = int(bw * (room.background_xscale[slot] or 1.0) * sx)
        h = int(bh * (room.background_yscale[slot] or 1.0) * sy)
        if w <= 0 or h <= 0:
            continue
        image = _scaled(background, w, h)
        left = int((room.background_x[slot] - x) * sx)
        top = int((room.background_y[slot] - y) * sy)
        for py in _starts(top, h, th, room.background_vtiled[slot]):
            for px in _starts(left, w, tw, room.background_htiled[slot]):
                surface.blit(image, (px, py))
    if room.view_enabled:
        _draw_tiles(room, surface, x, y, sx, sy)


def _draw_tiles(room, surface, x, y, sx, sy):
    """A view's tiles, in list order, at the view's offset and scale (without views the
    room's drawing blits them itself)."""
    tw, th = surface.get_size()
    for tile in room.tiles:
        if not 0 <= tile.background_idx < len(game.backgrounds):
            raise IndexError(f"tile {tile.id}: background_idx {tile.background_idx} is out of range")
        left, top = (tile.x - x) * sx, (tile.y - y) * sy
        if left >= tw or top >= th or left + tile.w * sx <= 0 or top + tile.h * sy <= 0:
            continue  # wholly outside the view, before any work on its image
        background = game.backgrounds[tile.background_idx]
        area = pygame.Rect(tile.tilex, tile.tiley, tile.w, tile.h).clip(background.surf.get_rect())
        w, h = int(area.w * sx), int(area.h * sy)
        if w <= 0 or h <= 0:
            continue
        left = tile.x + area.x - tile.tilex
        top = tile.y + area.y - tile.tiley
        px, py = int((left - x) * sx), int((top - y) * sy)
        if px >= tw or py >= th or px + w <= 0 or py + h <= 0:
            continue  # wholly outside the view
        cache = background.scaled_data_cache
        if not isinstance(cache, dict):
            cache = background.scaled_data_cache = {}
        key = ("tile", background.surf, tuple(area), w, h)
        image = cache.get(key)
        if image is None:
            image = background.surf.subsurface(area)
            if (w, h) != area.size:
                image = pygame.transform.scale(image, (w, h))
            cache[key] = image
        surface.blit(image, (px, py))


def Room_RenderBackground(room):
    Room_DrawBackgrounds(room, pygame.display.get_surface(), 0, 0)


def Room_Leave(room):
    _call_each(room.instances, "RoomEnd")


def Room_MouseButtonDown(room, event):
    _call_each(room.mouse_leftpressed_objects, "MouseDown", event)


def Room_MouseButtonUp(room, event):
    _call_each(room.mouse_leftpressed_objects, "MouseUp", event)


def Room_HandleKeyrelease(room, event):
    _call_each(room.keyreleased_objects, "KeyRelease", event)


def Room_HandleKeypress(room, event):
    _call_each(room.keypressed_objects, "KeyPress", event)


# -- saved games ----------------------------------------------------------------------------

def _has_files(name, count):
    """Whether every frame of resource `name` comes from a file of the game folder."""
    return (bool(game.folder) and isinstance(name, str)
            and all(os.path.exists(image_path(name, i)) for i in range(count)))


# pygame 2.1.3 renamed tostring and fromstring to tobytes and frombytes; pygame-ce deprecates
# the old names, which pygame 2.1.2 alone has.
_to_bytes = getattr(pygame.image, "tobytes", None) or pygame.image.tostring
_from_bytes = getattr(pygame.image, "frombytes", None) or pygame.image.fromstring


def _surface_state(surface):
    """A Surface as plain values: its size, pixels and colour key."""
    mode = "RGBA" if surface.get_flags() & pygame.SRCALPHA else "RGB"
    return surface.get_size(), mode, _to_bytes(surface, mode), surface.get_colorkey()


def _surface_from_state(size, mode, pixels, colorkey):
    surface = _from_bytes(pixels, size, mode)
    if _display_ready():
        surface = surface.convert_alpha() if mode == "RGBA" else surface.convert()
    if colorkey is not None:
        surface.set_colorkey(colorkey)
    return surface


def _sprite_from_state(state, frames):
    """A sprite made at run time, with the frames it was saved with (no loader runs for it)."""
    import quorvel

    sprite = quorvel.ZelSprite()
    sprite.__setstate__(state[:-1] + (0,))
    sprite.subimages = list(frames)
    return sprite


def _background_from_state(state, surf, background=None):
    import quorvel

    background = quorvel.BackgroundData() if background is None else background
    background.name, background.transparent = state
    background.surf = surf
    background.w, background.h = surf.get_size() if surf is not None else (0, 0)
    return background


def _place(kind, items, n, make):
    """The run-time resource at position `n` of the game's list `items` as it was saved: the
    loading game's own record there filled in (`make(record)`), or a new one appended when
    the list ends at `n` (a sprite the saved game made while it ran)."""
    if n < len(items):
        return make(items[n])
    if n > len(items):
        raise pickle.UnpicklingError(
            f"the saved game refers to {kind} {len(items)} of zel6.game.{kind}s, which has "
            f"{len(items)}: make the game's resources before load_game()")
    items.append(make(None))
    return items[n]


def _restore_sprite(n, state, frames):
    """Sprite `n` of `game.sprites`, made at run time, back in its place with its frames."""
    def make(sprite):
        import quorvel

        sprite = quorvel.ZelSprite() if sprite is None else sprite
        sprite.__setstate__(state[:-1] + (0,))
        sprite.subimages = list(frames)
        return sprite
    return _place("sprite", game.sprites, n, make)


def _restore_background(n, state, surf):
    """Background `n` of `game.backgrounds`, made at run time, back in its place."""
    return _place("background", game.backgrounds, n, lambda b: _background_from_state(state, surf, b))


class _Restored:
    """Pickles as a call that puts a run-time resource back into the loading game's list; saved
    before anything that refers to the resource by its number."""

    def __init__(self, restore, *args):
        self.reduced = restore, args

    def __reduce__(self):
        return self.reduced


def _runtime_resources():
    """The sprites and backgrounds of the game's lists that were made at run time (no file
    behind each frame), as _Restored entries."""
    sprites = [_Restored(_restore_sprite, n, s.__reduce__()[2], s.subimages)
               for n, s in enumerate(game.sprites) if not _has_files(s.name, len(s.subimages))]
    backgrounds = [_Restored(_restore_background, n, (b.name, b.transparent), b.surf)
                   for n, b in enumerate(game.backgrounds) if not _has_files(b.name, 1)]
    return sprites + backgrounds


class _GamePickler(pickle.Pickler):
    """Pickles a game's state. The game's own resources are referred to, not held: sprites
    and backgrounds by their number in `game`, object definitions (and with them their
    compiled code) by number, particle types by their name in `game.part_types`, and the
    caller's `keep` objects by position. Surfaces are saved as pixels, particles as their
    fields."""

    def __init__(self, file, keep):
        super().__init__(file, protocol=pickle.HIGHEST_PROTOCOL)
        import quorvel
        import zelapi

        self._quorvel = quorvel
        self._refs = {}
        for kind, items in (("sprite", game.sprites), ("background", game.backgrounds),
                            ("object", game.objects), ("keep", keep)):
            for n, item in enumerate(items):
                self._refs.setdefault(id(item), (kind, n))
        for name, handle in game.part_types.items():
            self._refs.setdefault(id(handle), ("part_type", name))
        for params, handle in zelapi.dot_types.items():
            self._refs.setdefault(id(handle), ("dot_type", params))

    def persistent_id(self, obj):
        return self._refs.get(id(obj))

    def reducer_override(self, obj):
        q = self._quorvel
        if isinstance(obj, pygame.Surface):
            return _surface_from_state, _surface_state(obj)
        if type(obj) is q.ZelSprite and not _has_files(obj.name, len(obj.subimages)):
            return _sprite_from_state, (obj.__reduce__()[2], obj.subimages)
        if type(obj) is q.BackgroundData and not _has_files(obj.name, 1):
            return _background_from_state, ((obj.name, obj.transparent), obj.surf)
        if type(obj).__name__ == "PyCapsule":
            if _capsule_name(obj) == "quorvel.particle":
                return q._particle_restore, (q._particle_state(obj),)
            raise pickle.PicklingError(f"{_capsule_name(obj) or 'capsule'} is not named in "
                                       "zel6.game.part_types, so a saved game cannot refer to it")
        return NotImplemented


def _capsule_name(capsule):
    text = repr(capsule)  # <capsule object "NAME" at 0x...>
    return text.split('"')[1] if '"' in text else None


def _children(obj):
    """(label, child) of what pickling `obj` saves: its items, or the parts of its reduced
    form (a state of (name, value) pairs, as a ZelRoom's, labelled by the names)."""
    if isinstance(obj, dict):
        return [(f"[{k!r}]", v) for k, v in obj.items()]
    if isinstance(obj, (list, tuple)):
        return [(f"[{n}]", v) for n, v in enumerate(obj)]
    try:
        reduced = obj.__reduce_ex__(pickle.HIGHEST_PROTOCOL)
    except Exception:
        return []
    if not isinstance(reduced, tuple) or len(reduced) < 3:
        return []
    state = reduced[2]
    if isinstance(state, dict):
        return [(f".{k}", v) for k, v in state.items()]
    if isinstance(state, (list, tuple)) and all(
            isinstance(p, tuple) and len(p) == 2 and isinstance(p[0], str) for p in state):
        return [(f".{k}", v) for k, v in state]
    return [(f"[{n}]", v) for n, v in enumerate(state)] if isinstance(state, (list, tuple)) else []


def _unsaveable(obj, path, keep, depth=0):
    """The path of the innermost object under `obj` that cannot be saved."""
    for label, child in _children(obj) if depth < 40 else ():
        try:
            _GamePickler(io.BytesIO(), keep).dump(child)
        except Exception:
            return _unsaveable(child, path + label, keep, depth + 1)
    return path


def save_game(file, state=None, keep=()):
    """Saves the game being played into `file` (a path or a binary file): every room of
    `game.rooms`, `zelapi.room`, every instance of `zelapi.instances`, the sprites and
    backgrounds of the game's lists made at run time (no file behind them) with their pixels,
    the state of Python's and the particles' random numbers, and `state`, anything of the
    caller's that pickles. The game's resources, object definitions and particle types
    (named in `game.part_types`) are saved as references that `load_game` resolves in the
    game loading them; so are the objects of `keep`. Something that cannot be saved raises
    pickle.PicklingError naming where it is."""
    import zelapi

    # The run-time resources come first: loading puts them in their places in the game's
    # lists before anything refers to them by number.
    saved = {"resources": _runtime_resources(),
             "rooms": game.rooms, "room": zelapi.room, "instances": zelapi.instances,
             "next_id": zelapi.ObjectInstance.next_id, "random": random.getstate(),
             "particle_random": zelapi.quorvel._random_state(),
             "state": state}
    data = io.BytesIO()
    try:
        _GamePickler(data, keep).dump(saved)
    except Exception as e:
        roots = {"state": "state", "instances": "zelapi.instances", "room": "zelapi.room",
                 "rooms": "zel6.game.rooms"}
        where = next((_unsaveable(saved[k], name, keep) for k, name in roots.items()
                      if not _dumps_cleanly(saved[k], keep)), "the game")
        raise pickle.PicklingError(f"save_game(): cannot save {where}: {e}") from e
    if isinstance(file, (str, os.PathLike)):
        with open(file, "wb") as f:
            f.write(data.getvalue())
    else:
        file.write(data.getvalue())


def _dumps_cleanly(obj, keep):
    try:
        _GamePickler(io.BytesIO(), keep).dump(obj)
        return True
    except Exception:
        return False


class _GameUnpickler(pickle.Unpickler):
    def __init__(self, file, keep):
        super().__init__(file)
        self._keep = keep
        self._file = file

    def load(self):
        """The saved game; a file that is not one (or is cut short) raises ValueError, while
        a saved game referring to what this game lacks raises persistent_load's
        UnpicklingError."""
        try:
            saved = super().load()
        except (pickle.UnpicklingError, EOFError, ValueError, KeyError, TypeError, IndexError) as e:
            if isinstance(e, pickle.UnpicklingError) and _raised_in(e, _GameUnpickler.persistent_load):
                raise
            raise ValueError(f"load_game(): {self._name()} is not a saved game "
                             f"({type(e).__name__}: {e})") from e
        if not isinstance(saved, dict) or "rooms" not in saved:
            raise ValueError(f"load_game(): {self._name()} is not a saved game "
                             f"(it holds a {type(saved).__name__})")
        return saved

    def _name(self):
        name = getattr(self._file, "name", None)
        return repr(name) if isinstance(name, (str, bytes, os.PathLike)) else "the file"

    def persistent_load(self, pid):
        import zelapi

        kind, key = pid
        if kind == "dot_type":
            return zelapi.dot_type(*key)
        if kind == "part_type":
            if key not in game.part_types:
                raise pickle.UnpicklingError(f"the saved game uses particle type {key!r}, which "
                                             "this game has not put in zel6.game.part_types")
            return game.part_types[key]
        items = {"sprite": game.sprites, "background": game.backgrounds,
                 "object": game.objects, "keep": self._keep}[kind]
        if not 0 <= key < len(items):
            where = "load_game()'s keep" if kind == "keep" else f"zel6.game.{kind}s"
            raise pickle.UnpicklingError(
                f"the saved game refers to {kind} {key} of {where}, which has {len(items)}: "
                "make the game's resources before load_game()")
        return items[key]


def _raised_in(error, function):
    """True when `error` was raised inside `function` (a frame of its traceback runs it)."""
    tb = error.__traceback__
    while tb is not None:
        if tb.tb_frame.f_code is function.__code__:
            return True
        tb = tb.tb_next
    return False


def load_game(file, keep=()):
    """Loads a game saved by `save_game` into this one, whose resources, object definitions
    and particle types must be made first (as the game's start-up makes them): its rooms
    replace `game.rooms`, `zelapi.room` and `zelapi.instances` are the saved ones, each
    object definition lists its saved instances, and the run-time sprites and backgrounds are
    put back in their places in the game's lists (filling in the loading game's own record
    there, or appended where its list ends; one further on raises pickle.UnpicklingError). `keep`
    gives this game's counterparts of the objects saved with `keep`. Returns the saved
    `state`."""
    import zelapi

    if isinstance(file, (str, os.PathLike)):
        with open(file, "rb") as f:
            saved = _GameUnpickler(f, keep).load()
    else:
        saved = _GameUnpickler(file, keep).load()
    game.rooms[:] = saved["rooms"]
    zelapi.room = saved["room"]
    zelapi.instances.clear()
    zelapi.instances.update(saved["instances"])
    zelapi.ObjectInstance.next_id = saved["next_id"]
    for obj in game.objects:
        obj.instances = []
    for inst in zelapi.instances.values():
        if inst.object_index is not None:
            inst.object_index.instances.append(inst)
    random.setstate(saved["random"])
    zelapi.quorvel._random_state(saved["particle_random"])
    return saved["state"]
