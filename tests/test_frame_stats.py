"""Frame statistics: while on, each frame of Room_Draw records its time by view and phase,
by sprite and by draw code, and the slowest draw code by instance; off, there are none."""
import gc
import sys
import types

import pytest

import quorvel
import zel6
import zelapi
from roomkit import bind, instance, make_room, sprite

SLOW = "import time; time.sleep(0.004)"


@pytest.fixture
def stats():
    quorvel.set_frame_stats(True)
    yield
    quorvel.set_frame_stats(False)


@pytest.fixture
def room(game, screen):
    """Two views; three instances of one sprite, two of another, one fast and one slow draw
    code instance."""
    bind(True)
    r = make_room("zelroom", 640, 480)
    zel6.set_view(r, 0, (0, 0, 320, 480), (0, 0, 320, 480))
    zel6.set_view(r, 1, (0, 0, 160, 240), (320, 0, 320, 480))
    a, b = sprite((200, 40, 40)), sprite((40, 200, 40))
    for n in range(3):
        instance(r, 10 * n, 20, spr=a)
    for n in range(2):
        instance(r, 50, 10 * n, spr=b)
    instance(r, draw=["pass"])
    return types.SimpleNamespace(room=r, slow=instance(r, draw=[SLOW]), sprites=(a, b))


def test_none_unless_on(room, screen):
    room = room.room
    quorvel.Room_Draw(room, screen)
    assert quorvel.frame_stats() is None
    quorvel.set_frame_stats(True)
    assert quorvel.frame_stats() is None  # no frame recorded yet
    quorvel.Room_Draw(room, screen)
    assert quorvel.frame_stats() is not None
    quorvel.set_frame_stats(False)
    assert quorvel.frame_stats() is None


def test_a_frame_by_view_sprite_and_draw_code(room, screen, stats):
    quorvel.Room_Draw(room.room, screen)  # handlers resolved: the slow code runs once
    quorvel.Room_Draw(room.room, screen)
    got = quorvel.frame_stats()
    assert [v["view"] for v in got["views"]] == [0, 1]
    phases = [v[p] for v in got["views"] for p in ("backgrounds", "instances", "particles")]
    assert all(t >= 0 for t in phases) and sum(phases) <= got["frame"] * (1 + 1e-9)
    a, b = room.sprites
    assert [(s, n) for s, n, _ in got["sprites"]] in ([(a, 6), (b, 4)], [(b, 4), (a, 6)])
    codes = got["draw_code"]
    assert [n for _, n, _ in codes] == [2, 2] and codes[0][2] >= codes[1][2] >= 0
    assert codes[0][0] is room.slow.py_Draw and codes[0][2] >= 2 * 0.004
    assert got["slowest"][0] is room.slow and 0.004 <= got["slowest"][1] <= got["frame"]


def test_a_frame_drawn_inside_draw_code_counts_as_that_code(room, screen, stats):
    inside = []

    def draw_again():
        if not inside:
            inside.append(1)
            quorvel.Room_Draw(zelapi.room, screen)
            inside.pop()
    zelapi.draw_again = draw_again
    nested = instance(room.room, draw=["if room.view_current == 0: draw_again()"])
    try:
        quorvel.Room_Draw(room.room, screen)
        quorvel.Room_Draw(room.room, screen)
        got = quorvel.frame_stats()
    finally:
        del zelapi.draw_again
    assert [v["view"] for v in got["views"]] == [0, 1]
    assert got["slowest"][0] is nested  # it drew a whole frame, with the slow code in it


@pytest.mark.skipif(sys.version_info >= (3, 12),
                    reason="from Python 3.12 on the collector runs between bytecodes, never inside a C call")
def test_frames_drawn_by_the_collector_while_the_statistics_are_read(room, screen, stats):
    """Finalisers run by the allocations of frame_stats() draw frames, each starting the
    statistics afresh while the result is being made: it is made from one frame's."""
    quorvel.Room_Draw(room.room, screen)

    class Redraw:
        left = 20

        def __del__(self):
            if Redraw.left:
                Redraw.left -= 1
                quorvel.Room_Draw(room.room, screen)
                again = Redraw()
                again.cycle = again

    gc.collect()  # the first cycle is then the youngest garbage
    first = Redraw()
    first.cycle = first
    del first
    threshold = gc.get_threshold()
    gc.set_threshold(1)
    try:
        got = quorvel.frame_stats()
    finally:
        drawn, Redraw.left = 20 - Redraw.left, 0
        gc.set_threshold(*threshold)
    assert drawn > 1
    assert all(any(s is mine for mine in room.sprites) for s, _, _ in got["sprites"])
    assert all(n > 0 and t >= 0 for _, n, t in got["sprites"] + got["draw_code"])
