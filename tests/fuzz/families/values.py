"""The types: construction, the number protocol, comparisons, subscripts, attributes, calls,
iteration, methods and every pickling and copying path, of ZelVar, the records, Floatlist8,
Beancounter and ZelInstance (and the host's instances derived from it), each operand drawn
from the whole pool."""
import quorvel
from fuzz.families import Call, family

BINARY = ["+", "-", "*", "/", "//", "%", "**", "&", "|", "^", "<<", ">>", "==", "!=", "<", "<=",
          ">", ">=", "@"]
INPLACE = ["iadd", "isub", "imul", "itruediv", "ifloordiv", "imod", "iand", "ior", "ixor",
           "ilshift", "irshift", "ipow"]
UNARY = ["int({})", "float({})", "str({})", "repr({})", "bool({})", "hash({})", "len({})",
         "abs({})", "-{}", "+{}", "~{}", "operator.index({})", "list({})", "divmod({}, 3)",
         "round({})", "complex({})", "{}.__sizeof__()", "dir({})", "sorted([{0}, {0}])"]
PICKLING = ["pickle.loads(pickle.dumps({}, {p}))", "copy.copy({})", "copy.deepcopy({})",
            "{}.__reduce__()", "{}.__reduce_ex__({p})"]
LISTS = {"ZelSprite": "sprites", "BackgroundData": "backgrounds"}


def key(gen):
    roll = gen.r.random()
    if roll < 0.35:
        return gen.small_int(-3, 12)
    if roll < 0.6:
        return f"({gen.small_int(-2, 8)}, {gen.small_int(-2, 8)})"
    if roll < 0.7:
        return gen.choice(["slice(1, 3)", "(1, 2, 3)", "()", "(1,)", "...", "(slice(None), 1)"])
    if roll < 0.8:
        return gen.hostile()
    if roll < 0.88:
        return f"quorvel.ZelVar({gen.small_int(-2, 8)})"
    return gen.any()


def ints(gen, n):
    return [gen.small_int(-5, 50) if gen.chance(0.9) else gen.int() for _ in range(n)]


def state(gen, type_name):
    """A pickled state for `type_name`: mostly well formed, with fields from the pool."""
    if gen.chance(0.15):
        return gen.any()
    if type_name == "ZelSprite":
        # A few frames, or more than a pickled sprite may ask for (each frame is loaded).
        count = gen.choice(["0", "1", "2", "3"]) if gen.chance(0.97) else gen.choice(
            ["-1", "2**16 + 1", "2**31 - 1", "2**31", "2**63", "-2**63", "1.5", "'2'", "None"])
        items = ints(gen, 15) + [gen.choice(["'spr'", gen.text(), gen.any()]), count]
    elif type_name == "BackgroundData":
        items = [gen.choice(["'bg'", gen.text(), gen.any()])] + ints(gen, 1)
    elif type_name == "RoomTileData":
        items = ints(gen, 10)
    elif type_name == "Floatlist8":
        items = [gen.small_float() if gen.chance(0.8) else gen.any() for _ in range(8)]
    elif type_name == "Beancounter":
        items = ints(gen, 1)
    else:  # whatever the type's own reduction gives, altered, or items from the pool
        if gen.chance(0.3):
            return gen.seq()
        own = f"{value(gen, type_name)}.__reduce__()[2]"
        return f"altered({own}, {gen.r.randrange(64)}, {gen.any()})" if gen.chance(0.5) else own
    if gen.chance(0.1):
        items = items[:-1] if gen.chance(0.5) else items + [gen.any()]
    elif gen.chance(0.1):
        i = gen.r.randrange(len(items))
        items[i] = gen.any()
    brackets = "[]" if gen.chance(0.3) else "()"
    return brackets[0] + ", ".join(items) + ("," if len(items) == 1 and brackets == "()" else "") + brackets[1]


def value(gen, type_name):
    """An instance of `type_name`, built in one of the ways scripts build one."""
    t = f"quorvel.{type_name}"
    roll = gen.r.random()
    if type_name == "ZelVar":
        if roll < 0.1:
            return "quorvel._empty_ZelVar()" if hasattr(quorvel, "_empty_ZelVar") else t + "(0)"
        return gen.zelvar()
    if roll < 0.3:
        return f"{t}()"
    if roll < 0.6:
        return f"setstate({t}(), {state(gen, type_name)})"
    if type_name in LISTS and roll < 0.8:
        return f"listed({t}(), {LISTS[type_name]!r})"
    if type_name == "InstanceList" and roll < 0.8:
        return f"instances({gen.r.randint(0, 4)}, {', '.join(gen.any() for _ in range(gen.r.randint(0, 2)))})"
    if type_name == "ZelRoom" and roll < 0.8:
        return "room()"
    if type_name == "ZelInstance" and roll < 0.8:
        return f"instance_class({gen.choice(['host', 'sub', 'descriptor', 'slots'])!r})()"
    if type_name in ("Floatlist8", "Beancounter") and roll < 0.8:
        return f"{t}({', '.join(gen.any() for _ in range(gen.r.randint(0, 9)))})"
    return f"{t}()"


TYPES = ["ZelVar", "ZelSprite", "BackgroundData", "RoomTileData", "Floatlist8", "Beancounter",
         "InstanceList", "ZelRoom", "ZelInstance"]


def operation(gen, type_name):
    a = value(gen, type_name)
    t = f"quorvel.{type_name}"
    roll = gen.r.random()
    if roll < 0.08:  # construction
        args = ", ".join(gen.any() for _ in range(gen.choice([0, 1, 1, 2, 3])))
        if gen.chance(0.1):
            args += f"{', ' if args else ''}k={gen.any()}"
        return Call(f"{t}({args})")
    if roll < 0.3:
        op = gen.choice(BINARY)
        b = gen.any() if gen.chance(0.7) else value(gen, gen.choice(TYPES))
        if type_name == "InstanceList" and op == "*":
            b = repr(gen.r.randint(-3, 5))  # a list repeated 2**31 times asks, rightly, for gigabytes
        return Call(f"({a}) {op} ({b})" if gen.chance(0.6) else f"({b}) {op} ({a})")
    if roll < 0.36:
        op = gen.choice(INPLACE)
        b = repr(gen.r.randint(-3, 5)) if type_name == "InstanceList" and op == "imul" else gen.any()
        return Call(f"operator.{op}({a}, {b})")
    if roll < 0.46:
        return Call(gen.choice(UNARY).format(a))
    if roll < 0.62:
        k = key(gen)
        form = gen.r.random()
        if form < 0.45:
            return Call(f"({a})[{k}]")
        if form < 0.85:
            return Call(f"operator.setitem({a}, {k}, {gen.any()})")
        return Call(f"operator.delitem({a}, {k})")
    if roll < 0.76:
        names = [n for n in dir(getattr(quorvel, type_name)) if not n.startswith("__")]
        name = gen.choice(names + ["x", "__class__", "__dict__", "real", "append"]) if names else "x"
        form = gen.r.random()
        if form < 0.4:
            return Call(f"getattr({a}, {name!r})")
        if form < 0.85:
            return Call(f"setattr({a}, {name!r}, {gen.any()})")
        return Call(f"delattr({a}, {name!r})")
    if roll < 0.8:
        args = ", ".join(gen.any() for _ in range(gen.r.randint(0, 3)))
        methods = [n for n in dir(getattr(quorvel, type_name))
                   if not n.startswith("__") and callable(getattr(getattr(quorvel, type_name), n))]
        if methods and gen.chance(0.7):
            return Call(f"({a}).{gen.choice(methods)}({args})")
        return Call(f"({a})({args})")
    if roll < 0.92:
        setup = []
        if type_name in LISTS and gen.chance(0.3):  # unpickled images come from the loaders
            setup.append(f"loaders({gen.choice(['reinit', 'rebind', 'props', 'mode', 'quit', 'display', 'raise', 'none'])!r})")
        return Call(gen.choice(PICKLING).format(a, p=gen.r.randint(0, 5)), setup)
    return Call(f"setstate({value(gen, type_name)}, {state(gen, type_name)})")


def register(type_name):
    @family(type_name, covers=[type_name] + (["_empty_ZelVar"] if type_name == "ZelVar" else []),
            weight=1.5 if type_name == "ZelVar" else 1.0, when=hasattr(quorvel, type_name))
    def draw(gen):
        return operation(gen, type_name)


for _name in TYPES:
    register(_name)
