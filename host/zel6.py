"""Game runtime stand-in, module ``zel6``: the game's resources and the room phases.

quorvel reads ``zel6.game`` (its ``sprites``, ``backgrounds``, ``rooms`` and ``objects``
lists number the records), writes ``view_xscale`` and ``view_yscale``, and calls the
``SpriteData_load_images``, ``BackgroundData_load_images`` and ``Room_*`` functions below.
Rooms are duck-typed: any object with the room attributes used here serves.
"""
import os
import zlib

import pygame


class Game:
    """The game being played: its resource lists, numbered by position."""

    def __init__(self, folder=None):
        self.folder = folder  # directory of <name>_<n>.png images, or None to generate them
        self.sprites = []
        self.backgrounds = []
        self.rooms = []
        self.objects = []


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


def load_image(name, index=0, size=(32, 32), alpha=True):
    """Frame `index` of resource `name`: <folder>/<name>_<index>.png if present, else a
    generated picture. Converted to the display's format (with per-pixel alpha unless
    `alpha` is false) when there is a display."""
    filename = f"{name}_{index}.png"
    if os.path.basename(filename) != filename:
        raise ValueError(f"resource name {name!r} is not a plain file name")
    path = os.path.join(game.folder, filename) if game.folder else None
    if path and os.path.exists(path):
        image = pygame.image.load(path)
    else:
        image = generated_image(name, index, size)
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

class Room:
    """A plain room for the phases below (quorvel's ZelRoom carries the same attributes)."""

    def __init__(self, name="room", width=640, height=480):
        self.name = name
        self.room_width = width
        self.room_height = height
        self.bgcolor = 0x402010
        self.draw_bgcolor = 1
        self.creation_code = ""
        self.background_index = [-1] * 8
        self.background_x = [0.0] * 8
        self.background_y = [0.0] * 8
        self.background_visible = [0.0] * 8
        self.instances = []
        self.all_objects = []
        self.drawn_objects = []
        self.stepped_objects = []
        self.collisioned_objects = []
        self.keypressed_objects = []
        self.keyreleased_objects = []
        self.mouse_leftpressed_objects = []
        self.mouse_rightpressed_objects = []
        self.tiles = []
        self.created = 0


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


def Room_DrawBackgrounds(room, surface, x, y):
    """Draws the room's colour and visible backgrounds as seen from room point (x, y)."""
    if room.draw_bgcolor:
        c = room.bgcolor
        surface.fill((c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF))
    for slot, index in enumerate(room.background_index):
        index = int(index)
        if room.background_visible[slot] and 0 <= index < len(game.backgrounds):
            image = game.backgrounds[index].surf
            if image is not None:
                surface.blit(image, (int(room.background_x[slot] - x), int(room.background_y[slot] - y)))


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
