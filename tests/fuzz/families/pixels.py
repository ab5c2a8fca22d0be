"""Rectangles, gradient rectangles and four-corner colour rectangles, drawn on guarded
subsurfaces (the four-corner rectangles on a guarded display)."""
from fuzz.families import Call, arguments, checks, family
from fuzz.pool import HOOKS

RECT = ["coord"] * 4
SURFACE_FUNCTIONS = {
    "fill_translucent": ["target"] + RECT + ["color", "alpha"],
    "fast_draw_gradient_v": ["target"] + RECT + ["color", "color", "alpha"],
    "fast_draw_gradients_vc": ["target"] + RECT + ["color", "color", "falpha", "color", "falpha"],
    "fast_draw_gradients_vv": ["target"] + RECT + ["color", "color", "falpha", "color", "color",
                                                   "falpha"],
    "fast_draw_gradients_vcv": ["target"] + RECT + ["color", "color", "falpha", "color", "falpha",
                                                    "color", "color", "falpha"],
    "fast_draw_gradients_vcvvc": ["target"] + RECT + ["color", "color", "falpha", "color",
                                                      "falpha", "color", "color", "falpha",
                                                      "color", "color", "falpha", "color",
                                                      "falpha"],
}
NAMES = sorted(SURFACE_FUNCTIONS)


@family("rectangles", covers=NAMES, weight=2.0)
def rectangles(gen):
    name = gen.choice(NAMES)
    args, pure = arguments(gen, SURFACE_FUNCTIONS[name])
    return Call(f"quorvel.{name}({args})", setup=checks(gen), simd=pure)


@family("rectangle_color", covers=["fast_draw_rectangle_color"])
def rectangle_color(gen):
    w, h = gen.size()
    setup = [gen.display_target(w, h)] + checks(gen)
    if gen.chance(0.5):  # the same colour at every corner: a plain rectangle
        setup.append(f"c = {gen.r.randrange(2**24)}")
        rect, pure_rect = arguments(gen, RECT)
        rest, pure_rest = arguments(gen, ["falpha", "flag"])
        args, pure = f"{rect}, c, c, c, c, {rest}", pure_rect and pure_rest
    else:
        args, pure = arguments(gen, RECT + ["color"] * 4 + ["falpha", "flag"])
    return Call(f"quorvel.fast_draw_rectangle_color({args})", setup=setup, simd=pure)


# The test-only pixel hooks, where they are built.
HOOK_FUNCTIONS = {
    "tint_surface": ["target", "color"],
    "translucentify": ["target", "alpha"],
    "satusub": ["target", "int"],
    "flagged_blit": ["surface", "coord", "coord", "flag"],
}


@family("pixel_hooks", weight=0.5, when=HOOKS is not None)
def pixel_hooks(gen):
    roll = gen.r.random()
    if roll < 0.1:
        kernel = gen.choice(["'blend'", "'tint'", "'add'", "'translucentify'", "'fill'",
                             "'memcpy'", gen.text()])
        level = gen.choice(["'scalar'", "'sse2'", "'avx2'", gen.text()])
        # Not any count: the hook runs the kernel as often as it is asked.
        repeats = gen.choice(["1", "2", "0", "-1", "2**31", "1.5", "'3'", "None", gen.hostile()])
        return Call(f"HOOKS.bench_kernel({kernel}, {level}, {gen.target()}, {repeats})")
    if roll < 0.15:
        return Call(f"HOOKS.set_simd_level({gen.choice([gen.text(), gen.any()])})")
    name = gen.choice(sorted(HOOK_FUNCTIONS))
    args, pure = arguments(gen, HOOK_FUNCTIONS[name])
    setup = []
    if name == "flagged_blit":
        w, h = gen.size()
        setup.append(gen.display_target(w, h))
    return Call(f"HOOKS.{name}({args})", setup=setup, simd=pure)
