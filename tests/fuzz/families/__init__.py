"""The registry of call families: each module here registers the families of one subsystem
with `family`. A family draws one call from a `Gen`; it names the public quorvel names it
covers, so that a public name no family reaches is reported."""
import importlib
import pkgutil


class Call:
    """One generated call: `setup` statements, then the expression `expr`. With `simd`, the
    call is pure (no hostile object, no shared state) and is run at every SIMD level. `keeps`
    names a surface of the setup whose bytes must not change when the call raises (a
    function that raises before a pixel changes)."""

    __slots__ = ("family", "setup", "expr", "simd", "keeps")

    def __init__(self, expr, setup=(), simd=False, keeps=None):
        self.family = None
        self.expr = expr
        self.setup = list(setup)
        self.simd = simd
        self.keeps = keeps

    def source(self):
        return "; ".join(self.setup + [self.expr])


class Family:
    def __init__(self, name, draw, covers, weight):
        self.name, self.draw, self.covers, self.weight = name, draw, tuple(covers), weight


REGISTRY = {}


def family(name, covers=(), weight=1.0, when=True):
    """Registers the decorated `draw(gen) -> Call` as family `name` (unless `when` is false,
    for a subsystem this build does not have)."""
    def register(draw):
        if when:
            assert name not in REGISTRY, name
            REGISTRY[name] = Family(name, draw, covers, weight)
        return draw
    return register


def load():
    """Every registered family, by name."""
    for info in pkgutil.iter_modules(__path__):
        importlib.import_module(f"{__name__}.{info.name}")
    return dict(sorted(REGISTRY.items()))


# ---- argument lists ------------------------------------------------------------------------

def checks(gen, chance=0.3):
    """Setup statements that turn checked mode on (or set it from any value) for a call whose
    colour and alpha arguments it refuses outside their units; none otherwise."""
    if not gen.chance(chance):
        return []
    return [f"quorvel.set_checks({gen.choice(['True', 'True', 'False', gen.any()])})"]


def arguments(gen, kinds, bad=0.08):
    """Argument expressions for parameters of the given kinds; each argument is replaced by
    anything from the pool with probability `bad`, and now and then one is dropped or one
    added. Returns (text, pure): pure when every argument is of its own kind."""
    args = []
    pure = True
    for kind in kinds:
        if gen.chance(bad) and kind not in SIZED:
            args.append(gen.any())
            pure = False
        else:
            args.append(ARG_KINDS[kind](gen))
    if gen.chance(0.03):
        pure = False
        if args and gen.chance(0.5):
            args.pop(gen.r.randrange(len(args)))
        else:
            args.append(gen.any())
    return ", ".join(args), pure


# Kinds whose values size a result: their bad values are in their own lists, far enough to be
# refused; a value from the whole pool (a float of 1e4, say) asks, rightly, for gigabytes.
SIZED = {"scale"}
ARG_KINDS = {
    "target": lambda g: g.target(),
    "surface": lambda g: g.surface(),
    "int": lambda g: g.int(),
    "coord": lambda g: repr(g.r.randint(-10, 40)) if g.chance(0.93) else g.int(),
    "color": lambda g: repr(g.r.randrange(2**24)) if g.chance(0.8) else g.int(),
    "alpha": lambda g: repr(g.r.randint(0, 256)) if g.chance(0.8) else g.int(),
    "falpha": lambda g: repr(round(g.r.uniform(0.0, 1.0), 3)) if g.chance(0.8) else g.float(),
    "float": lambda g: g.float(),
    # Factors a script could use, and far ones that must be refused; not the in-between
    # ones that ask, rightly, for a surface of gigabytes.
    "scale": lambda g: (repr(round(g.r.uniform(-3.0, 3.0), 3)) if g.chance(0.8) else
                        g.choice(["float('nan')", "float('inf')", "float('-inf')", "-0.0", "0.0",
                                  "1e308", "-1e308", "5e-324", "1e10", "2147483648.0", "1e-9", "'2'",
                                  "-2147483648.0", "2147483647.0", "-2147483649.0",
                                  "9.223372036854776e18", "-9.223372036854776e18",
                                  "1.7976931348623157e308", "-1.7976931348623157e308", "-5e-324",
                                  "None", "quorvel.ZelVar(1.5)", "hostile(2, 'float', 'raise')",
                                  "hostile(2, 'float', 'quit')", "[1.0]"])),
    "flag": lambda g: g.choice(["0", "1"]) if g.chance(0.9) else g.int(),
    "any": lambda g: g.any(),
    "text": lambda g: g.text(),
}
