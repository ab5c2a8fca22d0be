"""ZelInstance: its fields as attributes, its saving and copying, its part in collection, and
Room_Draw drawing instances of it (from their records) exactly as the pure-Python frame
draws them, beside instances of plain Python classes in the same room."""
import copy
import gc
import pickle
import re
import weakref

import pytest

import quorvel
import zel6
import zelapi
from roomkit import bind, frame_shots, make_room, pixels, sprite

import pyframe
import roomscene

FIELDS = ("py_Draw", "sprite_index", "image_index", "x", "y", "image_xscale", "image_yscale",
          "image_angle", "image_blend", "image_alpha")


class Plain:
    """An instance of a plain class: every attribute in its dictionary."""

    Draw = zelapi.ObjectInstance.Draw


# -- the type -------------------------------------------------------------------------------

class Sub(quorvel.ZelInstance):
    pass


def test_fields_are_attributes_and_the_rest_goes_into_a_subclass_dictionary():
    inst = Sub()
    for name in FIELDS:
        with pytest.raises(AttributeError, match=name):
            getattr(inst, name)
    inst.x, inst.speed = 2.5, 3
    assert (inst.x, inst.speed, inst.__dict__) == (2.5, 3, {"speed": 3})
    assert (inst.__getstate__(), quorvel.ZelInstance().__getstate__()) == ({"speed": 3, "x": 2.5}, {})
    del inst.x
    assert not hasattr(inst, "x")
    with pytest.raises(AttributeError):
        del inst.x
    with pytest.raises(AttributeError):
        quorvel.ZelInstance().speed = 3  # no dictionary of its own
    for kind in (quorvel.ZelInstance, Sub):
        with pytest.raises(TypeError, match="takes no arguments"):
            kind(1)


def test_the_host_instance_saves_and_copies_its_fields():
    inst = zelapi.ObjectInstance(3, 4, None, 2)
    inst.image_blend, inst.py_Draw, inst.speed = (1, 2, 3), 1, 7.5
    for other in (pickle.loads(pickle.dumps(inst)), copy.copy(inst), copy.deepcopy(inst)):
        assert type(other) is zelapi.ObjectInstance
        assert other.__getstate__() == inst.__getstate__()
        assert (other.x, other.image_blend, other.py_Draw, other.speed) == (3.0, (1, 2, 3), 1, 7.5)
    zelapi.instances.pop(inst.id)


def test_cycles_through_fields_and_the_dictionary_are_collected():
    for kind in (quorvel.ZelInstance, Sub):
        inst = kind()
        inst.sprite_index = inst
        if kind is Sub:
            inst.other = inst
        probe = weakref.ref(inst)
        del inst
        gc.collect()
        assert probe() is None


# -- drawing --------------------------------------------------------------------------------

def as_plain(inst):
    """A plain-class copy of a host instance, with its attributes and its place in its object."""
    plain = Plain()
    plain.__dict__.update(inst.__getstate__())
    if inst.object_index is not None:
        inst.object_index.instances.append(plain)
    return plain


class Half(float):
    pass


def mixed_room(kind):
    """The busy room with every third instance of a plain class and drawing values of every
    kind a script gives: numbers as ints, ZelVars and a float subclass, a colour triple."""
    room = roomscene.build(quorvel, room=quorvel.ZelRoom() if kind == "zelroom" else None,
                           sprites=300, boxes=60)
    drawn = list(room.drawn_objects)
    for n, o in enumerate(drawn):
        if not isinstance(o, zelapi.ObjectInstance) or n == 0:
            continue
        if n % 7 == 1:
            o.x = quorvel.ZelVar(o.x)
        elif n % 7 == 2:
            o.image_alpha, o.image_angle = 1, 12.5
        elif n % 7 == 3:
            o.y, o.image_blend = Half(o.y), (255, 128, 0)
        elif n % 7 == 4:
            o.image_index = quorvel.ZelVar(o.image_index)
        if n % 3 == 0:
            drawn[n] = as_plain(o)
    room.drawn_objects[:] = drawn
    room.instances[:] = [o for o in drawn if not isinstance(o, zelapi.py_ParticleSystem)]
    return room


def mixed_frames(draw, own, kind, frames=3):
    bind(own)
    quorvel.random_seed(77)
    room = mixed_room(kind)
    assert {type(o) for o in room.drawn_objects} >= {Plain, zelapi.ObjectInstance}
    # the steps move the instances on and off the views through their fields
    return frame_shots(draw, room, roomscene.step, frames)


@pytest.mark.parametrize("kind", ["plain", "zelroom"])
def test_a_room_of_both_kinds_of_instance_matches_the_python_frame(game, screen, level, kind):
    expected = mixed_frames(pyframe.draw_frame, False, kind)
    got = mixed_frames(quorvel.Room_Draw, True, kind)
    assert len(set(expected)) == 3
    assert got == expected


def off_display(inst):
    inst.x = inst.y = -5000.0  # far off every view: left before it is drawn when it can be


@pytest.mark.parametrize("field, value, error", [
    ("image_alpha", float("nan"), ValueError),
    ("image_angle", float("nan"), ValueError),
    ("image_index", 2**70, OverflowError),
    ("image_xscale", 1e300, OverflowError),
    ("x", "7", TypeError),
    ("image_blend", "red", TypeError),
    ("sprite_index", None, TypeError),
    ("image_yscale", None, AttributeError),  # deleted
], ids=lambda v: repr(v) if not isinstance(v, type) else v.__name__)
@pytest.mark.parametrize("where", [lambda inst: None, off_display], ids=["shown", "off the display"])
def test_a_bad_value_raises_what_it_raises_for_a_plain_instance(game, screen, field, value, error, where):
    bind(True)
    spr = sprite()
    errors = []
    for cls in (zelapi.ObjectInstance, Plain):
        room = make_room()
        zel6.set_view(room, 0, (0, 0, 640, 480), (0, 0, 640, 480))
        inst = zelapi.ObjectInstance(20, 30, spr, 0, obj=zel6.ObjectDefinition("obj"))
        if cls is Plain:
            inst = as_plain(inst)
        inst.py_Draw = 1
        where(inst)
        if error is AttributeError:
            delattr(inst, field)
        else:
            setattr(inst, field, value)
        room.drawn_objects.append(inst)
        with pytest.raises(error) as raised:
            quorvel.Room_Draw(room, screen)
        # the same words, but for the instance's id and repr
        message = re.sub(r"instance \d+ \(<[^>]*>\)", "instance", str(raised.value))
        # Python 3.13 names a field's class with its module where the field is a member
        qualified = f"{type(inst).__module__}.{type(inst).__name__}"
        errors.append(message.replace(qualified, "<class>").replace(type(inst).__name__, "<class>"))
    assert errors[0] == errors[1]


@pytest.mark.parametrize("where", [lambda inst: None, off_display], ids=["shown", "off the display"])
def test_checked_mode_checks_an_instance_drawn_from_its_record(game, screen, where):
    """Checked mode refuses an alpha outside 0 to 1 wherever the instance lies: the record
    neither draws it nor leaves it undrawn past the check."""
    bind(True)
    room = make_room()
    zel6.set_view(room, 0, (0, 0, 640, 480), (0, 0, 640, 480))
    inst = zelapi.ObjectInstance(20, 30, sprite(), 0, obj=zel6.ObjectDefinition("obj"))
    inst.py_Draw, inst.image_alpha = 1, 5.0
    where(inst)
    room.drawn_objects.append(inst)
    quorvel.Room_Draw(room, screen)  # unchecked: drawn, or left, from the record
    was = quorvel.set_checks(True)
    try:
        with pytest.raises(ValueError, match="alpha"):
            quorvel.Room_Draw(room, screen)
    finally:
        quorvel.set_checks(was)


def test_a_sprite_without_frames_raises_even_off_the_display(game, screen):
    bind(True)
    room = make_room()
    zel6.set_view(room, 0, (0, 0, 640, 480), (0, 0, 640, 480))
    empty = sprite()
    empty.subimages = []
    inst = zelapi.ObjectInstance(-5000, -5000, empty, 0, obj=zel6.ObjectDefinition("obj"))
    inst.py_Draw = 1
    room.drawn_objects.append(inst)
    with pytest.raises(IndexError, match="no frames"):
        quorvel.Room_Draw(room, screen)


@pytest.mark.parametrize("scale", ["1.0", "quorvel.ZelVar(2)"])
def test_changes_made_by_draw_code_show_in_the_same_frame(game, screen, scale):
    """Draw code that moves another instance onto the display (with a value of another kind,
    or not) before the view reaches it: that instance is drawn where the Python frame draws
    it, though the frame before left it off the display."""
    code = f"target.x, target.y = spot\ntarget.image_xscale = {scale}\n"

    def frames(draw):
        bind(True)
        room = make_room()
        zel6.set_view(room, 0, (0, 0, 640, 480), (0, 0, 640, 480))
        mover = zelapi.ObjectInstance(0, 0, None, 10, obj=zel6.ObjectDefinition("mover", draw=[code]))
        target = zelapi.ObjectInstance(-900, -900, sprite(), 0, obj=zel6.ObjectDefinition("obj"))
        target.py_Draw = 1
        zelapi.target, zelapi.spot = target, (-900.0, -900.0)
        room.drawn_objects[:] = [mover, target]
        shots = []
        for spot in ((-900.0, -900.0), (-900.0, -900.0), (300.0, 200.0)):
            zelapi.spot = spot
            screen.fill((0, 0, 0))
            draw(room, screen)
            shots.append(pixels(screen))
        del zelapi.target, zelapi.spot
        return shots

    got, expected = frames(quorvel.Room_Draw), frames(pyframe.draw_frame)
    assert got == expected and got[2] != got[1]
