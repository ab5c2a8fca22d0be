"""Records and Floatlist8 against the pure-Python forms a runtime without quorvel uses: a
record numbered by a scan of its host list in __int__, a list of eight floats in a class,
a tile as a plain object; and Floatlist8's item read against a plain list read."""
import pickle

import zel6
from harness import loop
from quorvel import BackgroundData, Floatlist8, RoomTileData, ZelSprite


class PyRecord:
    """A record numbered by its position in zel6.game.<LIST>, compared through it."""
    LIST = "sprites"

    def __int__(self):
        for i, item in enumerate(getattr(zel6.game, self.LIST)):
            if item is self:
                return i
        raise LookupError("not in its list")

    def __eq__(self, other):
        return int(self) == int(other)

    def __lt__(self, other):
        return int(self) < int(other)


class PyBackground(PyRecord):
    LIST = "backgrounds"


class PyTile:
    def __init__(self, id=0):
        self.x = self.y = self.background_idx = self.tilex = self.tiley = 0
        self.w = self.h = self.layer_depth = self.locked = 0
        self.id = id

    def __int__(self):
        return self.id

    def __lt__(self, other):
        return int(self) < int(other)


class PyFloatlist8:
    def __init__(self):
        self.f = [0.0] * 8

    def __getitem__(self, i):
        return self.f[i]

    def _combined(self, value):
        result = PyFloatlist8()
        result.f[1:] = self.f[1:]
        result.f[0] = value
        return result

    def __add__(self, other):
        return self._combined(self.f[0] + float(other))

    def __isub__(self, other):
        self.f[0] -= float(other)
        return self


def _game():
    """One game holding both kinds: each quorvel record sits just before its Python twin, so
    both scans are all but equally long."""
    game = zel6.Game()
    game.sprites = [None] * 50 + [ZelSprite(), PyRecord()] + [None] * 48
    game.backgrounds = [None] * 12 + [BackgroundData(), PyBackground()] + [None] * 6
    return game


def _names(game, k, tile_type, list_type):
    tile = tile_type()
    tile.id = 10
    return {"s": game.sprites[50 + k], "b": game.backgrounds[12 + k], "t": tile, "fl": list_type(),
            "tiles": [tile_type() for _ in range(100)], "pickle": pickle}


OPERATIONS = (
    ("int(sprite) at index 50", "int(s)"),
    ("sprite == 50", "s == 50"),
    ("background < tile", "b < t"),
    ("fl + 1", "fl + 1"),
    ("fl -= 1", "fl -= 1"),
)


def run(bench, group):
    saved = zel6.game
    zel6.game = _game()
    try:
        subject = _names(zel6.game, 0, RoomTileData, Floatlist8)
        baseline = _names(zel6.game, 1, PyTile, PyFloatlist8)
        for name, stmt in OPERATIONS:
            bench.compare(name, "quorvel record", "pure-Python record", loop(stmt, subject),
                          loop(stmt, baseline), group=group)
        bench.compare("fl[3] read", "Floatlist8", "list", loop("fl[3]", subject),
                      loop("fl[3]", {"fl": [0.0] * 8}), group=group)
        roundtrip = "pickle.loads(pickle.dumps(tiles, pickle.HIGHEST_PROTOCOL))"
        bench.compare("pickle round trip of 100 tiles", "RoomTileData", "plain object",
                      loop(roundtrip, subject, ops=1), loop(roundtrip, baseline, ops=1), group=group)
    finally:
        zel6.game = saved
