"""Resource records: numbering by position in the host's lists, comparisons, the sprite,
background and tile records and their pickled forms."""
import gc
import pickle
import sys
import weakref

import pygame
import pytest

import quorvel
import zel6
import zelapi
from conftest import SCREEN, run_python, SURFACE_NAME

PROTOCOLS = [2, pickle.HIGHEST_PROTOCOL]
INT_FIELDS = ["w", "h", "leftbound", "rightbound", "topbound", "bottombound", "xorigin", "yorigin",
              "transparent", "precise_collision_checking", "bounding_box_type", "smooth_edges",
              "preload_texture", "use_video_memory", "load_only_on_use"]
TILE_FIELDS = ["x", "y", "background_idx", "tilex", "tiley", "w", "h", "layer_depth", "id", "locked"]


@pytest.fixture
def namespace():
    """zelapi's namespace, with the names that unpickling entered removed afterwards."""
    before = set(vars(zelapi))
    yield vars(zelapi)
    for name in set(vars(zelapi)) - before:
        del vars(zelapi)[name]


@pytest.fixture
def loader_calls(host, monkeypatch, namespace):
    """Records every call of the host's two image loaders (rebound for the test)."""
    calls = []
    for name in ("SpriteData_load_images", "BackgroundData_load_images"):
        def recording(*args, _original=getattr(zel6, name), _name=name):
            calls.append((_name,) + args)
            return _original(*args)
        monkeypatch.setattr(zel6, name, recording)
    zelapi.boot(SCREEN)
    return calls


class IntLike:
    def __init__(self, value):
        self.value = value

    def __int__(self):
        return self.value


class EqualToAll:
    def __eq__(self, other):
        return True


def snapshot(record):
    names = [m for m in dir(type(record)) if not m.startswith("_")]
    return {m: getattr(record, m, "<empty>") for m in names}


# -- numbering ------------------------------------------------------------------------------

def test_sprite_number_is_its_position(game):
    sprite = quorvel.ZelSprite()
    game.sprites = [quorvel.ZelSprite(), EqualToAll(), 7, sprite]
    assert int(sprite) == 3
    assert float(sprite) == 3.0 and type(float(sprite)) is float
    assert str(sprite) == "3"
    assert sprite == 3 and sprite == 3.0 and sprite == IntLike(3) and sprite == "3"
    assert sprite < 4 and sprite <= 3 and sprite > 2 and sprite >= 3 and sprite != 4
    assert not sprite < 3
    assert 4 > sprite and game.sprites[0] < sprite


@pytest.mark.skipif(not hasattr(quorvel, "ZelVar"), reason="ZelVar is not in this build")
def test_sprite_equals_a_variable_holding_its_number(game):
    sprite = quorvel.ZelSprite()
    game.sprites = [None, None, None, sprite]
    assert sprite == quorvel.ZelVar(3)
    assert sprite < quorvel.ZelVar(4)


def test_numbers_follow_the_current_list(game):
    a, b = quorvel.BackgroundData(), quorvel.BackgroundData()
    game.backgrounds = [a, b, a]
    assert (int(a), int(b)) == (0, 1)  # the first listing counts
    game.backgrounds.pop(0)
    assert (int(a), int(b)) == (1, 0)
    game.backgrounds = zel6.Game().backgrounds + [EqualToAll(), b, a]  # a list made afresh
    assert (str(a), str(b)) == ("2", "1")


@pytest.mark.parametrize("make, attr", [(quorvel.ZelSprite, "sprites"),
                                        (quorvel.BackgroundData, "backgrounds")])
@pytest.mark.parametrize("listing", [[], [EqualToAll(), 0]])
def test_a_record_missing_from_its_list(game, make, attr, listing):
    record = make()
    setattr(game, attr, listing + [make()])
    with pytest.raises(LookupError, match=f"not in zel6.game.{attr}"):
        int(record)
    with pytest.raises(LookupError):
        float(record)
    if make is quorvel.ZelSprite:
        with pytest.raises(LookupError):
            str(record)
    else:
        assert str(record) == "-1"


def test_a_list_attribute_that_is_not_a_list(game):
    background = quorvel.BackgroundData()
    game.backgrounds = (background,)
    with pytest.raises(TypeError, match="zel6.game.backgrounds must be a list, not tuple"):
        int(background)
    assert str(background) == "-1"
    game.backgrounds = type("Listing", (list,), {})([background])  # a list subtype counts
    assert int(background) == 0


def test_missing_game_attributes_raise_attribute_errors(game, monkeypatch):
    sprite, background = quorvel.ZelSprite(), quorvel.BackgroundData()
    del game.sprites
    with pytest.raises(AttributeError):
        int(sprite)
    monkeypatch.delattr(zel6, "game")
    with pytest.raises(AttributeError):
        str(background)


# -- comparisons ----------------------------------------------------------------------------

def test_backgrounds_and_tiles_compare_by_number(game):
    b1, b2 = quorvel.BackgroundData(), quorvel.BackgroundData()
    game.backgrounds = [None, b1, b2]
    tile = quorvel.RoomTileData()
    tile.id = 2
    assert b1 < b2 and b1 != b2 and not b1 == b2 and b2 > b1
    assert b2 == tile and tile == b2 and b1 < tile and tile >= b2
    assert sorted([b2, tile, b1], key=lambda r: r) in ([b1, b2, tile], [b1, tile, b2])
    other = quorvel.RoomTileData()
    other.id = 54
    assert tile < other and other > b2 and tile != other


@pytest.mark.parametrize("make", [quorvel.BackgroundData, quorvel.RoomTileData])
def test_records_and_plain_numbers_do_not_order(game, make):
    record = make()
    game.backgrounds = [record]
    assert not record == 0 and record != 0
    with pytest.raises(TypeError):
        record < 1
    with pytest.raises(TypeError):
        record >= None


def test_comparing_with_a_background_missing_from_its_list(game, capsys):
    tile = quorvel.RoomTileData()
    with pytest.raises(LookupError):
        quorvel.BackgroundData() < tile
    assert capsys.readouterr().err == "XXX need to set an exception.\n"


@pytest.mark.parametrize("other, error", [(None, TypeError), ("abc", ValueError), (object(), TypeError)])
def test_sprite_against_objects_without_an_integer(game, other, error):
    sprite = quorvel.ZelSprite()
    game.sprites = [sprite]
    with pytest.raises(error):
        sprite == other
    with pytest.raises(error):
        other < sprite


def test_a_sprite_compares_with_a_background_through_both_numbers(game):
    sprite, background = quorvel.ZelSprite(), quorvel.BackgroundData()
    game.sprites = [None, sprite]
    game.backgrounds = [None, background]
    assert sprite == background and background == sprite
    game.backgrounds.insert(0, None)
    assert background > sprite


# -- the sprite record ----------------------------------------------------------------------

def test_new_sprite(game):
    sprite = quorvel.ZelSprite(1, "ignored", key=3)
    assert [getattr(sprite, f) for f in INT_FIELDS] == [0] * 15
    assert sprite.name is None
    assert type(sprite.subimages) is list and sprite.subimages == []
    assert type(sprite.scalecache) is dict and sprite.scalecache == {}
    assert quorvel.ZelSprite().subimages is not sprite.subimages


def test_sprite_attributes():
    sprite = quorvel.ZelSprite()
    for n, field in enumerate(INT_FIELDS):
        setattr(sprite, field, n - 7)
    assert [getattr(sprite, f) for f in INT_FIELDS] == [n - 7 for n in range(15)]
    with pytest.raises(TypeError):
        sprite.w = "wide"
    del sprite.name
    with pytest.raises(AttributeError):
        sprite.name
    sprite.name = "again"
    assert sprite.name == "again"
    assert quorvel.ZelSprite.w.__doc__ == "unscaled sprite width."
    assert quorvel.ZelSprite.h.__doc__ == "unscaled sprite height."
    assert quorvel.ZelSprite.__setstate__.__doc__ == "Unpickler"


@pytest.mark.parametrize("flags, depth", [(0, 32), (pygame.SRCALPHA, 32), (0, 24), (0, 16)])
def test_sprite_from_surface(flags, depth):
    source = pygame.Surface((32, 16), flags, depth)
    for x in range(32):
        for y in range(16):
            source.set_at((x, y), (x * 8, y * 16, (x * y) % 256, 128 + x))
    before = pygame.image.tostring(source, "RGBA")
    watch = weakref.ref(source)
    sprite = quorvel.ZelSprite_from_surface(source)
    assert (sprite.w, sprite.h) == (32, 16)
    assert (sprite.leftbound, sprite.rightbound, sprite.topbound, sprite.bottombound) == (0, 32, 0, 16)
    assert (sprite.xorigin, sprite.yorigin, sprite.transparent) == (0, 0, 0)
    assert sprite.name is None and sprite.scalecache == {}
    (frame,) = sprite.subimages
    assert frame.get_size() == (32, 16)
    # A frame keeps per-pixel alpha as pygame's convert_alpha() keeps it; else the display's format.
    expected = source.convert_alpha() if flags & pygame.SRCALPHA else source.convert(SCREEN)
    assert frame.get_bitsize() == expected.get_bitsize() and frame.get_masks() == expected.get_masks()
    assert frame.get_flags() & pygame.SRCALPHA == expected.get_flags() & pygame.SRCALPHA
    assert frame.get_view("2").raw == expected.get_view("2").raw
    assert pygame.image.tostring(source, "RGBA") == before
    del source
    assert watch() is None  # neither the record nor its frame holds the caller's surface


def test_a_sprite_from_a_surface_with_alpha_draws_its_clear_pixels_clear(game, screen, monkeypatch):
    """Drawn at 1:1, the frame gives what pygame's blit of convert_alpha() gives: the clear
    half leaves the ground, the half-clear pixels blend."""
    monkeypatch.setattr(zelapi, "room", None)  # no view: room points are the display's
    source = pygame.Surface((8, 4), pygame.SRCALPHA, 32)
    source.fill((250, 20, 10, 0))
    source.fill((30, 200, 90, 255), (0, 0, 4, 4))
    source.fill((30, 200, 90, 100), (2, 0, 2, 2))
    sprite = quorvel.ZelSprite_from_surface(source, "clear")

    def drawn(draw):
        screen.fill((40, 90, 160))
        draw()
        return [screen.get_at((x, y)) for y in range(8, 16) for x in range(8, 20)]

    ours = drawn(lambda: quorvel.draw_sprite_ext(sprite, 0, 10, 10, 1, 1, 0, 0xFFFFFF, 1.0))
    assert ours == drawn(lambda: screen.blit(source.convert_alpha(), (10, 10)))
    assert screen.get_at((15, 11)) == (40, 90, 160, 255)


def test_sprite_from_surface_with_a_name_and_bad_arguments():
    name = ("any", "object")
    assert quorvel.ZelSprite_from_surface(pygame.Surface((2, 3)), name).name is name
    with pytest.raises(TypeError, match=f"must be {SURFACE_NAME}, not int"):
        quorvel.ZelSprite_from_surface(3)
    with pytest.raises(TypeError):
        quorvel.ZelSprite_from_surface()
    with pytest.raises(TypeError):
        quorvel.ZelSprite_from_surface(pygame.Surface((2, 3)), "a", "b")
    assert quorvel.ZelSprite_from_surface.__doc__.splitlines()[0] == "Create a new ZelSprite from a Pygame surface."


def test_sprite_from_surface_before_the_display_is_set():
    result = run_python("import pygame, zel6, zelapi, quorvel\n"
                        "try:\n    quorvel.ZelSprite_from_surface(pygame.Surface((4, 4)))\n"
                        "except RuntimeError as e:\n    print('RuntimeError', e)\n")
    assert result.returncode == 0, result.stderr
    assert result.stdout.startswith("RuntimeError no display surface")


def test_sprite_reduce(game):
    sprite = quorvel.ZelSprite_from_surface(pygame.Surface((4, 4)), "hero")
    sprite.subimages = sprite.subimages * 3
    for n, field in enumerate(INT_FIELDS):
        setattr(sprite, field, 100 + n)
    cls, args, state = sprite.__reduce__()
    assert cls is quorvel.ZelSprite and args == ()
    assert state == tuple(range(100, 115)) + ("hero", 3)
    with pytest.raises(AttributeError):
        sprite.scalecache
    assert sprite.__reduce__()[2] == state  # an empty cache does not stop a second pickle
    sprite.subimages = (1, 2)
    with pytest.raises(TypeError, match="subimages must be a list, not tuple"):
        sprite.__reduce__()
    del sprite.subimages
    with pytest.raises(AttributeError, match="subimages"):
        sprite.__reduce__()


@pytest.mark.parametrize("protocol", PROTOCOLS)
def test_sprite_unpickling_reloads_frames_and_publishes(loader_calls, namespace, protocol):
    sprite = quorvel.ZelSprite()
    for n, field in enumerate(INT_FIELDS):
        setattr(sprite, field, 3 * n + 1)
    sprite.name = "hero"
    sprite.subimages = [zel6.load_image("hero", i) for i in range(3)]
    loaded = pickle.loads(pickle.dumps(sprite, protocol))
    assert loader_calls == [("SpriteData_load_images", loaded, "hero", 3)]
    assert namespace["hero"] is loaded and zelapi.hero is loaded
    assert [getattr(loaded, f) for f in INT_FIELDS[2:]] == [3 * n + 1 for n in range(2, 15)]
    assert (loaded.w, loaded.h) == (32, 32)  # set by the loader from the frames
    assert len(loaded.subimages) == 3 and all(isinstance(f, pygame.Surface) for f in loaded.subimages)
    assert type(loaded.scalecache) is dict and loaded.scalecache == {}


def test_unnamed_sprite_is_loaded_but_not_published(loader_calls, namespace):
    loaded = pickle.loads(pickle.dumps(quorvel.ZelSprite()))
    assert loader_calls == [("SpriteData_load_images", loaded, None, 0)]
    assert None not in namespace
    dir(zelapi)  # a namespace with only text keys still lists


def test_a_failing_sprite_loader(host, monkeypatch, capsys):
    class Broken(Exception):
        pass

    def broken(sprite, name, count):
        raise Broken(name)

    monkeypatch.setattr(zel6, "SpriteData_load_images", broken)
    zelapi.boot(SCREEN)
    sprite = quorvel.ZelSprite()
    with pytest.raises(Broken):
        sprite.__setstate__((0,) * 15 + ("ghost", 1))
    assert capsys.readouterr().err == "An exception occurred!\n"
    assert "ghost" not in vars(zelapi)


def test_a_failing_namespace_store(host, monkeypatch, capsys):
    """The record is entered under its name; a store that fails reports "Retnull"."""
    class BadName(str):
        def __hash__(self):
            raise KeyError("unhashable name")

    monkeypatch.setattr(zel6, "BackgroundData_load_images", lambda background: True)
    zelapi.boot(SCREEN)
    with pytest.raises(KeyError, match="unhashable name"):
        quorvel.BackgroundData().__setstate__((BadName("bg"), 0))
    assert capsys.readouterr().out == "Retnull\n"


# -- the background and tile records --------------------------------------------------------

def test_new_background_and_tile():
    background = quorvel.BackgroundData(1, 2)
    assert (background.name, background.surf, background.scaled_data_cache) == (None, None, {})
    assert (background.w, background.h, background.transparent) == (0, 0, 0)
    tile = quorvel.RoomTileData("ignored")
    assert [getattr(tile, f) for f in TILE_FIELDS] == [0] * 10
    assert str(tile) == "0"


@pytest.mark.parametrize("protocol", PROTOCOLS)
def test_background_pickling(loader_calls, namespace, protocol):
    background = quorvel.BackgroundData()
    background.name, background.transparent = "bg0", 1
    old_cache = background.scaled_data_cache
    assert background.__reduce__() == (quorvel.BackgroundData, (), ("bg0", 1))
    loaded = pickle.loads(pickle.dumps(background, protocol))
    assert loader_calls == [("BackgroundData_load_images", loaded)]
    assert namespace["bg0"] is loaded
    assert loaded.transparent == 1 and loaded.name == "bg0"
    assert isinstance(loaded.surf, pygame.Surface) and (loaded.w, loaded.h) == loaded.surf.get_size()
    assert loaded.surf.get_flags() & pygame.SRCALPHA  # a transparent background keeps its alpha
    assert loaded.scaled_data_cache == {} and loaded.scaled_data_cache is not old_cache


class Marker:
    pass


@pytest.mark.parametrize("make, fields, reduce_first", [
    (quorvel.ZelSprite, ("name", "subimages", "scalecache"), False),
    (quorvel.ZelSprite, ("name", "subimages"), True),  # pickling left scalecache empty
    (quorvel.BackgroundData, ("name", "surf", "scaled_data_cache"), False),
])
def test_records_in_reference_cycles_are_collected(make, fields, reduce_first):
    record, marker = make(), Marker()
    marker.record = record
    for field in fields:
        setattr(record, field, [record, marker])
    if reduce_first:
        record.__reduce__()
    watch = weakref.ref(marker)
    del record, marker
    gc.collect()
    assert watch() is None


def test_tile_numbers_and_pickling():
    tile = quorvel.RoomTileData()
    for n, field in enumerate(TILE_FIELDS):
        setattr(tile, field, 10 * n - 30)
    tile.id = 54
    assert (int(tile), float(tile), str(tile)) == (54, 54.0, "54")
    cls, args, state = tile.__reduce__()
    assert (cls, args) == (quorvel.RoomTileData, ())
    assert state == tuple(getattr(tile, f) for f in TILE_FIELDS)
    for protocol in PROTOCOLS:
        loaded = pickle.loads(pickle.dumps(tile, protocol))
        assert loaded == tile and loaded is not tile
        assert [getattr(loaded, f) for f in TILE_FIELDS] == list(state)


# -- pickled states that are refused --------------------------------------------------------

def _sprite_state(**changes):
    state = list(range(15)) + ["s", 1]
    for index, value in changes.items():
        state[int(index[1:])] = value
    return state


BAD_STATES = [
    (quorvel.ZelSprite, {"w": 1}, TypeError),
    (quorvel.ZelSprite, None, TypeError),
    (quorvel.ZelSprite, "x" * 17, TypeError),
    (quorvel.ZelSprite, _sprite_state()[:16], ValueError),
    (quorvel.ZelSprite, _sprite_state() + [0], ValueError),
    (quorvel.ZelSprite, _sprite_state(i4="wide"), TypeError),
    (quorvel.ZelSprite, _sprite_state(i16=None), TypeError),
    (quorvel.ZelSprite, _sprite_state(i14=2 ** 40), OverflowError),
    (quorvel.BackgroundData, ("bg",), ValueError),
    (quorvel.BackgroundData, ("bg", "1"), TypeError),
    (quorvel.BackgroundData, {"bg": 1}, TypeError),
    (quorvel.RoomTileData, tuple(range(9)), ValueError),
    (quorvel.RoomTileData, tuple(range(11)), ValueError),
    (quorvel.RoomTileData, tuple(range(9)) + (None,), TypeError),
    (quorvel.RoomTileData, iter(range(10)), TypeError),
]


@pytest.mark.parametrize("make, state, error", BAD_STATES)
def test_bad_states_change_nothing(loader_calls, make, state, error):
    record = make()
    record.w = 5
    before = snapshot(record)
    with pytest.raises(error, match="state"):
        record.__setstate__(state)
    assert snapshot(record) == before
    assert loader_calls == []


@pytest.mark.parametrize("count", [2**31 - 1, 65537, -1])
def test_a_pickled_frame_count_is_bounded_before_the_loader_runs(host, monkeypatch, namespace, count):
    """A state from elsewhere cannot have the host's loader build frames until memory runs out."""
    calls = []
    monkeypatch.setattr(zel6, "SpriteData_load_images", lambda sprite, name, n: calls.append(n))
    zelapi.boot(SCREEN)
    sprite = quorvel.ZelSprite()
    with pytest.raises(ValueError, match=f"frame count must be 0 to 65536, not {count}"):
        sprite.__setstate__(_sprite_state(i16=count))
    assert calls == [] and sprite.name is None
    sprite.__setstate__(_sprite_state(i16=65536))
    assert calls == [65536]


class IteratesNothing(list):
    def __iter__(self):
        return iter(())


class IteratesOther(tuple):
    def __iter__(self):
        return iter((99,) * (len(self) - 1))


@pytest.mark.parametrize("kind", [IteratesNothing, IteratesOther])
@pytest.mark.parametrize("make, state, read", [
    (quorvel.RoomTileData, tuple(range(10, 20)), lambda t: tuple(getattr(t, f) for f in TILE_FIELDS)),
    (quorvel.BackgroundData, ("sky", 1), lambda b: (b.name, b.transparent)),
    (quorvel.ZelSprite, tuple(range(15)) + ("hero", 0),
     lambda s: tuple(getattr(s, f) for f in INT_FIELDS) + (s.name, len(s.subimages))),
    (quorvel.Floatlist8, tuple(range(8)), tuple),
])
def test_states_of_list_and_tuple_subtypes_are_read_by_item(loader_calls, kind, make, state, read):
    """The items are those the state holds, however its type iterates."""
    record = make()
    assert record.__setstate__(kind(state)) is None
    assert read(record) == state


def test_states_accept_lists_and_numbers_of_any_kind(loader_calls):
    tile = quorvel.RoomTileData()
    tile.__setstate__([1, 2.9, True, -4.5, 5, 6, 7, 8, IntLike(9), 10])
    assert [getattr(tile, f) for f in TILE_FIELDS] == [1, 2, 1, -4, 5, 6, 7, 8, 9, 10]


def test_no_record_operation_raises_system_error(game):
    """Every misuse of the records answers with an ordinary error."""
    sprite, background, tile = quorvel.ZelSprite(), quorvel.BackgroundData(), quorvel.RoomTileData()
    game.sprites = (sprite,)
    del background.name, sprite.name, sprite.subimages
    operations = [
        lambda: int(sprite), lambda: str(sprite), lambda: sprite < None, lambda: sprite.__reduce__(),
        lambda: background.__reduce__(), lambda: int(background), lambda: background == tile,
        lambda: sprite.__setstate__(), lambda: tile.__setstate__(1, 2), lambda: hash(sprite),
        lambda: quorvel.ZelSprite_from_surface(None), lambda: tile < "x",
    ]
    for operation in operations:
        with pytest.raises(Exception) as error:  # every one of them is a misuse
            operation()
        assert not isinstance(error.value, SystemError), error.value


# -- the types ------------------------------------------------------------------------------

@pytest.mark.parametrize("cls, name, doc", [
    (quorvel.ZelSprite, "quorvel.ZelSprite", "Zel-compatible sprites."),
    (quorvel.BackgroundData, "quorvel.BackgroundData", "Zel-compatible backgrounds."),
    (quorvel.RoomTileData, "quorvel.RoomTileData", "Zel-compatible room tile entries."),
    (quorvel.Floatlist8, "quorvel.Floatlist8", "A list of 8 floats."),
    (quorvel.Beancounter, "quorvel.Beancounter", "A counter."),
])
def test_types(cls, name, doc):
    assert f"{cls.__module__}.{cls.__qualname__}" == name
    assert cls.__doc__ == doc
    with pytest.raises(TypeError):
        type("Sub", (cls,), {})


# -- a whole game saved and restored --------------------------------------------------------

RESTORE = """
import pickle, pygame, zel6, zelapi
pygame.display.init()
screen = pygame.display.set_mode((640, 480), 0, 32)
import quorvel
calls = []
for name in ("SpriteData_load_images", "BackgroundData_load_images"):
    def recording(*args, _original=getattr(zel6, name), _name=name):
        calls.append((_name,) + args)
        return _original(*args)
    setattr(zel6, name, recording)
zelapi.boot(screen)
zel6.game.folder = FOLDER
saved = pickle.load(open(FOLDER + "/game.pickle", "rb"))
zel6.game.sprites, zel6.game.backgrounds = saved["sprites"], saved["backgrounds"]
hero, coin = saved["sprites"]
sky, = saved["backgrounds"]
which = {id(hero): "hero", id(coin): "coin", id(sky): "sky"}
print([(c[0], which.get(id(c[1]))) + c[2:] for c in calls])
print([int(s) for s in saved["sprites"]], str(sky), zelapi.hero is hero, zelapi.coin is coin, zelapi.sky is sky)
print([f.get_size() for f in hero.subimages], hero.subimages[0].get_at((1, 1))[:3], hero.xorigin, hero.w)
print(sky.surf.get_size(), sky.surf.get_at((0, 0))[:3], sky.transparent)
print([tuple(getattr(t, f) for f in ("x", "id", "locked")) for t in saved["tiles"]])
print([list(fl) for fl in saved["floats"]])
"""


def test_a_game_restored_in_a_fresh_process(tmp_path, game):
    """Records pickled here reload in a new interpreter: images come through the host's
    loaders, from the game folder's PNG files where present, and names are published."""
    picture = pygame.Surface((10, 12))
    picture.fill((200, 30, 40))
    pygame.image.save(picture, str(tmp_path / "hero_0.png"))
    pygame.image.save(pygame.Surface((6, 4)), str(tmp_path / "hero_1.png"))
    backdrop = pygame.Surface((20, 8))
    backdrop.fill((10, 90, 250))
    pygame.image.save(backdrop, str(tmp_path / "sky_0.png"))

    hero = quorvel.ZelSprite_from_surface(pygame.Surface((10, 12)), "hero")
    hero.subimages.append(hero.subimages[0])
    hero.xorigin = 5
    coin = quorvel.ZelSprite()
    coin.name = "coin"
    sky = quorvel.BackgroundData()
    sky.name = "sky"
    tiles = []
    for n in range(3):
        tile = quorvel.RoomTileData()
        tile.x, tile.id, tile.locked = 16 * n, 1000 + n, n % 2
        tiles.append(tile)
    floats = [quorvel.Floatlist8(), quorvel.Floatlist8()]
    floats[1].__setstate__((0.1, -2.5, 1e300, 3, -0.0, 7.25, 8, 9.5))
    with open(tmp_path / "game.pickle", "wb") as f:
        pickle.dump({"sprites": [hero, coin], "backgrounds": [sky], "tiles": tiles, "floats": floats}, f, 2)

    result = run_python(f"FOLDER = {str(tmp_path)!r}\n" + RESTORE)
    assert result.returncode == 0, result.stderr
    lines = result.stdout.splitlines()
    assert lines[0] == str([("SpriteData_load_images", "hero", "hero", 2),
                            ("SpriteData_load_images", "coin", "coin", 0),
                            ("BackgroundData_load_images", "sky")])
    assert lines[1] == "[0, 1] 0 True True True"
    assert lines[2] == "[(10, 12), (6, 4)] (200, 30, 40) 5 10"  # both frames from their PNGs
    assert lines[3] == "(20, 8) (10, 90, 250) 0"
    assert lines[4] == "[(0, 1000, 0), (16, 1001, 1), (32, 1002, 0)]"
    assert lines[5] == str([[0.0] * 8, [0.1, -2.5, 1e300, 3.0, -0.0, 7.25, 8.0, 9.5]])


def test_repeated_record_operations_hold_no_extra_references(game, host, namespace):
    name, surface, other = "leaky" + str(id(game)), pygame.Surface((3, 3)), 12345.5
    sprite, background, tile, fl = (quorvel.ZelSprite(), quorvel.BackgroundData(), quorvel.RoomTileData(),
                                    quorvel.Floatlist8())
    game.sprites, game.backgrounds = [sprite], [background]
    operations = [
        lambda: sprite.__setstate__((1,) * 15 + (name, 0)),
        lambda: background.__setstate__((name, 0)),
        lambda: sprite.__reduce__(),
        lambda: quorvel.ZelSprite_from_surface(surface, name),
        lambda: (int(sprite), str(background), sprite == other, background < tile),
        lambda: (fl + other, other - fl, fl.__setstate__((other,) * 8), fl.__reduce__()),
    ]
    for operation in operations:
        operation()
        before = [sys.getrefcount(o) for o in (name, surface, other, sprite, background, tile, fl)]
        for _ in range(200):
            operation()
        assert [sys.getrefcount(o) for o in (name, surface, other, sprite, background, tile, fl)] == before


def test_host_loader_never_invents_a_frame_it_has_no_file_for(game, host, namespace, tmp_path):
    game.folder = str(tmp_path)
    pygame.image.save(pygame.Surface((5, 5)), str(tmp_path / "hero_0.png"))
    with pytest.raises(FileNotFoundError, match=r"frame 1 of 'hero': no image file .*hero_1\.png"):
        quorvel.ZelSprite().__setstate__((0,) * 15 + ("hero", 2))


@pytest.mark.parametrize("name", ["../escape", "sub/dir"])
def test_host_loader_refuses_path_like_names(game, host, namespace, tmp_path, capsys, name):
    game.folder = str(tmp_path)
    with pytest.raises(ValueError, match="not a plain file name"):
        quorvel.ZelSprite().__setstate__((0,) * 15 + (name, 1))
    assert capsys.readouterr().err == "An exception occurred!\n"
