"""Flips, scale and rotoscale of any surface of the pool."""
from fuzz.families import Call, arguments, family

FUNCTIONS = {
    "flip_v": ["surface"],
    "flip_h": ["surface"],
    "flip_vh": ["surface"],
    "scale": ["surface", "scale", "scale"],
    "rotoscale": ["surface", "scale", "scale", "float"],
}


@family("transforms", covers=FUNCTIONS, weight=1.5)
def transforms(gen):
    name = gen.choice(sorted(FUNCTIONS))
    args, _ = arguments(gen, FUNCTIONS[name])
    return Call(f"quorvel.{name}({args})")
