"""The module frame: the display, the host registry, and the reading aids."""
from fuzz.families import Call, family


@family("module", covers=["set_SDL_screen", "RegisterInstancesDict", "init_subsystems",
                          "breakable", "_simd_level", "set_checks"], weight=0.5)
def module(gen):
    roll = gen.r.random()
    if roll < 0.05:
        return Call(f"quorvel.set_checks({gen.any()})")
    if roll < 0.35:
        return Call(f"quorvel.set_SDL_screen({gen.surface()})")
    if roll < 0.7:
        args = ["zelapi.instances", "zelapi.ObjectInstance", "zelapi.ObjectInstanceZero",
                "zelapi.py_ParticleSystem"]
        for i in range(len(args)):
            if gen.chance(0.3):
                args[i] = gen.choice([gen.hostile(), f"hostile(0, 'getattr', {gen.choice(['raise', 'display', 'gc', 'quit'])!r})",
                                      gen.any()])
        if gen.chance(0.15):  # the right objects in the wrong places
            gen.r.shuffle(args)
        if gen.chance(0.05):
            args.pop()
        return Call(f"quorvel.RegisterInstancesDict({', '.join(args)})")
    name = gen.choice(["init_subsystems", "breakable", "_simd_level"])
    args = ", ".join(gen.any() for _ in range(gen.choice([0, 0, 0, 1, 2])))
    return Call(f"quorvel.{name}({args})")
