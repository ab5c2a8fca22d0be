"""Floatlist8, the eight-float list that stands for its first value, and Beancounter."""
import math
import operator
import pickle

import pytest

import quorvel
from conftest import ROUND_TRIPS

VALUES = [1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0]


def floatlist(values=VALUES):
    fl = quorvel.Floatlist8()
    for i, value in enumerate(values):
        fl[i] = value
    return fl


def test_new_list():
    fl = quorvel.Floatlist8("ignored", 3, key=1)
    assert len(fl) == 8
    values = list(fl)
    assert values == [0.0] * 8 and all(type(v) is float for v in values)
    assert str(fl) == "0"
    assert bool(fl) and bool(quorvel.Floatlist8())  # always true: its length is 8


@pytest.mark.parametrize("first", [2.0, 2.5, -2.5, 0.1, -0.0, 1e10, -7.0, 123456.789, 2.0 ** 31, -2.0 ** 31])
def test_scalar_forms_use_the_first_value(first):
    fl = floatlist([first] + VALUES[1:])
    assert float(fl) == first
    assert int(fl) == int(first)
    assert str(fl) == (str(int(first)) if first == math.floor(first) else "%f" % first)


@pytest.mark.parametrize("first, text, error", [
    (math.inf, "inf", OverflowError), (-math.inf, "-inf", OverflowError), (math.nan, "nan", ValueError)])
def test_scalar_forms_of_values_without_an_integer(first, text, error):
    fl = floatlist([first])
    assert str(fl) == text
    with pytest.raises(error):
        int(fl)


OPERATORS = [operator.add, operator.sub, operator.mul, operator.truediv]


@pytest.mark.parametrize("op", OPERATORS)
@pytest.mark.parametrize("other", [10, -2.5, 3.0, True])
def test_arithmetic_with_a_number(op, other):
    fl = floatlist()
    for result, expected_first in ((op(fl, other), op(1.0, float(other))),
                                   (op(other, fl), op(float(other), 1.0))):
        assert type(result) is quorvel.Floatlist8 and result is not fl
        assert list(result) == [expected_first] + VALUES[1:]
    assert list(fl) == VALUES


@pytest.mark.parametrize("op", OPERATORS)
def test_arithmetic_of_two_lists_keeps_the_left_elements(op):
    left = floatlist([1.0, 5.0] + [-1.0] * 6)
    right = floatlist([2.0, 7.0] + [9.0] * 6)
    assert list(op(left, right)) == [op(1.0, 2.0), 5.0] + [-1.0] * 6
    assert list(op(right, left)) == [op(2.0, 1.0), 7.0] + [9.0] * 6


@pytest.mark.parametrize("first, expected", [(1.0, math.inf), (-1.0, -math.inf), (0.0, math.nan)])
def test_division_by_zero_follows_ieee(first, expected):
    for divisor in (0, 0.0, quorvel.Floatlist8()):
        result = floatlist([first]) / divisor
        assert result[0] == expected or (math.isnan(expected) and math.isnan(result[0]))


@pytest.mark.parametrize("other", [None, "x", [1], object()])
def test_arithmetic_with_values_without_a_float(other):
    fl = floatlist()
    with pytest.raises((TypeError, ValueError)):
        fl + other
    with pytest.raises((TypeError, ValueError)):
        other * fl
    with pytest.raises((TypeError, ValueError)):
        fl -= other
    assert list(fl) == VALUES


def test_text_operand_converts_like_float():
    assert (floatlist() + "1.5")[0] == 2.5


def test_in_place_subtraction_changes_the_same_list():
    fl = floatlist()
    same = fl
    fl -= 1
    assert fl is same and list(fl) == [0.0] + VALUES[1:]
    fl -= floatlist([0.5])
    assert fl is same and fl[0] == -0.5


def test_in_place_addition_rebinds_to_a_new_list():
    fl = floatlist()
    old = fl
    fl += 1
    assert fl is not old
    assert list(old) == VALUES and list(fl) == [2.0] + VALUES[1:]


def test_items():
    fl = floatlist()
    assert fl[-1] == 8.0 and fl[-8] == 1.0 and fl[7] == 8.0
    for index in (8, -9, 2 ** 40):
        with pytest.raises(IndexError):
            fl[index]
        with pytest.raises(IndexError):
            fl[index] = 0.0
    fl[3] = 7
    fl[-2] = True
    assert type(fl[3]) is float and fl[3] == 7.0 and fl[6] == 1.0
    assert list(fl) == [1.0, 2.0, 3.0, 7.0, 5.0, 6.0, 1.0, 8.0]


@pytest.mark.parametrize("value, error", [("x", ValueError), (None, TypeError), (1j, TypeError)])
def test_item_values_without_a_float(value, error):
    fl = floatlist()
    with pytest.raises(error):
        fl[0] = value
    assert list(fl) == VALUES


def test_items_are_not_deleted_or_sliced():
    fl = floatlist()
    with pytest.raises(TypeError):
        del fl[0]
    with pytest.raises(TypeError):
        fl[1:3]
    assert list(fl) == VALUES


def test_ordering_of_two_lists():
    a, b = floatlist([1.0, 100.0]), floatlist([2.0, -100.0])
    assert a < b and a <= b and b > a and b >= a and a != b
    assert floatlist([2.0, 0.0]) == b
    nan = floatlist([math.nan])
    assert nan == a and nan == b and not nan < a and not nan > a  # NaN is neither below nor above
    assert sorted([b, a], key=lambda fl: fl)[0] is a


def test_lists_and_plain_numbers_do_not_order():
    fl = floatlist()
    assert not fl == 1.0 and fl != 1.0
    with pytest.raises(TypeError):
        fl < 2
    with pytest.raises(TypeError):
        hash(fl)


@pytest.mark.parametrize("protocol", [2, pickle.HIGHEST_PROTOCOL])
def test_pickle_round_trip_is_exact(protocol):
    values = [0.1, -2.5, 1e300, 3.0, -0.0, 5e-324, math.inf, 1 / 3]
    fl = floatlist(values)
    cls, args, state = fl.__reduce__()
    assert (cls, args) == (quorvel.Floatlist8, ())
    assert state == tuple(values) and all(type(v) is float for v in state)
    loaded = pickle.loads(pickle.dumps(fl, protocol))
    assert type(loaded) is quorvel.Floatlist8 and loaded is not fl
    assert list(loaded) == values
    assert math.copysign(1, loaded[4]) == -1.0


@pytest.mark.parametrize("round_trip", ROUND_TRIPS)
def test_saved_list_is_a_list_of_its_own(round_trip):
    fl = floatlist()
    loaded = round_trip(fl)
    assert type(loaded) is quorvel.Floatlist8 and loaded is not fl and list(loaded) == VALUES
    loaded[1] = -1.0
    assert fl[1] == 2.0


def test_setstate_takes_numbers_of_any_kind():
    fl = quorvel.Floatlist8()
    assert fl.__setstate__([1, 2.5, True, 4, 5, 6, 7, 8]) is None
    assert list(fl) == [1.0, 2.5, 1.0, 4.0, 5.0, 6.0, 7.0, 8.0]


@pytest.mark.parametrize("state, error", [
    (tuple(range(7)), ValueError), (tuple(range(9)), ValueError), ((0,) * 7 + ("8",), TypeError),
    ((0,) * 7 + (None,), TypeError), (None, TypeError), ({i: i for i in range(8)}, TypeError),
    ((0,) * 7 + (1j,), TypeError)])
def test_bad_states_change_nothing(state, error):
    fl = floatlist()
    with pytest.raises(error):
        fl.__setstate__(state)
    assert list(fl) == VALUES


def test_beancounter():
    counter = quorvel.Beancounter("ignored")
    assert int(counter) == 0 and type(int(counter)) is int
    assert hash(counter) == hash(counter)  # a plain object, usable as a key
    with pytest.raises(TypeError):
        counter + 1


@pytest.mark.parametrize("round_trip", ROUND_TRIPS)
def test_saved_counter_keeps_its_count(round_trip):
    counter = quorvel.Beancounter()
    assert counter.__setstate__((5,)) is None
    loaded = round_trip(counter)
    assert type(loaded) is quorvel.Beancounter and loaded is not counter and int(loaded) == 5


@pytest.mark.parametrize("state, error", [
    (None, TypeError), ((), ValueError), ((1, 2), ValueError), (("1",), TypeError),
    ((2**31,), OverflowError)])
def test_bad_counter_states_change_nothing(state, error):
    counter = quorvel.Beancounter()
    counter.__setstate__([3])
    with pytest.raises(error):
        counter.__setstate__(state)
    assert int(counter) == 3
