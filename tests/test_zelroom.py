"""ZelRoom: its 78 attributes and their kinds, the pickled state, collection, the numbering in
zel6.game.rooms, comparison with backgrounds and tiles, and the forwarding to zel6.Room_*."""
import ctypes
import gc
import inspect
import pickle
import sys
import weakref

import pytest

import quorvel
import zel6
import zelapi
from conftest import SCREEN

PROTOCOLS = range(pickle.HIGHEST_PROTOCOL + 1)

# The attribute table's order, which is the order of the pickled state.
ATTRIBUTES = """
    id name room_width room_height snapx snapy isogrid room_speed room_persistent bgcolor
    draw_bgcolor room_caption creation_code bg0 bg1 bg2 bg3 bg4 bg5 bg6 bg7 view_enabled numviews
    view_xview view_yview view_object view_hborder view_vborder view_wview view_hview view_xport
    view_yport view_wport view_hport background_index instances tiles tile_w tile_h tile_hsep
    tile_vsep tile_hoffset tile_voffset created all_objects drawn_objects deactivated_objects
    keypressed_objects keyreleased_objects mouse_leftpressed_objects mouse_rightpressed_objects
    collisioned_objects stepped_objects moving_objects alarmed_objects animated_objects key_objects
    mouse_objects cached_bg cached_bg_scaled frame_duration creation_code_compiled background_x
    background_y background_width background_height background_xscale background_yscale
    background_hspeed background_vspeed background_blend background_alpha background_htiled
    background_vtiled background_visible view_visible view_current initial_view_data
""".split()
INT_FIELDS = set("""
    id room_width room_height snapx snapy isogrid room_speed room_persistent bgcolor draw_bgcolor
    view_enabled numviews tile_w tile_h tile_hsep tile_vsep tile_hoffset tile_voffset created
    view_current
""".split())
OBJECT_FIELDS = [name for name in ATTRIBUTES if name not in INT_FIELDS and name != "frame_duration"]
# The object fields the collector visits, in visiting order.
VISITED = """
    name room_caption creation_code view_xview view_yview view_object view_hborder view_vborder
    view_wview view_hview view_xport view_yport view_wport view_hport background_index instances
    tiles all_objects drawn_objects deactivated_objects keypressed_objects keyreleased_objects
    mouse_leftpressed_objects mouse_rightpressed_objects collisioned_objects stepped_objects
    moving_objects alarmed_objects animated_objects key_objects mouse_objects cached_bg
    cached_bg_scaled
""".split()

# Method name: how many arguments it takes ("any": any number, ignored), and the host function.
METHODS = {
    "Compile": "any", "Create": "any", "InitializeBackgrounds": "any", "AddInstance": 1,
    "AddDrawnInstance": 1, "ResortDrawnObjects": "any", "SetBackgroundIndex": 2, "StepAlarms": 0,
    "MoveInstances": 0, "HandleCollisions": 0, "StepEvents": 0, "DrawBackgrounds": 3,
    "RenderBackground": 0, "Leave": 0, "MouseButtonDown": 1, "MouseButtonUp": 1,
    "HandleKeyrelease": 1, "HandleKeypress": 1,
}


def single(x):
    """x rounded to single precision, through C's float."""
    return ctypes.c_float(x).value


def filled_room():
    """A room with a distinct value in every attribute."""
    room = quorvel.ZelRoom()
    for n, name in enumerate(ATTRIBUTES):
        if name in INT_FIELDS:
            value = 1000 + n
        elif name == "frame_duration":
            value = 1 / 3
        elif name.startswith(("view_", "background_")):
            value = quorvel.Floatlist8()
            value[0], value[7] = n, -n
        else:
            value = [name, n]
        setattr(room, name, value)
    return room


def values(room):
    return {name: getattr(room, name) for name in ATTRIBUTES}


def comparable(room):
    """The attribute values with each Floatlist8 as a list of its floats."""
    return {name: list(v) if isinstance(v, quorvel.Floatlist8) else v for name, v in values(room).items()}


# -- attributes --------------------------------------------------------------------------------

def test_a_new_room_is_empty_and_ignores_constructor_arguments():
    for room in (quorvel.ZelRoom(), quorvel.ZelRoom(1, "two", three=3)):
        assert values(room) == {name: 0 if name in INT_FIELDS else 0.0 if name == "frame_duration" else None
                                for name in ATTRIBUTES}
        assert type(room.frame_duration) is float


def test_attribute_table_order_is_the_pickled_order():
    state = quorvel.ZelRoom().__reduce__()
    assert state[:2] == (quorvel.ZelRoom, ())
    assert [name for name, _ in state[2]] == ATTRIBUTES
    assert len(ATTRIBUTES) == len(set(ATTRIBUTES)) == 78


@pytest.mark.parametrize("value", [1.0, 2.5, "3", None, quorvel.ZelVar(3)])
def test_integer_fields_take_integers_only(value):
    room = quorvel.ZelRoom()
    for name in sorted(INT_FIELDS):
        with pytest.raises(TypeError):
            setattr(room, name, value)
        assert getattr(room, name) == 0
        setattr(room, name, -7)
        assert getattr(room, name) == -7
        with pytest.raises(TypeError):
            delattr(room, name)


def test_frame_duration_keeps_single_precision():
    room = quorvel.ZelRoom()
    room.frame_duration = 0.1
    assert room.frame_duration == single(0.1) != 0.1
    room.frame_duration = 3
    assert room.frame_duration == 3.0
    with pytest.raises(TypeError):
        room.frame_duration = "0.5"
    assert room.frame_duration == 3.0


def test_object_fields_store_read_and_empty():
    room = quorvel.ZelRoom()
    for name in OBJECT_FIELDS:
        marker = object()
        setattr(room, name, marker)
        assert getattr(room, name) is marker
        delattr(room, name)
        assert getattr(room, name) is None


def test_not_subclassable_and_unhashable():
    with pytest.raises(TypeError):
        type("Sub", (quorvel.ZelRoom,), {})
    with pytest.raises(TypeError, match="unhashable"):
        hash(quorvel.ZelRoom())
    assert quorvel.ZelRoom.__doc__ == "Zel-compatible backgrounds."


# -- pickling ----------------------------------------------------------------------------------

@pytest.mark.parametrize("protocol", PROTOCOLS)
def test_pickle_round_trip_restores_all_78_attributes(protocol):
    room = filled_room()
    copy = pickle.loads(pickle.dumps(room, protocol))
    assert type(copy) is quorvel.ZelRoom
    assert comparable(copy) == comparable(room)
    assert copy.frame_duration == single(1 / 3)


def test_state_fed_to_another_room_makes_all_attributes_equal():
    room = filled_room()
    other = quorvel.ZelRoom()
    other.__setstate__(room.__reduce__()[2])
    assert values(other) == values(room)
    assert all(getattr(other, name) is getattr(room, name) for name in OBJECT_FIELDS)


def test_setstate_assigns_only_the_named_attributes():
    room = filled_room()
    before = values(room)
    room.__setstate__([("id", 5), ["name", "lobby"]])
    assert values(room) == dict(before, id=5, name="lobby")


@pytest.mark.parametrize("state, error", [
    (5, TypeError),
    ("id", TypeError),
    ({"id": 5}, TypeError),
    ([("id", 5), 7], TypeError),
    ([("id", 5), ("name",)], ValueError),
    ([("id", 5), ("name", "x", "y")], ValueError),
    ([("id", 5), (b"name", "x")], TypeError),
    ([("id", 5), (None, "x")], TypeError),
])
def test_setstate_checks_the_whole_state_before_any_field_changes(state, error):
    room = quorvel.ZelRoom()
    with pytest.raises(error):
        room.__setstate__(state)
    assert room.id == 0


def test_setstate_goes_on_past_failing_pairs_and_raises_the_first_error():
    room = quorvel.ZelRoom()
    with pytest.raises(TypeError) as failure:
        room.__setstate__((("id", "seven"), ("name", "hall"), ("no_such_field", 1),
                           ("room_width", 1.5), ("room_height", 240)))
    assert "'str'" in str(failure.value)  # the error of the first failing pair
    assert (room.id, room.name, room.room_width, room.room_height) == (0, "hall", 0, 240)
    with pytest.raises(AttributeError, match="no_such_field"):
        room.__setstate__([("no_such_field", 1), ("id", 3)])
    assert room.id == 3


def test_setstate_survives_a_release_that_changes_the_state():
    """Releasing a field's old value may run Python code that rewrites the pairs."""
    room = quorvel.ZelRoom()
    pair = ["instances", "new"]

    class Rewriter:
        def __del__(self):
            pair[:] = [None]

    room.name = Rewriter()
    room.__setstate__([("name", None), pair])
    assert room.instances == "new"


def test_reduce_and_setstate_do_not_leak():
    value = object()
    before = sys.getrefcount(value)
    for _ in range(50):
        room = quorvel.ZelRoom()
        for name in OBJECT_FIELDS:
            setattr(room, name, value)
        room.__setstate__(room.__reduce__()[2])
        del room
    assert sys.getrefcount(value) == before


# -- collection ----------------------------------------------------------------------------------

def test_collector_visits_the_documented_fields_in_order():
    room = quorvel.ZelRoom()
    held = {name: [name] for name in OBJECT_FIELDS}
    for name, value in held.items():
        setattr(room, name, value)
    assert list(map(id, gc.get_referents(room))) == [id(held[name]) for name in VISITED]
    del room.name, room.tiles
    assert list(map(id, gc.get_referents(room))) == [id(held[name]) for name in VISITED
                                                     if name not in ("name", "tiles")]


class Instance:
    pass


def test_a_cycle_through_a_room_is_collected():
    room = quorvel.ZelRoom()
    inst = Instance()
    inst.room = room
    room.drawn_objects = [inst]
    watch = weakref.ref(inst)
    del room, inst
    gc.collect()
    assert watch() is None


def test_a_long_chain_of_rooms_is_freed_without_exhausting_the_stack():
    head = quorvel.ZelRoom()
    for _ in range(300_000):
        room = quorvel.ZelRoom()
        room.cached_bg = head
        head = room
    del head, room


# -- numbering and comparison ---------------------------------------------------------------------

def test_number_and_text_are_the_position_in_game_rooms(game):
    rooms = [quorvel.ZelRoom() for _ in range(3)]
    game.rooms.extend(rooms)
    assert [int(r) for r in rooms] == [0, 1, 2]
    assert float(rooms[2]) == 2.0 and type(float(rooms[2])) is float
    assert str(rooms[1]) == "1"
    game.rooms.reverse()
    assert int(rooms[0]) == 2
    stray = quorvel.ZelRoom()
    with pytest.raises(LookupError):
        int(stray)
    with pytest.raises(LookupError):
        float(stray)
    assert str(stray) == "-1"


def test_rooms_compare_with_backgrounds_and_tiles_by_number(game):
    rooms = [quorvel.ZelRoom() for _ in range(3)]
    game.rooms.extend(rooms)
    backgrounds = [quorvel.BackgroundData() for _ in range(3)]
    game.backgrounds.extend(backgrounds)
    tile = quorvel.RoomTileData()
    tile.id = 2
    assert rooms[2] == tile and tile == rooms[2]
    assert rooms[1] < tile <= rooms[2]
    assert rooms[1] == backgrounds[1] and rooms[0] != backgrounds[2]
    assert backgrounds[2] > rooms[1] >= backgrounds[0]
    assert rooms[0] == rooms[0] and rooms[0] != rooms[1] and rooms[0] < rooms[1]


def test_rooms_against_other_values_fall_back_to_identity(game):
    room = quorvel.ZelRoom()
    game.rooms.append(room)
    assert room != 0 and not (room == 0)
    with pytest.raises(TypeError):
        room < 1
    with pytest.raises(TypeError):
        room < quorvel.ZelVar(1)


def test_comparing_a_room_missing_from_its_list_raises(game, capfd):
    game.rooms.append(quorvel.ZelRoom())
    with pytest.raises(LookupError):
        quorvel.ZelRoom() == game.rooms[0]
    assert capfd.readouterr().err == "XXX need to set an exception.\n"


# -- forwarding --------------------------------------------------------------------------------

@pytest.fixture
def calls(host, monkeypatch):
    """Every zel6.Room_* replaced by a recorder returning a fresh marker, and bound again."""
    log = []
    for method in METHODS:
        def recorder(*args, _method=method):
            result = (_method, object())
            log.append((_method, args, result))
            return result
        monkeypatch.setattr(zel6, "Room_" + method, recorder)
    zelapi.boot(SCREEN)
    return log


@pytest.mark.parametrize("method, arity", METHODS.items())
def test_forwarding_passes_the_room_first_and_returns_the_host_result(calls, method, arity):
    room = quorvel.ZelRoom()
    args = tuple(object() for _ in range(arity if arity != "any" else 2))
    result = getattr(room, method)(*args)
    forwarded = (room,) if arity == "any" else (room,) + args
    assert len(calls) == 1
    name, received, returned = calls[0]
    assert name == method and result is returned
    assert len(received) == len(forwarded) and all(a is b for a, b in zip(received, forwarded))


@pytest.mark.parametrize("method, arity", [(m, a) for m, a in METHODS.items() if a != "any"])
def test_forwarding_with_a_wrong_argument_count_calls_nothing(calls, method, arity):
    room = quorvel.ZelRoom()
    for count in {0, arity - 1, arity + 1} - {arity, -1}:
        with pytest.raises(TypeError):
            getattr(room, method)(*range(count))
    assert calls == []


@pytest.mark.parametrize("method", [m for m, a in METHODS.items() if a == "any"])
def test_methods_ignoring_their_arguments_accept_any_count(calls, method):
    room = quorvel.ZelRoom()
    for count in (0, 1, 5):
        getattr(room, method)(*range(count))
    assert [args for _, args, _ in calls] == [(room,)] * 3
    with pytest.raises(TypeError):
        getattr(room, method)(key=1)


def test_a_host_error_comes_back_unchanged(host, monkeypatch):
    error = KeyError("from the host")

    def failing(room):
        raise error

    monkeypatch.setattr(zel6, "Room_StepEvents", failing)
    zelapi.boot(SCREEN)
    with pytest.raises(KeyError) as raised:
        quorvel.ZelRoom().StepEvents()
    assert raised.value is error


def test_an_unbound_host_function_is_named(host, monkeypatch):
    monkeypatch.delattr(zel6, "Room_Leave")
    zelapi.boot(SCREEN)
    with pytest.raises(RuntimeError, match=r"zel6\.Room_Leave is not bound"):
        quorvel.ZelRoom().Leave()


def test_the_host_rebinding_during_a_call_is_safe(host, monkeypatch):
    """The forwarded function is held for its call even when the host rebinds it meanwhile."""
    room = quorvel.ZelRoom()

    def rebinding(room, inst):
        monkeypatch.setattr(zel6, "Room_AddInstance", lambda room, inst: "second")
        zelapi.boot(SCREEN)
        gc.collect()
        return "first"

    monkeypatch.setattr(zel6, "Room_AddInstance", rebinding)
    zelapi.boot(SCREEN)
    del rebinding
    assert room.AddInstance(1) == "first"
    assert room.AddInstance(1) == "second"


def test_forwarding_reaches_the_host_stand_in(host):
    room = quorvel.ZelRoom()
    room.instances, room.all_objects, room.stepped_objects, room.drawn_objects = [], [], [], []
    deep, shallow = zelapi.ObjectInstance(depth=5), zelapi.ObjectInstance(depth=-5)
    room.AddInstance(deep)
    room.AddDrawnInstance(shallow)
    room.AddDrawnInstance(deep)
    assert room.instances == [deep] and room.drawn_objects == [deep, shallow]
    room.background_index = [-1] * 8
    room.SetBackgroundIndex(3, 4)
    assert room.background_index[3] == 4


def test_method_signatures():
    for method, arity in METHODS.items():
        fn = getattr(quorvel.ZelRoom, method)
        assert fn.__doc__ is None
        params = list(inspect.signature(fn).parameters.values())[1:]
        if arity == "any":
            assert [p.kind for p in params] == [inspect.Parameter.VAR_POSITIONAL]
        else:
            assert len(params) == arity
            assert all(p.kind is inspect.Parameter.POSITIONAL_ONLY for p in params)
    assert list(inspect.signature(quorvel.ZelRoom().SetBackgroundIndex).parameters) == ["num", "bg"]
