"""Python code run in the middle of a drawing call (a colour's `__index__`, a property of the
draw settings, a per-view list's `__getitem__`, draw code, a message written to sys.stdout)
may re-create a Surface's pixels, replace or quit the display, or rebind the host: the call
goes on with what is there after it, and never reads what was freed. A display replaced in
the middle of a call is drawn on; a display quit raises pygame's error. Each case runs in a
fresh interpreter (see test_hostile_input.survive)."""
import pytest

from test_hostile_input import survive

# A room with one unscaled view of the 64 x 48 display, current in zelapi.room; the module's
# view scale set by drawing it once; the runtime drawing sprites through quorvel.
ROOM = """
zelapi.draw_sprite_ext = quorvel.draw_sprite_ext
zelapi.boot(screen)
room = zel6.Room("rm", 64, 48)
room.draw_bgcolor = 0
zel6.set_view(room, 0, (0, 0, 64, 48), (0, 0, 64, 48))
zel6.game.rooms.append(room)
zelapi.room = room
quorvel.Room_Draw(room, screen)
screen.fill((0, 0, 0))
"""

# act() replaces the display by a larger one ("mode") or quits it ("quit").
ACTIONS = {
    "mode": """
def act():
    pygame.display.set_icon(pygame.Surface((32, 32)))
    pygame.display.set_mode((80, 40), 0, 32)
""",
    "quit": """
def act():
    pygame.display.quit()
""",
}

SPRITE = """
spr = quorvel.ZelSprite()
spr.name = "spr"
frame = pygame.Surface((6, 6), 0, 32)
frame.fill((200, 40, 40))
spr.subimages = [frame]
zel6.game.sprites.append(spr)
"""

# Prints whether the call drew on the new display, or the pygame.error the call raised.
OUTCOME = """
try:
    call()
    print("drawn", screen.get_size(), tuple(screen.get_at(DRAWN))[:3] != (0, 0, 0))
except pygame.error as e:
    print("pygame.error", e)
"""


# A colour whose conversion runs act().
COLOUR = """
class Colour:
    def __index__(self):
        act()
        return 0xFFFFFF
"""


# Each drawing entry point with Python code that runs act() in the middle of the call, and a
# pixel the call draws.
MIDDLE_OF_A_CALL = {
    "draw_sprite_ext": SPRITE + COLOUR + """
DRAWN = (12, 12)
def call():
    quorvel.draw_sprite_ext(spr, 0, 10, 10, 1, 1, 0, Colour(), 1.0)
""",
    # the instance's image_blend is converted after the frame is looked up
    "Room_Draw, image_blend": SPRITE + COLOUR + """
inst = zelapi.ObjectInstance(10, 10, spr, 0, obj=zel6.ObjectDefinition("obj"))
inst.image_blend = Colour()
inst.py_Draw = 1  # drawn by default from the first frame on
zel6.Room_AddInstance(room, inst)
room.drawn_objects.append(inst)
DRAWN = (12, 12)
def call():
    quorvel.Room_Draw(room, screen)
""",
    # draw code of the first instance; the second draws on what the display is then
    "Room_Draw, draw code": SPRITE + """
first = zelapi.ObjectInstance(0, 0, None, 0, obj=zel6.ObjectDefinition("a", draw=["act()"]))
second = zelapi.ObjectInstance(10, 10, spr, 0, obj=zel6.ObjectDefinition("b"))
second.py_Draw = 1
for inst in (first, second):
    zel6.Room_AddInstance(room, inst)
    room.drawn_objects.append(inst)
zelapi.act = act
DRAWN = (12, 12)
def call():
    quorvel.Room_Draw(room, screen)
""",
    "draw_rectangle": """
class Props:
    color = 0xFFFFFF  # a pixel value: the host's conversion needs no display
    @property
    def alpha(self):
        act()
        return 0.5
zelapi.py_draw_props = Props()
zelapi.boot(screen)
DRAWN = (5, 5)
def call():
    quorvel.draw_rectangle(0, 0, 10, 10)
""",
    "fast_draw_rectangle_color": COLOUR + """
DRAWN = (5, 5)
def call():
    quorvel.fast_draw_rectangle_color(0, 0, 10, 10, Colour(), 0xFF00, 0xFF, 0xFF00FF, 1.0, 0)
""",
    # the unexpected blend mode's message is written to sys.stdout between two particles
    "particles_step_and_render": """
class Out:
    def write(self, text):
        act()
        sys.stdout = sys.__stdout__
    def flush(self):
        pass
dot = pygame.Surface((3, 3), 0, 32)
dot.fill((255, 255, 255))
odd, plain = quorvel.part_type_create(), quorvel.part_type_create()
for t, blend in ((odd, 7), (plain, 0)):
    quorvel.part_type_shape(t, dot)
    quorvel.part_type_life(t, 5, 5)
    quorvel.part_type_blend(t, blend)
particles = [quorvel.CParticle_new(odd, 30, 30), quorvel.CParticle_new(plain, 5, 5)]
DRAWN = (5, 5)
def call():
    sys.stdout = Out()
    try:
        quorvel.particles_step_and_render(particles, 0, 0)
    finally:
        sys.stdout = sys.__stdout__
""",
    "CParticle_dec_ttl_and_render": """
class Offset:
    def __index__(self):
        act()
        return 0
dot = pygame.Surface((3, 3), 0, 32)
dot.fill((255, 255, 255))
t = quorvel.part_type_create()
quorvel.part_type_shape(t, dot)
quorvel.part_type_life(t, 5, 5)
p = quorvel.CParticle_new(t, 5, 5)
DRAWN = (5, 5)
def call():
    quorvel.CParticle_dec_ttl_and_render(p, Offset(), 0)
""",
}


def assert_display_quit(lines):
    """One line: pygame's error with its own words, in the context the module adds."""
    assert len(lines) == 1 and lines[0].startswith("pygame.error "), lines
    assert "display Surface quit" in lines[0], lines

@pytest.mark.parametrize("action", ACTIONS)
@pytest.mark.parametrize("entry", MIDDLE_OF_A_CALL)
def test_a_display_replaced_or_quit_in_the_middle_of_a_call(entry, action):
    lines = survive(ROOM + ACTIONS[action] + MIDDLE_OF_A_CALL[entry] + OUTCOME)
    if action == "mode":
        assert lines == ["drawn (80, 40) True"]
    else:
        assert_display_quit(lines)


def test_a_frame_recreated_by_the_view_lookup_is_drawn_at_its_new_size():
    """The frame's size is read after the current view, whose list re-creates the frame."""
    lines = survive(ROOM + SPRITE + """
frame.__init__((300, 300), 0, 32)
class Views(list):
    def __getitem__(self, i):
        frame.__init__((4, 4), 0, 32)
        frame.fill((0, 250, 0))
        return list.__getitem__(self, i)
room.view_xview = Views(room.view_xview)
quorvel.draw_sprite_ext(spr, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1.0)
print([key[1:3] for key in spr.scalecache], screen.get_at((3, 3))[:3], screen.get_at((4, 4))[:3])
""")
    assert lines == ["[(4, 4)] (0, 250, 0) (0, 0, 0)"]


def test_a_cached_image_recreated_by_the_sprites_origin():
    """A sprite that is not a record reads its origin through an attribute, which re-creates
    the cached image: the image is blitted as it is after that."""
    lines = survive(ROOM + """
image = pygame.Surface((900, 900), pygame.SRCALPHA, 32)
image.fill((0, 255, 0, 255))
class Cache:
    def pop(self, key, default):
        return image
    def __setitem__(self, key, value):
        pass
class Sprite:
    subimages = [pygame.Surface((4, 4), 0, 32)]
    scalecache = Cache()
    yorigin = 0
    @property
    def xorigin(self):
        image.__init__((4, 4), pygame.SRCALPHA, 32)
        image.fill((0, 0, 255, 255))
        return 0
quorvel.draw_sprite_ext(Sprite(), 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1.0)
print(screen.get_at((3, 3))[:3], screen.get_at((10, 10))[:3])
""")
    assert lines == ["(0, 0, 255) (0, 0, 0)"]


def test_a_target_recreated_by_a_per_view_list():
    """The view's port list re-creates the target at the view's size while the backgrounds
    step reads it: the view is then unscaled (the host's scale is the int 1)."""
    lines = survive(ROOM + """
target = pygame.Surface((640, 480), 0, 32)
class Ports(list):
    armed = True
    def __getitem__(self, i):
        if Ports.armed:
            Ports.armed = False
            target.__init__((64, 48), 0, 32)
        return list.__getitem__(self, i)
room.view_xport = Ports(room.view_xport)
quorvel.Room_Draw(room, target)
print(type(zel6.view_xscale).__name__, target.get_size())
""")
    assert lines == ["int (64, 48)"]


def test_a_background_target_recreated_by_the_view_scale():
    """The view scale's __float__ re-creates the target: its size is read after the scale."""
    lines = survive(ROOM + """
target = pygame.Surface((640, 480), 0, 32)
class Scale:
    def __float__(self):
        target.__init__((4, 4), 0, 32)
        return 1.0
room.draw_bgcolor = 1
room.bgcolor = 0x00FF00
zel6.view_xscale = Scale()
quorvel.Room_DrawBackgrounds(room, target, 0, 0)
print(target.get_size(), target.get_at((3, 3))[:3])
""")
    assert lines == ["(4, 4) (0, 255, 0)"]


def test_draw_props_rebound_by_their_own_alpha():
    """The alpha property makes new draw settings and rebinds the host, dropping the last
    reference to the settings being read: their colour is still read from them."""
    lines = survive(ROOM + """
class Props:
    color = (255, 0, 0)
    @property
    def alpha(self):
        zelapi.py_draw_props = zelapi.DrawProps()
        zelapi.boot(screen)
        return 0.5
zelapi.py_draw_props = Props()
zelapi.boot(screen)
quorvel.draw_rectangle(0, 0, 10, 10)
print(screen.get_at((5, 5))[:3], type(zelapi.py_draw_props).__name__)
""")
    assert lines == ["(126, 0, 0) DrawProps"]


def test_a_far_translucent_outline_draws_its_sides():
    """Rows from -2**31 to 2**31 - 1: their difference is past the int range."""
    lines = survive(ROOM + """
zelapi.py_draw_props.alpha = 0.5
quorvel.draw_rectangle(5, -2**31, 20, 2**31, 1)
print({screen.get_at((x, y))[:3] for x in (5, 19) for y in (0, 47)},
      screen.get_at((12, 20))[:3])
""")
    assert lines == ["{(126, 126, 126)} (0, 0, 0)"]


@pytest.mark.parametrize("corners, painted", [
    ((5, -2**31, 20, 2**31), [(5, 0, 1, 48), (19, 0, 1, 48)]),
    ((-2**31, 10, 2**31 - 1, 20), [(0, 10, 64, 1), (0, 19, 64, 1)]),
    ((0, 10, 2**31 - 1, 20), [(0, 10, 64, 10)]),
    ((1913212672, 10, 1913212672 + 468541952, 20), []),  # its right side past the int range
])
def test_a_far_opaque_outline_draws_the_sides_on_the_display(corners, painted):
    """pygame's outline of a side far off the display overflows and writes out of bounds: it
    is handed the rectangle cut to the display, which draws the same pixels."""
    lines = survive(ROOM + f"""
quorvel.draw_rectangle(*{corners!r}, 1)
mask = pygame.mask.from_threshold(screen, (0, 0, 0, 255), (1, 1, 1, 255))
mask.invert()
print(sorted(tuple(r) for r in mask.get_bounding_rects()))
""")
    assert lines == [repr(painted)]


@pytest.mark.parametrize("views", [1, 0])
def test_a_display_quit_by_the_last_draw_code_stops_the_frame(views):
    """Nothing is drawn after it, and the frame still raises pygame's error."""
    lines = survive(ROOM + f"""
room.view_enabled = {views}
quits = zel6.ObjectDefinition("quits", draw=["pygame.display.quit()"])
inst = zelapi.ObjectInstance(0, 0, None, 0, obj=quits)
zel6.Room_AddInstance(room, inst)
room.drawn_objects.append(inst)
try:
    quorvel.Room_Draw(room, screen)
    print("drawn")
except pygame.error as e:
    print("pygame.error", e)
""")
    assert_display_quit(lines)


# A colour whose `hook` runs act() while it is read as a sequence of channels.
HOSTILE_COLOUR = """
class Channel:
    def __index__(self):
        if HOOK == "index":
            act()
        return 255
class Colour:
    def __len__(self):
        if HOOK == "len":
            act()
        return 3
    def __getitem__(self, i):
        if i > 2:
            raise IndexError(i)
        if HOOK == "getitem":
            act()
        return Channel()
"""


@pytest.mark.parametrize("action", ACTIONS)
@pytest.mark.parametrize("alpha, outline", [(1.0, 0), (1.0, 1), (0.5, 0)])
@pytest.mark.parametrize("hook", ["len", "getitem", "index"])
def test_a_rectangle_whose_colour_replaces_or_quits_the_display(hook, alpha, outline, action):
    """The colour goes on to pygame's fill or outline at alpha 1, and to the host's conversion
    (pygame's map_rgb) otherwise: it is read into plain values first, so pygame never runs the
    colour's code while it holds the display's pixels. Once the display is quit, the host's
    conversion fails on its own."""
    lines = survive(ROOM + ACTIONS[action] + HOSTILE_COLOUR + f"""
HOOK = {hook!r}
zelapi.py_draw_props.color = Colour()
zelapi.py_draw_props.alpha = {alpha}
try:
    quorvel.draw_rectangle(0, 0, 10, 10, {outline})
    print("drawn", screen.get_size(), tuple(screen.get_at((0, 0)))[:3] != (0, 0, 0))
except pygame.error as e:
    print("pygame.error", e)
except AttributeError as e:
    print("AttributeError", e)
""")
    if action == "mode":
        assert lines == ["drawn (80, 40) True"]
    elif alpha == 1.0:
        assert_display_quit(lines)
    else:
        assert lines == ["AttributeError 'NoneType' object has no attribute 'map_rgb'"]
