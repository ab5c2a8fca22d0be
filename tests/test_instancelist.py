"""InstanceList: resolution of ids, ZelVars and the exact instance types; append, insert and
remove by identity; the C-level item assignment; pickling and collection."""
import ctypes
import gc
import inspect
import pickle
import sys
import weakref

import pytest

import quorvel
import zelapi
from conftest import run_python

PROTOCOLS = range(pickle.HIGHEST_PROTOCOL + 1)
InstanceList, ZelVar = quorvel.InstanceList, quorvel.ZelVar


class IntLike:
    def __init__(self, value, action=None):
        self.value, self.action = value, action

    def __int__(self):
        if self.action:
            self.action()
        return self.value


class Equal:
    """Equal to everything; counts the comparisons made with it."""
    calls = 0

    def __eq__(self, other):
        Equal.calls += 1
        return True

    __hash__ = object.__hash__


class Derived(zelapi.ObjectInstance):
    """An instance whose type is not exactly one of the registered three."""

    def __int__(self):
        return self.id


def set_item(lst, index, value):
    """Item assignment through the sequence protocol, as C code does it."""
    setitem = ctypes.pythonapi.PySequence_SetItem
    setitem.argtypes = [ctypes.py_object, ctypes.c_ssize_t, ctypes.py_object]
    setitem.restype = ctypes.c_int
    return setitem(lst, index, value)


@pytest.fixture
def inst():
    return zelapi.ObjectInstance()


# -- resolution --------------------------------------------------------------------------------

@pytest.mark.parametrize("name", ["append", "insert", "remove", "setitem"])
def test_every_operation_stores_or_finds_the_instance_named_by_an_id(inst, name):
    for ref in (inst.id, ZelVar(inst.id), float(inst.id) + 0.75, IntLike(inst.id), ZelVar(IntLike(inst.id)), inst):
        lst = InstanceList([None])
        if name == "append":
            lst.append(ref)
        elif name == "insert":
            lst.insert(0, ref)
        elif name == "setitem":
            set_item(lst, 0, ref)
        else:
            lst = InstanceList([None, inst])
            lst.remove(ref)
            assert lst == [None]
            continue
        assert inst in lst and any(x is inst for x in lst)
        assert all(x is None or x is inst for x in lst)


@pytest.mark.parametrize("make", [zelapi.ObjectInstance, zelapi.ObjectInstanceZero, zelapi.py_ParticleSystem])
def test_the_registered_types_are_taken_as_they_are(make):
    obj = make()
    lst = InstanceList()
    lst.append(obj)
    lst.append(ZelVar(obj))
    assert lst[0] is obj and lst[1] is obj  # a particle system is in no dictionary


def test_another_type_goes_through_its_integer_and_the_dictionary(inst):
    derived = Derived()
    zelapi.instances[derived.id] = inst  # the dictionary decides what the id names
    lst = InstanceList()
    lst.append(derived)
    assert lst[0] is inst


@pytest.mark.parametrize("bad, error", [
    (10 ** 12 + 7, LookupError),
    (-1, LookupError),
    ("100001", TypeError),
    (b"1", TypeError),
    (object(), TypeError),
    (None, TypeError),
    (float("nan"), ValueError),
    (float("inf"), OverflowError),
    (10 ** 30, OverflowError),
    (ZelVar("7"), TypeError),
])
@pytest.mark.parametrize("name", ["append", "insert", "remove", "setitem"])
def test_values_naming_no_instance_raise(inst, bad, error, name):
    lst = InstanceList([inst])
    call = {"append": lambda: lst.append(bad), "insert": lambda: lst.insert(0, bad),
            "remove": lambda: lst.remove(bad), "setitem": lambda: set_item(lst, 0, bad)}[name]
    with pytest.raises(error):
        call()
    assert len(lst) == 1 and lst[0] is inst


def test_a_conversion_error_is_the_conversions_own(inst):
    class Broken:
        def __int__(self):
            raise ArithmeticError("broken __int__")

    with pytest.raises(ArithmeticError, match="broken __int__"):
        InstanceList().append(Broken())


def test_a_lookup_before_registration_raises():
    result = run_python("""
import quorvel
lst = quorvel.InstanceList()
for call in (lambda: lst.append(7), lambda: lst.append(object()), lambda: lst.remove(7),
             lambda: lst.insert(0, 7)):
    try:
        call()
    except RuntimeError as e:
        print("RuntimeError", e)
print(len(lst))
""")
    assert result.returncode == 0, result.stderr
    lines = result.stdout.splitlines()
    assert lines[:4] == ["RuntimeError RegisterInstancesDict() has not been called"] * 4
    assert lines[4] == "0"


def test_a_registry_mapping_other_than_a_dict(host, inst):
    class Mapping:
        def __getitem__(self, key):
            if key == 5:
                return inst
            raise KeyError(key)

    quorvel.RegisterInstancesDict(Mapping(), zelapi.ObjectInstance, zelapi.ObjectInstanceZero,
                                  zelapi.py_ParticleSystem)
    lst = InstanceList()
    lst.append(5)
    assert lst[0] is inst
    with pytest.raises(LookupError):
        lst.append(6)


def test_a_conversion_that_reregisters_uses_the_new_dictionary(host, inst):
    other = zelapi.ObjectInstance()
    fresh = {inst.id: other}

    def reregister():
        quorvel.RegisterInstancesDict(fresh, zelapi.ObjectInstance, zelapi.ObjectInstanceZero,
                                      zelapi.py_ParticleSystem)

    lst = InstanceList()
    lst.append(IntLike(inst.id, reregister))
    assert lst[0] is other


# -- remove ------------------------------------------------------------------------------------

def test_remove_never_calls_an_items_comparison(inst):
    Equal.calls = 0
    a, b, c = Equal(), Equal(), Equal()
    lst = InstanceList([a, b, inst, c])
    lst.remove(inst)
    assert [id(x) for x in lst] == [id(a), id(b), id(c)]
    assert Equal.calls == 0


def test_remove_of_an_equal_but_other_object_fails(inst):
    Equal.calls = 0
    stand_in = Equal()
    assert stand_in == inst
    Equal.calls = 0
    lst = InstanceList([stand_in])
    with pytest.raises(LookupError, match="not in list"):
        lst.remove(inst)
    assert lst[0] is stand_in and Equal.calls == 0


def test_remove_takes_out_the_first_of_duplicates(inst):
    other = zelapi.ObjectInstance()
    lst = InstanceList([other, inst, other, inst])
    lst.remove(inst.id)
    assert [x.id for x in lst] == [other.id, other.id, inst.id]
    lst.remove(other)
    assert [x.id for x in lst] == [other.id, inst.id]


def test_remove_the_last_item_and_from_an_empty_list(inst):
    others = [zelapi.ObjectInstance() for _ in range(3)]
    lst = InstanceList(others + [inst])
    lst.remove(inst)
    assert lst == others
    empty = InstanceList()
    with pytest.raises(LookupError):
        empty.remove(inst)
    assert empty == []


def test_remove_keeps_the_allocation():
    items = [zelapi.ObjectInstance() for _ in range(64)]
    lst = InstanceList(items)
    size = sys.getsizeof(lst)
    for item in items[:60]:
        lst.remove(item)
    assert sys.getsizeof(lst) == size and lst == items[60:]


def test_remove_after_a_conversion_that_empties_the_list(inst):
    lst = InstanceList([inst] * 5)
    with pytest.raises(LookupError):
        lst.remove(IntLike(inst.id, lst.clear))
    assert lst == []


# -- insert and item assignment -----------------------------------------------------------------

@pytest.mark.parametrize("index", [0, 1, 2, 3, -1, -2, -3, -99, 99, ZelVar(1), 1.9, -0.5,
                                   2 ** 31 - 1, -2 ** 31, 2147483647.9])
def test_insert_positions_follow_list_insert(index):
    items = [zelapi.ObjectInstance() for _ in range(3)]
    new = zelapi.ObjectInstance()
    lst, reference = InstanceList(items), list(items)
    lst.insert(index, new.id)
    reference.insert(int(index), new)
    assert [id(x) for x in lst] == [id(x) for x in reference]


@pytest.mark.parametrize("args, error", [((), TypeError), ((0,), TypeError), ((0, "inst", 2), TypeError),
                                         (("0", "inst"), TypeError), ((float("nan"), "inst"), ValueError),
                                         ((2 ** 70, "inst"), OverflowError),
                                         # the index is a C int, not a list position
                                         ((2 ** 31, "inst"), OverflowError),
                                         ((-2 ** 31 - 1, "inst"), OverflowError),
                                         ((1e10, "inst"), OverflowError),
                                         ((ZelVar(2 ** 31), "inst"), OverflowError)])
def test_insert_argument_errors(inst, args, error):
    lst = InstanceList()
    with pytest.raises(error):
        lst.insert(*(inst if arg == "inst" else arg for arg in args))
    assert lst == []


def test_item_assignment_through_the_sequence_protocol(inst):
    other = zelapi.ObjectInstance()
    lst = InstanceList([other, other])
    set_item(lst, -1, inst.id)
    assert lst[0] is other and lst[1] is inst
    for index in (2, -3):
        with pytest.raises(IndexError):
            set_item(lst, index, inst)
    assert list(lst) == [other, inst]


def test_item_assignment_after_a_conversion_that_shortens_the_list(inst):
    lst = InstanceList([inst, inst, inst])
    with pytest.raises(IndexError):
        set_item(lst, 2, IntLike(inst.id, lambda: lst.pop()))
    assert lst == [inst, inst]


def test_the_lists_own_operations_store_what_they_are_given(inst):
    lst = InstanceList()
    lst.extend([inst.id, ZelVar(inst.id)])
    lst[0] = 5
    lst[1:1] = [6]
    lst += [7]
    assert lst[:2] == [5, 6] and type(lst[2]) is ZelVar and lst[3] == 7
    lst.__setitem__(0, 8)
    lst.__setitem__(slice(1, 2), [9, 10])
    lst.__delitem__(slice(3, None))
    assert lst == [8, 9, 10]
    assert isinstance(lst, list) and type(lst + []) is list
    assert InstanceList((inst.id,)) == [inst.id]


# -- pickling, collection, the type --------------------------------------------------------------

@pytest.mark.parametrize("protocol", PROTOCOLS)
def test_pickle_round_trip_keeps_the_items_in_order(protocol):
    lst = InstanceList([1, "two", (3,), None, 1])
    copy = pickle.loads(pickle.dumps(lst, protocol))
    assert type(copy) is InstanceList and copy == lst
    assert lst.__reduce__() == (InstanceList, (), (1, "two", (3,), None, 1))


def test_pickle_round_trip_of_instances_keeps_identity_within_the_pickle(inst):
    other = zelapi.ObjectInstance()
    copy = pickle.loads(pickle.dumps(InstanceList([inst, other, inst])))
    assert copy[0] is copy[2] and copy[0] is not copy[1] and copy[1].id == other.id


def test_setstate_replaces_the_whole_content_without_resolution(inst):
    lst = InstanceList([inst, inst])
    lst.__setstate__((7, inst.id))
    assert lst == [7, inst.id]
    lst.__setstate__([])
    assert lst == []


def test_setstate_of_what_cannot_be_assigned_raises_and_changes_nothing(inst):
    lst = InstanceList([inst])
    with pytest.raises(TypeError):
        lst.__setstate__(5)
    assert lst == [inst]


def test_collector_visits_the_items_from_last_to_first():
    items = [[n] for n in range(5)]
    lst = InstanceList(items)
    assert list(map(id, gc.get_referents(lst))) == [id(x) for x in reversed(items)]


def test_a_cycle_through_a_list_is_collected():
    inst = zelapi.ObjectInstance()
    lst = InstanceList([inst])
    inst.members = lst
    del zelapi.instances[inst.id]
    watch = weakref.ref(inst)
    del inst, lst
    gc.collect()
    assert watch() is None


def test_the_type():
    assert InstanceList.__doc__ == "InstanceList"
    assert InstanceList.__name__ == "InstanceList" and InstanceList.__module__ == "quorvel"
    assert InstanceList.__base__ is list
    with pytest.raises(TypeError):
        type("Sub", (InstanceList,), {})
    docs = {name: getattr(InstanceList, name).__doc__ for name in ("append", "remove", "insert")}
    assert docs == {"append": "Add an instance", "remove": "Remove an instance.",
                    "insert": "Insert an instance into the list."}
    assert str(inspect.signature(InstanceList.insert)) == "(self, index, instance, /)"
    assert str(inspect.signature(InstanceList().remove)) == "(instance, /)"


def test_operations_do_not_leak(inst):
    before = sys.getrefcount(inst)
    lst = InstanceList()
    for _ in range(100):
        lst.append(inst.id)
        lst.insert(0, ZelVar(inst.id))
        set_item(lst, 0, inst)
        lst.remove(inst)
        lst.remove(inst.id)
        with pytest.raises(LookupError):
            lst.remove(inst)
    assert sys.getrefcount(inst) == before
