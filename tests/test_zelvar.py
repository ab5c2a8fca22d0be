"""ZelVar: cells, subscripts and growth, delegated operations, collector support, and the
number protocol, truth and comparisons on the first cell's value."""
import copy
import ctypes
import gc
import operator
import pickle
import random
import struct
import sys
import tracemalloc
import weakref

import pytest

from conftest import ROUND_TRIPS, run_python
from quorvel import ZelVar

POINTER = struct.calcsize("P")
EMPTY = object()  # stands for an empty cell in cells()


class _Record(ctypes.Structure):
    """The variable's record as laid out in memory: header, magic, extents, cell block."""
    _fields_ = [("head", ctypes.c_char * object.__basicsize__), ("magic", ctypes.c_int32),
                ("arraylen", ctypes.c_int32), ("array2Dlen", ctypes.c_int32),
                ("members", ctypes.c_void_p)]


class _TypeHead(ctypes.Structure):
    """PyTypeObject up to tp_clear, to call the collector's clear slot as the collector does."""
    _fields_ = ([("ob_refcnt", ctypes.c_ssize_t), ("ob_type", ctypes.c_void_p),
                 ("ob_size", ctypes.c_ssize_t), ("tp_name", ctypes.c_char_p),
                 ("tp_basicsize", ctypes.c_ssize_t), ("tp_itemsize", ctypes.c_ssize_t)]
                + [(name, ctypes.c_void_p) for name in (
                    "tp_dealloc", "tp_vectorcall_offset", "tp_getattr", "tp_setattr",
                    "tp_as_async", "tp_repr", "tp_as_number", "tp_as_sequence", "tp_as_mapping",
                    "tp_hash", "tp_call", "tp_str", "tp_getattro", "tp_setattro", "tp_as_buffer")]
                + [("tp_flags", ctypes.c_ulong), ("tp_doc", ctypes.c_char_p),
                   ("tp_traverse", ctypes.c_void_p), ("tp_clear", ctypes.c_void_p)])


_TYPE = _TypeHead.from_address(id(ZelVar))
assert (_TYPE.tp_name, _TYPE.tp_basicsize, _TYPE.tp_flags) == (
    b"py_quorvel.ZelVar", ZelVar.__basicsize__, ZelVar.__flags__), "type layout not understood"
assert ctypes.sizeof(_Record) == ZelVar.__basicsize__, "record layout not understood"
_tp_clear = ctypes.PYFUNCTYPE(ctypes.c_int, ctypes.py_object)(_TYPE.tp_clear)


def record(v):
    assert type(v) is ZelVar
    return _Record.from_address(id(v))


def extents(v):
    r = record(v)
    return r.arraylen, r.array2Dlen


def cells(v):
    """The cell block in memory order, EMPTY for an empty cell."""
    r = record(v)
    count = r.arraylen * r.array2Dlen
    if count == 0:
        return []
    raw = (ctypes.c_void_p * count).from_address(r.members)
    return [EMPTY if p is None else ctypes.cast(p, ctypes.py_object).value for p in raw]


def collector_clear(v):
    assert _tp_clear(v) == 0


def empty_variable():
    """A variable made by the allocator alone: one empty cell."""
    return ZelVar.__new__(ZelVar)


def cleared_variable():
    v = ZelVar(5)
    v[2, 1] = "x"
    collector_clear(v)
    return v


# -- the type ---------------------------------------------------------------------------------

def test_type_identity():
    assert ZelVar.__name__ == "ZelVar" and ZelVar.__module__ == "py_quorvel"
    assert ZelVar.__doc__ == "Zel-compatible magical variable"
    with pytest.raises(TypeError):
        type("Sub", (ZelVar,), {})


def test_new_variable_record():
    v = ZelVar(5)
    assert record(v).magic == 0xC0FFEE55 - 2**32
    assert extents(v) == (1, 1) and cells(v) == [5]
    assert extents(empty_variable()) == (1, 1) and cells(empty_variable()) == [EMPTY]


# -- construction -----------------------------------------------------------------------------

def test_construction_copies_only_the_first_cell_of_a_variable():
    u = ZelVar("first")
    u[3, 3] = 9
    v = ZelVar(u)
    assert extents(v) == (1, 1) and cells(v) == ["first"]
    assert cells(ZelVar(empty_variable())) == [EMPTY]


@pytest.mark.parametrize("args", [(), (1, 2)])
def test_construction_needs_exactly_one_argument(args):
    with pytest.raises(TypeError):
        ZelVar(*args)


def test_keywords_are_not_examined():
    assert cells(ZelVar(5, anything=1)) == [5]


def test_reinitialisation():
    v = ZelVar(1)
    v[4, 2] = "x"
    ZelVar.__init__(v, 9)
    assert extents(v) == (1, 1) and cells(v) == [9]
    ZelVar.__init__(v, v)  # its own first value, read before the cells are dropped
    assert cells(v) == [9]


@pytest.mark.parametrize("args", [(), (1, 2)])
def test_failed_reinitialisation_leaves_one_empty_cell(args):
    v = ZelVar(1)
    v[4, 2] = "x"
    with pytest.raises(TypeError):
        ZelVar.__init__(v, *args)
    assert extents(v) == (1, 1) and cells(v) == [EMPTY]
    assert v[0] == 0 and not v


# -- reads, writes and growth -----------------------------------------------------------------

def test_scalar_variable():
    v = ZelVar(5)
    assert v[0] == 5 and v[1] == 0
    assert extents(v) == (1, 1) and len(v) == 1
    assert hash(v) == hash(5) and str(v) == "5"


def test_read_inside_the_extents_stores_a_zero():
    v = ZelVar(5)
    v[3] = 7
    assert extents(v) == (4, 1) and len(v) == 4
    assert cells(v) == [5, EMPTY, EMPTY, 7]
    assert v[1] == 0
    assert cells(v) == [5, 0, EMPTY, 7]
    assert v[2, 0] == 0 and cells(v)[2] == 0
    assert v[9] == 0 and v[1, 1] == 0 and extents(v) == (4, 1)  # beyond: nothing stored


def test_two_index_write_grows_both_extents():
    v = ZelVar(5)
    v[1, 2] = "a"
    assert extents(v) == (2, 3) and len(v) == 6
    assert (v[0], v[0, 1], v[1, 2]) == (5, 0, "a")
    assert cells(v)[2 * 2 + 1] == "a"  # cell (i, j) at j * arraylen + i


@pytest.mark.parametrize("write, grown", [
    (lambda v: operator.setitem(v, (5, 0), 0), (6, 2)),
    (lambda v: operator.setitem(v, 7, 0), (8, 2)),
])
def test_growth_keeps_values_at_their_coordinates(write, grown):
    v = ZelVar(1)
    v[2, 1] = 0
    v[1, 1] = "q"
    assert extents(v) == (3, 2)
    write(v)
    assert extents(v) == grown
    assert v[1, 1] == "q" and v[0] == 1


def test_far_write_leaves_the_new_cells_empty():
    v = ZelVar(5)
    v[10] = 1
    assert cells(v) == [5] + [EMPTY] * 9 + [1]
    assert [v[k] for k in range(1, 10)] == [0] * 9


def test_growth_against_a_model():
    """Random writes by one and two indices against a plain model of coordinates, the whole
    cell block compared after every write."""
    rng = random.Random(1234)
    v = ZelVar("origin")
    model = {(0, 0): "origin"}
    a = b = 1
    for step in range(200):
        i, j = rng.randrange(1 + step // 8), rng.randrange(1 + step // 30)
        if rng.random() < 0.3:
            v[i] = step
            j = 0
        else:
            v[i, j] = step
        model[i, j] = step
        a, b = max(a, i + 1), max(b, j + 1)
        assert extents(v) == (a, b)
        assert cells(v) == [model.get((n % a, n // a), EMPTY) for n in range(a * b)]
    for j in range(b + 2):
        for i in range(a + 2):
            assert v[i, j] == model.get((i, j), 0)
    assert [v[k] for k in range(a + 2)] == [model.get((k, 0), 0) for k in range(a + 2)]


def test_writing_a_variable_stores_its_first_value():
    v = ZelVar(0)
    v[2] = ZelVar("s")
    assert type(v[2]) is str and v[2] == "s"
    v[1] = ZelVar(7)
    v[1] = empty_variable()
    assert cells(v)[1] is EMPTY


@pytest.mark.parametrize("key", [(1.9, 0), (1, 0, 9), [1, 0], (True, False), (1.2, -0.5)])
def test_pair_keys(key):
    v = ZelVar(0)
    v[key] = "here"
    assert extents(v) == (2, 1) and v[1, 0] == "here" and v[key] == "here"


@pytest.mark.parametrize("key, index", [(2.9, 2), (True, 1), (ZelVar(3), 3), (-0.5, 0)])
def test_number_keys_convert_as_int(key, index):
    v = ZelVar(0)
    v[key] = "here"
    assert v[index] == "here" and v[key] == "here"


@pytest.mark.parametrize("key", ["ab", "a", "", slice(1, 3), (), (1,), ("a", 1), (1, None),
                                 None, {0: 1}, (-1, 0), (0, -1), (5, 5)])
def test_reads_of_keys_that_address_no_cell_give_zero(key):
    v = ZelVar(1)
    assert v[key] == 0
    assert extents(v) == (1, 1) and cells(v) == [1]


@pytest.mark.parametrize("key, error, named", [
    ("ab", TypeError, "'ab'"),
    (slice(1, 3), TypeError, "slice(1, 3, None)"),
    ((), TypeError, "()"),
    ((1,), TypeError, "(1,)"),
    (("a", 1), TypeError, "('a', 1)"),
    (None, TypeError, "None"),
    (-1, IndexError, "-1"),
    (-1.5, IndexError, "-1.5"),
    ((0, -1), IndexError, "(0, -1)"),
    ((-1, 0), IndexError, "(-1, 0)"),
])
def test_bad_writes_raise_and_change_nothing(key, error, named):
    v = ZelVar(1)
    v[1, 1] = 2
    with pytest.raises(error, match="ZelVar index") as info:
        v[key] = 3
    assert named in str(info.value)
    assert extents(v) == (2, 2) and cells(v) == [1, EMPTY, EMPTY, 2]


def test_negative_one_index_read_raises():
    with pytest.raises(IndexError, match=r"ZelVar index -1 is negative"):
        ZelVar(1)[-1]


@pytest.mark.parametrize("key", [-(2**30), -(2**30) + 1, -(2**15)])
def test_negative_index_reads_raise_at_every_width(key):
    with pytest.raises(IndexError, match=f"ZelVar index {key} is negative"):
        ZelVar(1)[key]


@pytest.mark.parametrize("key, want", [
    (0, "a"), (5, "f"), (True, "b"), (6, 0), (2**15, 0), (2**30 - 1, 0), (2**30, 0), (2**62, 0),
])
def test_index_reads_at_every_int_width(key, want):
    """Ints of one machine digit are read inline, others by the general path: the same cells."""
    v = ZelVar("a")
    for n, letter in enumerate("abcdef"):
        v[n] = letter
    assert v[key] == want and cells(v) == list("abcdef")


@pytest.mark.parametrize("key, error", [
    (ZelVar("text"), ValueError), ((ZelVar("text"), 0), ValueError), (2**70, OverflowError),
    ((0, 2**70), OverflowError), (1j, TypeError),
])
def test_index_conversion_errors_stand(key, error):
    v = ZelVar(1)
    with pytest.raises(error):
        v[key]
    with pytest.raises(error):
        v[key] = 2
    assert cells(v) == [1]


@pytest.mark.parametrize("key, message", [
    (2**31 - 1, r"cell \(2147483647, 0\)"),   # an extent past 2**31 - 1
    ((0, 2**40), r"cell \(0, 1099511627776\)"),
    (2**31 - 2, r"2147483647 x 3 cells"),     # extents fit, the block's bytes do not
    ((70000, 70000), r"70001 x 70001 cells"),  # the cell count passes 2**31 - 1
])
def test_growth_past_the_32_bit_bounds_fails(key, message):
    v = ZelVar(1)
    v[2, 2] = 2
    before = cells(v)
    with pytest.raises(MemoryError, match=message):
        v[key] = 1
    assert extents(v) == (3, 3) and cells(v) == before


def test_deletion_announces_and_empties_the_cell(capsys):
    v = ZelVar(1)
    v[2] = "x"
    del v[2]
    assert capsys.readouterr().out == "Assigning a blank val\n"
    assert cells(v) == [1, EMPTY, EMPTY] and v[2] == 0
    del v[7, 7]  # beyond the extents: already empty, no growth
    assert extents(v) == (3, 1)
    with pytest.raises(IndexError):
        del v[-1]
    with pytest.raises(TypeError):
        del v["ab"]
    assert capsys.readouterr().out == "Assigning a blank val\n" * 3


def test_a_far_corner_holds_one_pointer_per_cell():
    small = sys.getsizeof(ZelVar(0))
    tracemalloc.start()
    try:
        v = ZelVar(0)
        before = tracemalloc.get_traced_memory()[0]
        v[999, 999] = 1
        grown = tracemalloc.get_traced_memory()[0] - before
    finally:
        tracemalloc.stop()
    assert extents(v) == (1000, 1000)
    assert sys.getsizeof(v) - small == (1000 * 1000 - 1) * POINTER
    # the heap holds the new block and nothing more (the one-cell block is gone)
    assert (1000 * 1000 - 1) * POINTER <= grown <= 1000 * 1000 * POINTER + 256


# -- length and delegated operations ----------------------------------------------------------

@pytest.mark.parametrize("first, length", [
    ("hello", 5), ([1, 2, 3], 3), ((), 0), (7, 12), (None, 12), ({1: 2}, 12),
])
def test_length(first, length):
    v = ZelVar(first)
    v[3, 2] = 0
    assert len(v) == length


def test_attributes_are_the_first_values():
    v = ZelVar("hello")
    assert len(v) == 5 and v.upper() == "HELLO"
    assert v.__class__ is str

    class Box:
        pass
    box = Box()
    v = ZelVar(box)
    v.colour = "red"
    assert box.colour == "red" and v.colour == "red"
    del v.colour
    assert not hasattr(box, "colour")
    with pytest.raises(AttributeError):
        ZelVar(5).missing


def test_hash_and_dictionary_lookup():
    assert {5: "five"}[ZelVar(5)] == "five"
    assert hash(ZelVar("s")) == hash("s")
    with pytest.raises(TypeError):
        hash(ZelVar([]))


def test_call_passes_arguments_and_keywords():
    v = ZelVar(lambda *args, **kwargs: (args, kwargs))
    assert v(1, 2, k=3) == ((1, 2), {"k": 3})
    with pytest.raises(TypeError):
        ZelVar(5)()


def test_text_and_default_representation():
    assert str(ZelVar([1, "a"])) == "[1, 'a']"
    assert repr(ZelVar(5)).startswith("<py_quorvel.ZelVar object at ")


# -- saving and copying -----------------------------------------------------------------------

def saved_game():
    """A 4 x 3 variable with values of several kinds and empty cells among them."""
    v = ZelVar(5)
    v[3] = [1, 2]
    v[1, 2] = "wall"
    v[2, 1] = 2.5
    v[0, 1] = None
    return v


@pytest.mark.parametrize("round_trip", ROUND_TRIPS)
def test_saved_variable_keeps_every_cell_and_both_extents(round_trip):
    v = saved_game()
    before = cells(v)
    assert before.count(EMPTY) == 7
    r = round_trip(v)
    assert type(r) is ZelVar and r is not v
    assert extents(r) == (4, 3) and cells(r) == before
    assert cells(v) == before  # saving reads no cell into a stored 0
    r[1, 2] = "door"
    assert v[1, 2] == "wall"


@pytest.mark.parametrize("round_trip", ROUND_TRIPS)
def test_saved_variable_with_an_empty_first_cell(round_trip):
    for v in (empty_variable(), cleared_variable()):
        r = round_trip(v)
        assert type(r) is ZelVar and extents(r) == (1, 1) and cells(r) == [EMPTY]
        assert r[0] == 0


def test_copy_shares_the_values_and_deepcopy_copies_them():
    v = saved_game()
    assert copy.copy(v)[3] is v[3]
    deep = copy.deepcopy(v)
    assert deep[3] == [1, 2] and deep[3] is not v[3]


@pytest.mark.parametrize("round_trip", [lambda v: pickle.loads(pickle.dumps(v)), copy.deepcopy])
def test_saved_variable_referring_to_itself(round_trip):
    v = ZelVar(1)
    v[2] = [v, "x"]
    r = round_trip(v)
    assert r is not v and r[2][0] is r and r[2][1] == "x"
    holder = round_trip([v])
    assert holder[0][2][0] is holder[0]


def test_saved_variable_loads_in_a_fresh_process():
    data = pickle.dumps(saved_game())
    code = ("import pickle, zel6, zelapi, quorvel\n"
            f"v = pickle.loads({data!r})\n"
            "print(type(v) is quorvel.ZelVar, v.__reduce__()[2])\n")
    result = run_python(code)
    assert result.returncode == 0, result.stderr
    assert result.stdout.split("\n")[-2] == (
        "True (4, 3, {0: 5, 3: [1, 2], 4: None, 6: 2.5, 9: 'wall'})")


class _OwnHooks:
    """A value whose own pickling and copying hooks would answer if the variable delegated them."""

    def __reduce_ex__(self, protocol):
        return (str, ("first value's",))

    def __deepcopy__(self, memo):
        return "first value's"

    def __copy__(self):
        return "first value's"


@pytest.mark.parametrize("round_trip", ROUND_TRIPS)
def test_pickling_hooks_are_the_variables_own(round_trip):
    v = ZelVar(_OwnHooks())
    v[1] = 7
    r = round_trip(v)
    assert type(r) is ZelVar and extents(r) == (2, 1) and r[1] == 7
    assert ZelVar("text").upper() == "TEXT"  # other attributes are still the first value's


def _state():
    return (2, 2, {0: "a", 3: "b"})


@pytest.mark.parametrize("state, error", [
    (None, TypeError), ((2, 2), ValueError), ((2, 2, {}, 0), ValueError),
    (("2", 2, {}), TypeError), ((2, 2.0, {}), TypeError), ((0, 2, {}), ValueError),
    ((2, -1, {}), ValueError), ((2**31, 1, {}), ValueError), ((2**70, 1, {}), ValueError),
    ((2**30, 2**30, {}), ValueError), ((2, 2, [1, 2]), TypeError),
    ((2, 2, {4: 1}), ValueError), ((2, 2, {-1: 1}), ValueError), ((2, 2, {2**70: 1}), ValueError),
    ((2, 2, {"0": 1}), TypeError), ((2, 2, {0.0: 1}), TypeError),
    ((2, 2, {0: 1, 1: ZelVar(3)}), TypeError)])
def test_malformed_state_changes_nothing(state, error):
    v = saved_game()
    before = cells(v)
    with pytest.raises(error):
        v.__setstate__(state)
    assert extents(v) == (4, 3) and cells(v) == before


def test_setstate_replaces_every_cell():
    v = saved_game()
    assert v.__setstate__([3, 1, {2: "c"}]) is None
    assert extents(v) == (3, 1) and cells(v) == [EMPTY, EMPTY, "c"]


def test_empty_first_cell_stands_for_zero():
    for v in (empty_variable(), cleared_variable()):
        assert not v and str(v) == "0" and hash(v) == hash(0)
        assert v + 1 == 1 and v * 2 == 0.0 and int(v) == 0 and v == 0
        v += 4
        assert cells(v)[0] == 4


def test_cleared_variable():
    v = cleared_variable()
    assert extents(v) == (0, 0) and record(v).members is None
    assert len(v) == 0 and v[0] == 0 and v[1, 1] == 0
    v[2] = "x"
    assert extents(v) == (3, 1) and cells(v) == [EMPTY, EMPTY, "x"]
    collector_clear(v)
    v[1, 1] = "y"
    assert extents(v) == (2, 2) and v[1, 1] == "y"


# -- collector support ------------------------------------------------------------------------

def test_collector_frees_a_cycle_through_a_cell():
    class Marker:
        pass
    marker = Marker()
    watch = weakref.ref(marker)
    holder = [marker]
    v = ZelVar(0)
    v[3, 1] = holder
    holder.append(v)
    assert gc.is_tracked(v) and holder in gc.get_referents(v)
    del marker, holder, v
    gc.collect()
    assert watch() is None


def test_values_released_during_clear_may_write_to_the_variable():
    """A finaliser that runs while the cells are released finds a consistent variable."""
    class WritesBack:
        def __del__(self):
            v[5] = "late"
    v = ZelVar(0)
    v[3, 3] = WritesBack()
    collector_clear(v)
    assert extents(v) == (6, 1) and v[5] == "late"
    v[2, 2] = WritesBack()
    ZelVar.__init__(v, "new")
    assert extents(v) == (6, 1) and cells(v)[0] == "new" and v[5] == "late"


def test_no_reference_leaks():
    value, key = object(), 12345678
    counts = sys.getrefcount(value), sys.getrefcount(key)
    for _ in range(200):
        v = ZelVar(value)
        v[3] = value
        v[key % 7, 2] = value
        v[(key % 5, 1)]
        v[key % 3]
        v[2] = ZelVar(value)
        w = ZelVar(v)
        ZelVar.__init__(w, value)
        items = ZelVar([value])
        items += [value]
        del v, w, items
    assert (sys.getrefcount(value), sys.getrefcount(key)) == counts


def test_cell_blocks_are_freed():
    def churn():
        for _ in range(50):
            v = ZelVar(0)
            v[40, 40] = 1
            v[60] = 2
            ZelVar.__init__(v, 1)
            v[3, 3] = 3
            collector_clear(v)
            v[5] = 4
    churn()  # warm the allocator's pools
    tracemalloc.start()
    try:
        before = tracemalloc.get_traced_memory()[0]
        churn()
        left = tracemalloc.get_traced_memory()[0] - before
    finally:
        tracemalloc.stop()
    assert left < 4096


# -- arithmetic ------------------------------------------------------------------------------

class _OwnFloat(float):
    def __float__(self):
        return 9.0


class _OwnInt(int):
    def __float__(self):
        return 9.0


@pytest.mark.parametrize("compute, expected", [
    (lambda: ZelVar(2) + 3, 5),
    (lambda: 3 + ZelVar(2), 5),
    (lambda: ZelVar(2) + ZelVar(3), 5),
    (lambda: ZelVar("a") + "b", "ab"),
    (lambda: "b" + ZelVar("a"), "ba"),
    (lambda: [1] + ZelVar([2]), [1, 2]),
    (lambda: ZelVar(5) - 7, -2),
    (lambda: 5 - ZelVar(2), 3),
    (lambda: ZelVar(2) * 3, 6.0),
    (lambda: 3 * ZelVar(2), 6.0),
    (lambda: ZelVar("1.5") * 2, 3.0),
    (lambda: ZelVar(True) * 2.5, 2.5),
    (lambda: ZelVar(2**60 + 1) * 1, float(2**60 + 1)),
    (lambda: ZelVar(_OwnFloat(1.0)) * _OwnFloat(2), 81.0),  # float() of each, not its value
    (lambda: _OwnInt(1) * ZelVar(2.0), 18.0),
    (lambda: ZelVar(7) / 2, 3),
    (lambda: ZelVar(-7) / 2, -4),
    (lambda: 7 / ZelVar(2), 3),
    (lambda: ZelVar(7.0) / 2, 3.5),
    (lambda: ZelVar(7) / ZelVar(2.0), 3.5),
    (lambda: True / ZelVar(2), 0.5),
    (lambda: ZelVar(7) % 3, 1),
    (lambda: "%d" % ZelVar(5), "5"),
    (lambda: ZelVar("%d!") % 5, "5!"),
    (lambda: ZelVar(6) & 3, 2),
    (lambda: 6 ^ ZelVar(3), 5),
    (lambda: ZelVar(6) | ZelVar(1), 7),
    (lambda: -ZelVar(4), -4),
    (lambda: +ZelVar(4.5), 4.5),
    (lambda: abs(ZelVar(-3)), 3),
    (lambda: int(ZelVar(2.7)), 2),
    (lambda: int(ZelVar("12")), 12),
    (lambda: float(ZelVar(2)), 2.0),
])
def test_operators_act_on_plain_values(compute, expected):
    result = compute()
    assert result == expected and type(result) is type(expected)


@pytest.mark.parametrize("compute, error", [
    (lambda: ZelVar("ab") * 2, ValueError),
    (lambda: ZelVar([1]) * 2, TypeError),
    (lambda: ZelVar(2**1100) * 1, OverflowError),
    (lambda: 1.5 * ZelVar(-2**1100), OverflowError),
    (lambda: 2 * ZelVar("ab"), ValueError),
    (lambda: ZelVar("a") + 1, TypeError),
    (lambda: ZelVar(1) / 0, ZeroDivisionError),
    (lambda: ZelVar(1.0) / ZelVar(0), ZeroDivisionError),
    (lambda: ZelVar(5) ** 2, TypeError),
    (lambda: 2 ** ZelVar(5), TypeError),
    (lambda: pow(ZelVar(2), 3, 5), TypeError),
    (lambda: ~ZelVar(5), TypeError),
    (lambda: ZelVar(5) // 2, TypeError),
    (lambda: 5 // ZelVar(2), TypeError),
    (lambda: divmod(ZelVar(5), 2), TypeError),
    (lambda: ZelVar(5) << 1, TypeError),
    (lambda: ZelVar(5) >> 1, TypeError),
    (lambda: ZelVar(5) @ 1, TypeError),
    (lambda: [1, 2][ZelVar(0)], TypeError),  # no __index__
])
def test_failing_and_unsupported_operators(compute, error):
    with pytest.raises(error):
        compute()


def test_in_place_addition_keeps_the_variable():
    v = ZelVar(1)
    v[2] = "other"
    w = v
    v += 2
    assert v is w and w[0] == 3 and w[2] == "other"
    v -= 1
    assert type(v) is int and v == 2
    assert type(w) is ZelVar and w[0] == 3
    x = 5
    x += ZelVar(2)
    assert type(x) is int and x == 7


def test_in_place_addition_extends_a_list_in_place():
    items = [1]
    v = ZelVar(items)
    v += ZelVar([2])
    assert cells(v)[0] is items and items == [1, 2]


def test_failed_in_place_addition_changes_nothing():
    v = ZelVar("a")
    with pytest.raises(TypeError):
        v += 1
    assert cells(v) == ["a"]


def test_in_place_sum_that_is_a_variable_stores_its_value():
    class Rewraps:
        def __iadd__(self, other):
            return ZelVar(other)
    v = ZelVar(Rewraps())
    v += 7
    assert cells(v) == [7]
    assert v + 1 == 8


@pytest.mark.parametrize("first, truth", [
    (0, False), ("", False), ([], False), (None, False), (0.0, False),
    ("x", True), (-1, True), ([0], True),
])
def test_truth_is_the_first_values(first, truth):
    v = ZelVar(first)
    v[9] = 1  # ten cells; length plays no part
    assert bool(v) is truth


def test_comparisons():
    assert ZelVar(5) == 5 and 5 == ZelVar(5) and ZelVar(5) == ZelVar(5)
    assert ZelVar(1) < ZelVar(2) and ZelVar(2) >= 2 and 3 > ZelVar(2) and ZelVar(1) != 2
    assert not (ZelVar(5) == None)  # noqa: E711
    assert sorted([ZelVar(3), ZelVar(1), 2]) == [1, 2, 3]
    with pytest.raises(TypeError):
        ZelVar(1) < None


def test_operands_outlive_the_cell_they_came_from():
    """An operation that rewrites the variable's first cell midway keeps its operand alive."""
    events = []

    class Tracked(list):
        def __del__(self):
            events.append("freed")

    class Rewrites:
        def __eq__(self, other):
            v[0] = 0
            events.append("compared")
            return True

    v = ZelVar(Tracked([Rewrites()]))
    assert v == [None]
    assert events == ["compared", "freed"]


# -- no operation ends in SystemError ---------------------------------------------------------

OPERANDS = [lambda: ZelVar(5), lambda: ZelVar(2.5), lambda: ZelVar("s"), lambda: ZelVar([1]),
            lambda: ZelVar(None), empty_variable, cleared_variable]
OTHERS = [1, 0, -1, 2.5, "x", None, [1], (), ZelVar(3), ZelVar("t")]
BINARY = [operator.add, operator.sub, operator.mul, operator.truediv, operator.floordiv,
          operator.mod, operator.pow, operator.and_, operator.or_, operator.xor,
          operator.lshift, operator.rshift, operator.matmul, divmod, operator.iadd,
          operator.isub, operator.imul, operator.lt, operator.le, operator.eq, operator.ne,
          operator.gt, operator.ge]
UNARY = [len, hash, str, repr, bool, int, float, abs, operator.neg, operator.pos,
         operator.invert, operator.index, iter, list, lambda v: v(), lambda v: v.real,
         lambda v: setattr(v, "a", 1), lambda v: 1 in v, pickle.dumps, lambda v: ZelVar(v)]
KEYS = [0, 1, -1, 3, 2**70, 1.5, -1.5, True, 1j, (0, 0), (1, 2), (0,), (), (-1, 5), "ab", "",
        None, slice(1), [1, 1], {}, ZelVar(1), ZelVar("x"), (ZelVar(2), 1.5)]


def _outcome(fn, *args):
    try:
        fn(*args)
    except SystemError:
        raise
    except Exception as error:  # any clear Python error is a sound answer here
        return type(error)
    return None


@pytest.mark.parametrize("make", OPERANDS)
def test_no_operation_raises_system_error(make):
    for op in BINARY:
        for other in OTHERS:
            _outcome(op, make(), other)
            _outcome(op, other, make())
    for op in UNARY:
        _outcome(op, make())
    for key in KEYS:
        v = make()
        _outcome(operator.getitem, v, key)
        _outcome(operator.setitem, v, key, make())
        _outcome(operator.delitem, v, key)
