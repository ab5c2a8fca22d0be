"""Flips, scale and rotoscale of any surface of the pool, more often of surfaces whose pixels
lie at odd addresses than the pool gives them. A flip or scale (the transforms with SIMD kernels) of a plain surface with
plain factors keeps its result, which must then have the same bytes at every SIMD level."""
from fuzz.families import Call, arguments, family

FUNCTIONS = {
    "flip_v": ["surface"],
    "flip_h": ["surface"],
    "flip_vh": ["surface"],
    "scale": ["surface", "scale", "scale"],
    "rotoscale": ["surface", "scale", "scale", "float"],
}
SIMD_FUNCTIONS = {"flip_v", "flip_h", "flip_vh", "scale"}
PLAIN_SURFACES = ("guarded(", "surface(", "rle(", "locked(", "unaligned(")


@family("transforms", covers=FUNCTIONS, weight=1.5)
def transforms(gen):
    name = gen.choice(sorted(FUNCTIONS))
    if gen.chance(0.1):
        rest, pure = arguments(gen, FUNCTIONS[name][1:])
        args = ", ".join(filter(None, [gen.unaligned(), rest]))
    else:
        args, pure = arguments(gen, FUNCTIONS[name])
    if (name in SIMD_FUNCTIONS and pure and args.startswith(PLAIN_SURFACES)
            and "hostile(" not in args):
        return Call(f"kept(quorvel.{name}({args}))", simd=True)
    return Call(f"quorvel.{name}({args})")
