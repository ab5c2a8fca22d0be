"""Hostile input never crashes the process: far rectangles, RLE and empty surfaces, objects
that claim to be Surfaces, and Python code (a `__len__`, a `__hash__`, a `copy()`, an
attribute lookup, a finaliser run by the collector) that frees or replaces what a call is
using. The cases run in fresh interpreters, so that a crash or a sanitizer report fails the
tests instead of ending the test run: each case that frees or replaces what a call uses in an
interpreter of its own, the cases of one table one after the other in one interpreter."""
import textwrap

import pytest

from conftest import run_python, SURFACE_NAME

PRELUDE = """\
import faulthandler, gc, sys
faulthandler.enable()
import pygame, zel6, zelapi, quorvel, quorvel_testhooks
pygame.display.init()
pygame.display.set_icon(pygame.Surface((32, 32)))  # else pygame loads its own icon
screen = pygame.display.set_mode((64, 48), 0, 32)
zelapi.boot(screen)
WHITE = quorvel_testhooks.state()["COLOR_WHITE"]
"""


def survive(code):
    """Runs `code` after PRELUDE in a fresh interpreter; requires it to run to its end with no
    crash and no sanitizer report, and returns the lines it printed."""
    # Python's own allocator would hide a freed object from the sanitizer and keep its bytes.
    result = run_python(PRELUDE + textwrap.dedent(code) + "\nprint('END')\n",
                        PYTHONMALLOC="malloc_debug")
    report = result.stderr[-4000:]
    assert result.returncode == 0, report
    assert "runtime error:" not in result.stderr and "Sanitizer" not in result.stderr, report
    lines = result.stdout.splitlines()
    assert lines[-1:] == ["END"], report
    return lines[:-1]


CASE_MARK = "-- case "
_tables = {}


def survive_case(table, case):
    """The lines that case `case` of `table` ({case: code}) printed, all the table's cases
    having run after PRELUDE in one fresh interpreter, each in a function of its own, as
    survive() runs one. A crash or a sanitizer report fails every case of the table, naming
    the case it happened in."""
    if id(table) not in _tables:
        code = "".join(f"print({CASE_MARK + name!r})\ndef case():\n"
                       f"{textwrap.indent(textwrap.dedent(body), '    ')}\ncase()\n"
                       for name, body in table.items())
        result = run_python(PRELUDE + code + f"print({CASE_MARK!r} + 'END')\n",
                            PYTHONMALLOC="malloc_debug")
        printed, current = {}, None
        for line in result.stdout.splitlines():
            if line.startswith(CASE_MARK):
                current = printed.setdefault(line[len(CASE_MARK):], [])
            elif current is not None:
                current.append(line)
        _tables[id(table)] = result, printed
    result, printed = _tables[id(table)]
    report = f"stopped in case {list(printed)[-1] if printed else None!r}:\n{result.stderr[-4000:]}"
    assert result.returncode == 0, report
    assert "runtime error:" not in result.stderr and "Sanitizer" not in result.stderr, report
    assert "END" in printed, report
    return printed[case]


# -- far rectangles --------------------------------------------------------------------------

# Each function's call with the rectangle r = (x1, y1, x2, y2) on the surface s.
RECTANGLE_CALLS = {
    "fill_translucent": "quorvel.fill_translucent(s, *r, 0x123456, 128)",
    "fast_draw_gradient_v": "quorvel.fast_draw_gradient_v(s, *r, 0xFF, 0xFF00, 100)",
    "fast_draw_gradients_vc": "quorvel.fast_draw_gradients_vc(s, *r, 0xFF, 0xFF00, 0.5, 7, 0.5)",
    "fast_draw_gradients_vv": "quorvel.fast_draw_gradients_vv(s, *r, 0xFF, 0xFF00, 0.5, 1, 2, 0.5)",
    "fast_draw_gradients_vcv":
        "quorvel.fast_draw_gradients_vcv(s, *r, 0xFF, 0xFF00, 0.5, 7, 0.5, 1, 2, 0.5)",
    "fast_draw_gradients_vcvvc":
        "quorvel.fast_draw_gradients_vcvvc(s, *r, 0xFF, 0xFF00, 0.5, 7, 0.5, 1, 2, 0.5, 3, 4, 0.5, 9, 0.5)",
    # on the display: one colour, vertical and horizontal gradients, outlined or translucent
    "fast_draw_rectangle_color": """
        for corners, alpha, outline in [((5, 5, 5, 5), 0.5, 0), ((5, 5, 9, 9), 1.0, 1),
                                        ((5, 5, 9, 9), 0.5, 0), ((5, 5, 9, 9), 1.0, 0),
                                        ((5, 9, 9, 5), 1.0, 0)]:
            quorvel.fast_draw_rectangle_color(*r, *corners, alpha, outline)
    """,
}

EMPTY_FAR = [(1, 0, -2**31, 10), (0, 1, 20, -2**31), (2**31 - 1, 0, -2**31, 10),
             (0, 2**31 - 1, 20, -2**31), (-2**31, 2**31 - 1, 2**31 - 1, -2**31)]
COVERING_FAR = [(-2**31, -2**31, 2**31 - 1, 2**31 - 1), (-2**31, 0, 2**31 - 1, 10)]
# fast_draw_rectangle_color sorts its corners first: its far rectangles, empty and covering.
SORTED_FAR = ([(2**31 - 1, 0, 2**31 - 1, 10), (-2**31, -2**31, -2**31 + 5, 2**31 - 1),
               (0, 2**31 - 2, 20, 2**31 - 1)],
              COVERING_FAR + [(2**31 - 1, 2**31 - 1, -2**31, -2**31)])


def far_rectangles(name):
    empty, covering = SORTED_FAR if name == "fast_draw_rectangle_color" else (EMPTY_FAR, COVERING_FAR)
    return f"""
        parent = pygame.Surface((40, 30), 0, 32)
        parent.fill((10, 20, 30))
        s = parent.subsurface((7, 5, 20, 10))
        quorvel.set_SDL_screen(s)
        outside = parent.copy()
        outside.fill((0, 0, 0), (7, 5, 20, 10))
        def outside_kept():
            p = parent.copy()
            p.fill((0, 0, 0), (7, 5, 20, 10))
            return pygame.image.tostring(p, "RGBA") == pygame.image.tostring(outside, "RGBA")
        before = pygame.image.tostring(parent, "RGBA")
        for r in {empty!r}:
{textwrap.indent(textwrap.dedent(RECTANGLE_CALLS[name]), " " * 12)}
        print("empty", pygame.image.tostring(parent, "RGBA") == before)
        for r in {covering!r}:
{textwrap.indent(textwrap.dedent(RECTANGLE_CALLS[name]), " " * 12)}
        print("covering", outside_kept(), s.get_at((0, 0)) != (10, 20, 30, 255),
              s.get_at((19, 9)) != (10, 20, 30, 255))
    """


FAR_RECTANGLES = {name: far_rectangles(name) for name in RECTANGLE_CALLS}


@pytest.mark.parametrize("name", RECTANGLE_CALLS)
def test_far_rectangles_draw_only_inside_the_surface(name):
    """Rectangles whose width or height is beyond the int range draw nothing when empty and
    exactly the surface when they cover it; the parent of the 20 x 10 subsurface keeps every
    byte outside it."""
    assert survive_case(FAR_RECTANGLES, name) == ["empty True", "covering True True True"]


# -- surfaces recognised by their type -------------------------------------------------------

# Each call with a fake Surface f in place of a Surface.
FAKE_SURFACE_CALLS = [
    "quorvel.set_SDL_screen(f)",
    "quorvel.flip_v(f)",
    "quorvel.flip_h(f)",
    "quorvel.flip_vh(f)",
    "quorvel.scale(f, 2.0, 2.0)",
    "quorvel.rotoscale(f, 1.0, 1.0, 30.0)",
    "quorvel.ZelSprite_from_surface(f)",
    "quorvel.fill_translucent(f, 0, 0, 4, 4, 0, 128)",
    "quorvel.fast_draw_gradient_v(f, 0, 0, 4, 4, 0, 0, 128)",
    "quorvel.fast_draw_gradients_vc(f, 0, 0, 4, 4, 0, 0, 0.5, 0, 0.5)",
    "quorvel.fast_draw_gradients_vv(f, 0, 0, 4, 4, 0, 0, 0.5, 0, 0, 0.5)",
    "quorvel.fast_draw_gradients_vcv(f, 0, 0, 4, 4, 0, 0, 0.5, 0, 0.5, 0, 0, 0.5)",
    "quorvel.fast_draw_gradients_vcvvc(f, 0, 0, 4, 4, 0, 0, .5, 0, .5, 0, 0, .5, 0, 0, .5, 0, .5)",
    "spr = quorvel.ZelSprite(); spr.subimages = [f]; "
    "quorvel.sprite_scalecache_add(spr, 'k', 0, -4, 4, 0, None, WHITE, 255, 0)",
    "spr = quorvel.ZelSprite(); spr.subimages = [f]; "
    "quorvel.draw_sprite_ext(spr, 0, 0, 0, 2, 2, 30, WHITE, 0.5)",
    "r = zel6.Room(); r.view_enabled = 0; r.drawn_objects = []; quorvel.Room_Draw(r, f)",
    "quorvel.part_type_shape(quorvel.part_type_create(), f)",
    "hooks.tint_surface(f, 0)",
    "hooks.flagged_blit(screen, f, 0, 0, 0)",
    "hooks.bench_kernel('fill', 'scalar', f, 1)",
]


def fake_surfaces(call):
    return f"""
        import quorvel_testhooks as hooks
        class Claims:
            __class__ = pygame.Surface
            def __getattr__(self, name):
                return getattr(pygame.Surface((4, 4), 0, 32), name)
        fakes = [quorvel.ZelVar(pygame.Surface((4, 4), 0, 32)), Claims()]
        for f in fakes:
            assert isinstance(f, pygame.Surface)
            try:
                {call}
            except TypeError as e:
                print("TypeError", "{SURFACE_NAME}" in str(e))
        print(quorvel_testhooks.state()["screen"] is screen)
    """


FAKE_SURFACES = {call: fake_surfaces(call) for call in FAKE_SURFACE_CALLS}


@pytest.mark.parametrize("call", FAKE_SURFACE_CALLS, ids=lambda c: c.split(";")[-1].split("(")[0].split()[-1])
def test_objects_claiming_to_be_surfaces_are_refused(call):
    """A ZelVar hands `__class__` to the Surface it holds, and any object can claim the class:
    isinstance() believes both, the module must not."""
    assert survive_case(FAKE_SURFACES, call) == ["TypeError True", "TypeError True", "True"]


# -- RLE and empty surfaces ------------------------------------------------------------------

RLE_SOURCE = textwrap.dedent("""
    s = pygame.Surface((9, 7), 0, 32)
    s.fill((40, 80, 120))
    s.fill((255, 0, 255), (0, 0, 4, 3))
    s.set_at((8, 6), (1, 2, 3))
    plain = s.copy()
    s.set_colorkey((255, 0, 255), pygame.RLEACCEL)
    screen.blit(s, (0, 0))  # the first blit RLE-encodes it, and SDL drops its pixel buffer
    def same(a, b):
        return pygame.image.tostring(a, "RGB") == pygame.image.tostring(b, "RGB")
""")


def test_rle_surfaces_are_flipped_from_their_pixels():
    lines = survive(RLE_SOURCE + textwrap.dedent("""
        for flip, xy in [(quorvel.flip_v, (False, True)), (quorvel.flip_h, (True, False)),
                         (quorvel.flip_vh, (True, True))]:
            print(flip.__name__, same(flip(s), pygame.transform.flip(plain, *xy)))
    """))
    assert lines == ["flip_v True", "flip_h True", "flip_vh True"]


def test_rle_subimages_are_mirrored_by_the_scale_cache():
    lines = survive(RLE_SOURCE + textwrap.dedent("""
        spr = quorvel.ZelSprite()
        spr.subimages = [s]
        for w, h, xy in [(9, -7, (False, True)), (-9, 7, (True, False)), (-9, -7, (True, True)),
                         (-18, -14, None)]:
            made = quorvel.sprite_scalecache_add(spr, (w, h), 0, w, h, 0, None, WHITE, 255, 0)
            if xy:
                print(w, h, same(made, pygame.transform.flip(plain, *xy)))
            else:
                print(w, h, made.get_size())
    """))
    assert lines == ["9 -7 True", "-9 7 True", "-9 -7 True", "-18 -14 (18, 14)"]


EMPTY_SIZES = [(0, 6), (6, 0), (0, 0)]
EMPTY_TRANSFORMS = {str(size): f"""
        s = pygame.Surface({size!r}, 0, 32)
        for f in (quorvel.flip_v, quorvel.flip_h, quorvel.flip_vh):
            print(f(s).get_size())
        print(quorvel.scale(s, 2.0, 2.0).get_size(), quorvel.rotoscale(s, 1.0, 1.0, 0.0).get_size())
        spr = quorvel.ZelSprite()
        spr.subimages = [s]
        print(quorvel.sprite_scalecache_add(spr, 'k', 0, -{size[0]}, -{size[1]}, 0, None, 0x80, 100, 0).get_size())
    """ for size in EMPTY_SIZES}


@pytest.mark.parametrize("size", EMPTY_SIZES)
def test_empty_surfaces_are_transformed_without_touching_pixels(size):
    """An empty surface has no pixel buffer at all."""
    lines = survive_case(EMPTY_TRANSFORMS, str(size))
    assert lines == [str(size)] * 3 + [f"{size} {size}", str(size)]


# -- Python code that frees or replaces what a call is using -------------------------------

def test_a_subimage_sequence_replaced_by_its_own_len():
    """A negative index asks the sequence for its length first."""
    lines = survive("""
        frame = pygame.Surface((4, 3), 0, 32)
        spr = quorvel.ZelSprite()
        class Frames:
            def __len__(self):
                spr.subimages = []  # drops the last reference to this sequence
                return 1
            def __getitem__(self, i):
                return frame
        spr.subimages = Frames()
        print(quorvel.sprite_scalecache_add(spr, 'k', -1, 4, 3, 0, None, WHITE, 255, 0) is frame)
        print(spr.subimages, spr.scalecache == {'k': frame})
    """)
    assert lines == ["True", "[] True"]


def test_a_colour_freed_by_its_own_iteration_inside_a_zelvar():
    """draw_sprite_ext's colour, unwrapped from a ZelVar, is iterated: the iteration empties
    the variable, which held the colour's last reference, and the refusal still names it."""
    lines = survive("""
        spr = quorvel.ZelSprite()
        spr.subimages = [pygame.Surface((4, 3), 0, 32)]
        class Colour(list):
            def __iter__(self):
                var[0] = 0  # drops the last reference to this colour
                return iter([1])
        var = quorvel.ZelVar(Colour())
        try:
            quorvel.draw_sprite_ext(spr, 0, 1, 1, 1.0, 1.0, 0, var, 1.0)
        except ValueError as e:
            print(e)
    """)
    assert lines == ["draw_sprite_ext() argument 'colour' must be a number or (r, g, b), not Colour"]


def test_a_scale_cache_replaced_by_the_hash_of_its_key():
    lines = survive("""
        frame = pygame.Surface((4, 3), 0, 32)
        spr = quorvel.ZelSprite()
        spr.subimages = [frame]
        spr.scalecache.update((n, None) for n in range(40))  # keys of its own, not pooled
        class Key:
            def __hash__(self):
                spr.scalecache = {'fresh': None}  # drops the last reference to the cache
                return 1
        print(quorvel.sprite_scalecache_add(spr, Key(), 0, 4, 3, 0, None, WHITE, 255, 0) is frame)
        print(spr.scalecache)
    """)
    assert lines == ["True", "{'fresh': None}"]


def copy_hook(action, result, before=""):
    """A sprite whose only frame is a Surface with its own copy(), which runs `action` and
    returns `result`, and add(), which has the frame tinted (and so copied) by the cache."""
    return textwrap.dedent(before) + textwrap.dedent(f"""
        class Frame(pygame.Surface):
            def copy(self):
                {action}
                return {result}
        frame = Frame((4, 3), 0, 32)
        frame.fill((200, 100, 50))
        spr = quorvel.ZelSprite()
        spr.subimages = [frame]
        def add():
            return quorvel.sprite_scalecache_add(spr, 'k', 0, 4, 3, 0, None, 0x808080, 255, 0)
        def tinted(colour):
            return tuple((c * 128 + 127) // 255 for c in colour[:3])
    """)


def test_a_copy_that_replaces_the_display():
    lines = survive(copy_hook("quorvel.set_SDL_screen(pygame.Surface((8, 8), 0, 32))",
                              "pygame.Surface.copy(self)",
                              before="quorvel.set_SDL_screen(pygame.Surface((8, 8), 0, 32))") + """
made = add()
print(made.get_bitsize(), made.get_at((0, 0))[:3] == tinted((200, 100, 50)))
""")
    assert lines == ["32 True"]


def test_a_copy_that_quits_the_display():
    lines = survive(copy_hook("pygame.display.quit()", "pygame.Surface.copy(self)") + """
try:
    add()
except pygame.error as e:
    print("pygame.error", e)
""")
    assert lines == ["pygame.error display Surface quit: the display was closed; call set_SDL_screen() "
                     "again with the display in use"]


def test_a_copy_that_returns_an_8_bit_surface():
    """The 4-byte check holds for what copy() returned, not for the subimage it was asked of."""
    lines = survive(copy_hook("", "pygame.Surface.convert(self, 8)") + """
made = add()
paletted = pygame.Surface.convert(frame, 8).get_at((1, 1))
print(made.get_bytesize(), made.get_size(), made.get_at((1, 1))[:3] == tinted(paletted))
""")
    assert lines == ["4 (4, 3) True"]


def test_register_instances_dict_reentered_while_binding():
    """An attribute lookup on the way to pygame.draw.rect calls RegisterInstancesDict again:
    the inner call's bindings are replaced by the outer call's, each reference dropped once."""
    lines = survive("""
        class Draw:
            def __init__(self):
                self.rect = object()
        outer, inner = Draw(), Draw()
        class Pygame:
            state = "plain"
            def __getattr__(self, name):
                if Pygame.state == "reenter":
                    Pygame.state = "inner"
                    zelapi.boot(screen)
                    Pygame.state = "plain"
                    return outer
                return inner if Pygame.state == "inner" else outer
        zelapi.pygame = Pygame()
        zelapi.boot(screen)
        before = sys.getrefcount(outer.rect), sys.getrefcount(inner.rect)
        Pygame.state = "reenter"
        zelapi.boot(screen)
        after = sys.getrefcount(outer.rect), sys.getrefcount(inner.rect)
        print(quorvel_testhooks.bindings()["zelapi.pygame.draw.rect"] is outer.rect, before == after)
        zelapi.pygame = pygame
        zelapi.boot(screen)
        print(sys.getrefcount(outer.rect) == before[0] - 1)
    """)
    assert lines == ["True True", "True"]


def test_a_sprite_from_the_display_while_the_collector_quits_it():
    """The finaliser of a reference cycle quits the display while the call allocates."""
    lines = survive("""
        class Quits:
            def __del__(self):
                pygame.display.quit()
        def arm():
            q = Quits()
            q.cycle = q
        gc.collect()
        gc.disable()
        arm()
        gc.set_threshold(1)
        gc.enable()
        spr = quorvel.ZelSprite_from_surface(screen)
        gc.set_threshold(700)
        print(pygame.display.get_init(), spr.w, spr.h, spr.subimages[0].get_size())
    """)
    assert lines == ["False 64 48 (64, 48)"]


# -- the test hooks: whole surfaces, far blits ---------------------------------------------

KERNELS = ["blend", "tint", "add", "translucentify", "fill", "memcpy"]
WHOLE_SURFACE_HOOKS = ["hooks.tint_surface(s, 0x808080)", "hooks.translucentify(s, 128)",
                       "hooks.satusub(s, 0x40404040)"] + [
    f"hooks.bench_kernel({k!r}, quorvel._simd_level(), s, 1)" for k in KERNELS]


SUBSURFACE_HOOKS = {call: f"""
        import quorvel_testhooks as hooks
        parent = pygame.Surface((40, 30), pygame.SRCALPHA, 32)
        parent.fill((90, 160, 230, 200))
        for rect in [(5, 3, 7, 5), (33, 25, 7, 5)]:
            s = parent.subsurface(rect)
            before = parent.copy()
            {call}
            after = parent.copy()
            before.fill((0, 0, 0, 0), rect)
            after.fill((0, 0, 0, 0), rect)
            print(pygame.image.tostring(after, "RGBA") == pygame.image.tostring(before, "RGBA"))
    """ for call in WHOLE_SURFACE_HOOKS}


@pytest.mark.parametrize("call", WHOLE_SURFACE_HOOKS, ids=lambda c: c.split(",")[0])
def test_whole_surface_hooks_keep_to_a_subsurface(call):
    """Row by row within the subsurface: its pitch times its height, from its first pixel,
    runs over its parent's pixels beside it and, in the bottom right corner, past the end of
    the parent's buffer."""
    assert survive_case(SUBSURFACE_HOOKS, call) == ["True", "True"]


EMPTY_HOOKS = {str(size): f"""
        import quorvel_testhooks as hooks
        s = pygame.Surface({size!r}, pygame.SRCALPHA, 32)
        for call in {WHOLE_SURFACE_HOOKS!r}:
            eval(call)
        print(s.get_size())
    """ for size in EMPTY_SIZES}


@pytest.mark.parametrize("size", EMPTY_SIZES)
def test_whole_surface_hooks_on_empty_surfaces(size):
    assert survive_case(EMPTY_HOOKS, str(size)) == [str(size)]


def test_far_flagged_blits_draw_nothing():
    """SDL's own blit adds the source size to the position in int arithmetic."""
    lines = survive("""
        import quorvel_testhooks as hooks
        parent = pygame.Surface((60, 40), 0, 32)
        parent.fill((10, 20, 30))
        target = parent.subsurface((10, 10, 30, 20))
        source = pygame.Surface((8, 6), 0, 32)
        source.fill((200, 100, 50))
        before = pygame.image.tostring(parent, "RGB")
        far = [-2**31, -2**31 + 10, 2**31 - 10, 2**31 - 1]
        for mode in (0, 1, 2):
            for x, y in [(x, 0) for x in far] + [(0, y) for y in far] + [(x, x) for x in far]:
                hooks.flagged_blit(source, target, x, y, mode)
        print(pygame.image.tostring(parent, "RGB") == before)
        print(hooks.flagged_blit(source, target, -4, 17, 0), tuple(target.get_at((0, 17))))
    """)
    assert lines[-2:] == ["True", "(0, 17, 4, 3) (200, 100, 50, 255)"]


@pytest.mark.parametrize("outline", [0, 1])
def test_draw_rectangle_refuses_a_display_whose_pixels_lie_at_an_odd_address(outline):
    """pygame's fill and draw.rect (SDL's fill) fault on wide rows of 32-bit pixels at an
    address that is no multiple of 4: such a display is refused before pygame is called, and
    nothing is drawn."""
    lines = survive(f"""
        data = bytearray(4 * 200 * 5 + 1)
        odd = pygame.image.frombuffer(memoryview(data)[1:], (200, 5), "ARGB")
        quorvel.set_SDL_screen(odd)
        zelapi.room = zel6.Room("rm", 200, 5)
        try:
            quorvel.draw_rectangle(0, 0, 200, 5, {outline})
        except ValueError as e:
            print(e)
        print(not any(data))
    """)
    assert lines == ["draw_rectangle() display must have its pixels and rows at multiples of 4 "
                     "bytes for pygame's fill, not pixels 1 bytes past one and rows 800 bytes "
                     "apart", "True"]
