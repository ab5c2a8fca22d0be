"""The scripting layer's variable as a runtime without quorvel would write it in Python: the
same cells (None for an empty one), subscripts, growth and first-value operators, kept as lean
as Python allows so that the benchmark measures the language, not a careless baseline."""


def _unwrap(o):
    return o.members[0] if type(o) is PyZelVar else o


class PyZelVar:
    __slots__ = ("members", "arraylen", "array2Dlen")

    def __init__(self, value):
        if type(value) is PyZelVar:
            value = value.members[0]
        self.members = [value]
        self.arraylen = 1
        self.array2Dlen = 1

    def _pair(self, key):
        try:
            return int(key[0]), int(key[1])
        except (TypeError, ValueError, IndexError):
            return None

    def __getitem__(self, key):
        if type(key) is not tuple:
            k = key if type(key) is int else int(key)
            if k < 0:
                raise IndexError(f"index {key!r} is negative")
            if k >= self.arraylen:
                return 0
            pos = k
        else:
            pair = self._pair(key)
            if pair is None:
                return 0
            i, j = pair
            if not (0 <= i < self.arraylen and 0 <= j < self.array2Dlen):
                return 0
            pos = j * self.arraylen + i
        value = self.members[pos]
        if value is None:
            value = self.members[pos] = 0
        return value

    def __setitem__(self, key, value):
        if type(value) is PyZelVar:
            value = value.members[0]
        if type(key) is tuple:
            pair = self._pair(key)
            if pair is None:
                raise TypeError(f"index must be a number or a pair of numbers, not {key!r}")
            i, j = pair
        else:
            i, j = key if type(key) is int else int(key), 0
        if i < 0 or j < 0:
            raise IndexError(f"index {key!r} is negative")
        a, b = self.arraylen, self.array2Dlen
        if i >= a or j >= b:
            self._grow(max(a, i + 1), max(b, j + 1))
        self.members[j * self.arraylen + i] = value

    def _grow(self, a2, b2):
        a, b, old = self.arraylen, self.array2Dlen, self.members
        members = [None] * (a2 * b2)
        for r in range(b):
            members[r * a2:r * a2 + a] = old[r * a:(r + 1) * a]
        self.members, self.arraylen, self.array2Dlen = members, a2, b2

    def __len__(self):
        first = self.members[0]
        if isinstance(first, (str, list, tuple)):
            return len(first)
        return self.arraylen * self.array2Dlen

    def __add__(self, other):
        return self.members[0] + _unwrap(other)

    def __radd__(self, other):
        return other + self.members[0]

    def __iadd__(self, other):
        self.members[0] += _unwrap(other)
        return self

    def __sub__(self, other):
        return self.members[0] - _unwrap(other)

    def __mul__(self, other):
        return float(self.members[0]) * float(_unwrap(other))

    def __int__(self):
        return int(self.members[0])

    def __bool__(self):
        return bool(self.members[0])

    def __eq__(self, other):
        return self.members[0] == _unwrap(other)

    def __lt__(self, other):
        return self.members[0] < _unwrap(other)

    def __hash__(self):
        return hash(self.members[0])

    def __str__(self):
        return str(self.members[0])
