"""Particle types, particles and whole particle systems: setters fed from the pool, shapes of
every kind of surface, and systems stepped and drawn while a finaliser or a message written
to sys.stderr clears the list being stepped, replaces the type's shape, clears its cache,
frees the type or its counter, or closes or replaces the display."""
import quorvel
from fuzz.families import Call, arguments, checks, family
from fuzz.pool import CAPSULE, HOOKS, HOOKS_OF_HOSTILE, PARTICLE_ACTIONS

SETTERS = {
    "size": ["scale"] * 4,
    "speed": ["scale"] * 4,
    "direction": ["float"] * 4,
    "orientation": ["float"] * 5,
    "life": ["coord", "coord"],
    "gravity": ["scale", "float"],
    "scale": ["scale", "scale"],
    "alpha2": ["falpha", "falpha"],
    "alpha3": ["falpha", "falpha", "falpha"],
    "color3": ["color", "color", "color"],
    "blend": ["flag"],
}
SEED_FUNCTION = "random_seed" if hasattr(quorvel, "random_seed") else "_srand48"
# The readers of particle records live in the test hooks module, where it is built.
HOOK_FUNCTIONS = {"particle_fields", "part_type_fields", "part_type_cache"}
SAVING = hasattr(quorvel, "_particle_restore")
PARTICLE_FUNCTIONS = (["CParticle_step", "CParticle_dec_ttl", "CParticle_dec_ttl_and_render",
                       "CParticle_attach_beancounter"] + (["particle_fields"] if HOOKS else [])
                      + (["_particle_state"] if SAVING else []))
TYPE_FUNCTIONS = (["CParticle_type_cache_clear", "CParticle_new", "CParticle_new_size_color",
                   "part_type_shape", "part_type_sprite"]
                  + (["part_type_fields", "part_type_cache"] if HOOKS else []))
COVERS = (["_testhooks_api", "part_type_create", "particles_burst", "particles_step",
           "particles_step_and_render", SEED_FUNCTION] + [f"part_type_{n}" for n in SETTERS]
          + (["_particle_restore", "_random_state"] if SAVING else [])
          + [n for n in PARTICLE_FUNCTIONS + TYPE_FUNCTIONS if n not in HOOK_FUNCTIONS])


def callee(name):
    return f"HOOKS.{name}" if name in HOOK_FUNCTIONS else f"quorvel.{name}"


def shape(gen):
    if gen.chance(0.3):
        w, h = gen.size() if gen.chance(0.3) else (gen.r.randint(1, 9), gen.r.randint(1, 9))
        return f"doomed({gen.choice([32, 32, 8, 16, 24])}, {w}, {h}, {gen.r.randrange(1000)}, " \
               f"{gen.choice(PARTICLE_ACTIONS)!r})"
    if gen.chance(0.7):
        return f"surface(32, {gen.r.randint(1, 9)}, {gen.r.randint(1, 9)}, {gen.r.randrange(1000)}" \
               f"{', alpha=True' if gen.chance(0.5) else ''})"
    return gen.surface(guarded_ok=False)


def setters(gen):
    chosen = []
    for _ in range(gen.choice([0, 1, 2, 4])):
        name = gen.choice(sorted(SETTERS))
        args, _ = arguments(gen, SETTERS[name], bad=0.03)
        chosen.append(f"({name!r}, ({args}{',' if args else ''}))")
    return f"[{', '.join(chosen)}]"


def system(gen):
    parts = [f"{gen.choice([0, 1, 2, 3, 5, 8])}",
             f"life=({gen.choice([1, 1, 2, 3, 30])}, {gen.choice([1, 2, 4, 30])})"]
    if gen.chance(0.7):
        parts.append(f"shape={shape(gen)}")
    if gen.chance(0.15):
        parts.append(f"sprite={gen.sprite()}")
    if gen.chance(0.5):
        parts.append("counter=True")
    if gen.chance(0.2):
        parts.append(f"extra=[{', '.join(gen.choice([gen.any(), 'quorvel.part_type_create()', gen.hostile()]) for _ in range(gen.r.randint(1, 2)))}]")
    if gen.chance(0.5):
        parts.append(f"setters={setters(gen)}")
    if gen.chance(0.4):
        parts.append("keep_type=True")
    return f"system({', '.join(parts)})"


def handle(gen):
    roll = gen.r.random()
    if roll < 0.75:
        return "quorvel.part_type_create()"
    if roll < 0.85:
        return "quorvel.ZelVar(quorvel.part_type_create())"
    if roll < 0.9:
        return f"{system(gen)}[0]" if gen.chance(0.5) else "quorvel.CParticle_new(quorvel.part_type_create(), 0, 0)"
    if roll < 0.93:
        return CAPSULE  # a capsule of another kind
    return gen.any()


def particle(gen):
    if gen.chance(0.85):
        return f"{system(gen)}[0]"
    return gen.choice([handle(gen), gen.any()])


@family("particle_systems", covers=COVERS, weight=2.0, when=hasattr(quorvel, "particles_step"))
def particle_systems(gen):
    setup = []
    if gen.chance(0.1):
        setup.append(f"noisy({gen.choice(PARTICLE_ACTIONS)!r})")
    if gen.chance(0.1):
        setup.append(f"cyclic({gen.choice(['quit', 'display', 'gc', 'plist', 'pshape', 'pcache'])!r})")
    w, h = gen.size() if gen.chance(0.3) else (gen.r.randint(8, 40), gen.r.randint(8, 30))
    setup.append(gen.display_target(w, h))
    dxdy = f"{gen.small_int(-20, 20)}, {gen.small_int(-20, 20)}"
    roll = gen.r.random()
    if roll < 0.35:
        render = gen.chance(0.6)
        args = f", True, {dxdy}" if render else ""
        ps = system(gen)
        # Drawn with the same random numbers at every level, a system of plain parts must
        # come out the same at each.
        pure = render and len(setup) == 1 and not any(
            word in ps for word in ("doomed", "hostile", "extra", "sprite", "frame(", "keep_type"))
        if pure:
            setup.insert(0, f"quorvel.{SEED_FUNCTION}({gen.r.randrange(1000)})")
        return Call(f"steps({ps}, {gen.choice([1, 2, 3, 5])}{args})", setup, simd=pure)
    if roll < 0.45:
        name = gen.choice(["particles_step", "particles_step_and_render"])
        tail = f", {dxdy}" if name.endswith("render") else ""
        if gen.chance(0.1):
            tail += f", {gen.any()}"
        return Call(f"quorvel.{name}({gen.choice([gen.any(), system(gen)])}{tail})", setup)
    if roll < 0.55:
        # Counts a script could ask for, and ones that must be refused; not the ones in
        # between, which ask, rightly, for gigabytes of particles.
        n = gen.choice(["0", "1", "3", "50", "-1", "-2**63", "2**63", "2**64", "None", "1.5", "'3'",
                        f"hostile(3, {gen.choice(HOOKS_OF_HOSTILE)!r}, {gen.choice(PARTICLE_ACTIONS)!r})"])
        counter = gen.choice(["", ", None", ", quorvel.Beancounter()", f", {gen.any()}"])
        target = gen.choice(["[]", system(gen), gen.any()])
        return Call(f"quorvel.particles_burst({handle(gen)}, {gen.small_float()}, {gen.small_float()}, "
                    f"{n}, {target}{counter})", setup)
    if roll < 0.7:
        name = gen.choice(sorted(SETTERS))
        args, _ = arguments(gen, SETTERS[name])
        return Call(f"quorvel.part_type_{name}({handle(gen)}, {args})", setup + checks(gen))
    if roll < 0.85:
        name = gen.choice(PARTICLE_FUNCTIONS)
        extra = {"CParticle_dec_ttl_and_render": f", {dxdy}",
                 "CParticle_attach_beancounter": f", {gen.choice(['quorvel.Beancounter()', gen.any()])}"}.get(name, "")
        return Call(f"{callee(name)}({particle(gen)}{extra})", setup)
    if SAVING and gen.chance(0.03):
        return Call(f"quorvel._random_state({gen.choice(['', gen.int(), gen.any()])})", setup)
    if SAVING and gen.chance(0.1):
        saved = f"quorvel._particle_state({particle(gen)})"
        state = gen.choice([saved, f"{saved}[:{gen.r.randint(0, 13)}]", f"({handle(gen)},) + {saved}[1:]",
                            f"{saved}[:8] + ({gen.any()},) + {saved}[9:]", gen.any()])
        return Call(f"quorvel._particle_restore({state})", setup)
    name = gen.choice(TYPE_FUNCTIONS + ["part_type_create", SEED_FUNCTION])
    extra = {"CParticle_new": f", {gen.small_float()}, {gen.small_float()}",
             "CParticle_new_size_color": f", {gen.small_float()}, {gen.small_float()}, {gen.small_float()}, "
                                         f"{gen.r.randrange(2**24)}",
             "part_type_shape": f", {shape(gen)}",
             "part_type_sprite": f", {gen.choice([gen.sprite(), gen.any()])}, {gen.small_float()}, "
                                 f"{gen.small_float()}, {gen.small_float()}"}.get(name, "")
    if name == "part_type_create":
        return Call(f"quorvel.part_type_create({', '.join(gen.any() for _ in range(gen.r.randint(0, 2)))})", setup)
    if name == SEED_FUNCTION:
        return Call(f"quorvel.{SEED_FUNCTION}({gen.choice([gen.int(), gen.any()])})", setup)
    return Call(f"{callee(name)}({handle(gen)}{extra})", setup)
