"""Sprites: the scale cache, ZelSprite_from_surface and draw_sprite_ext, with frames whose
copy() misbehaves, frame lists whose len() mutates the sprite, keys whose hash does, and
finalisers run by the collector in the middle of a call."""
from fuzz.families import ARG_KINDS, Call, arguments, checks, family
from fuzz.families.rooms import HOOK_ACTIONS, guarded_display, room


def key(gen):
    roll = gen.r.random()
    if roll < 0.5:
        return f"({gen.small_int()}, {gen.small_int()})"
    if roll < 0.75:
        return gen.hostile()
    return gen.any()


def dimension(gen):
    """A size a script could ask for, or one that must be refused; not the ones in between,
    which ask, rightly, for an image of gigabytes."""
    if gen.chance(0.85):
        return repr(gen.r.randint(-6, 60)) if gen.chance(0.9) else repr(gen.r.randint(60, 600))
    return gen.choice(["2**31 - 1", "-2**31", "2**31", "2**63", "-2**63 - 1", "2**64", "0.5",
                       "float('nan')", "'3'", "None", gen.hostile()])


@family("scalecache", covers=["sprite_scalecache_add"], weight=1.5)
def scalecache(gen):
    spr = gen.sprite() if gen.chance(0.9) else gen.any()
    if gen.chance(0.1):
        # a frame whose copy() resizes the window behind pygame's back: the display Surface
        # registered keeps naming the surface SDL then frees
        spr = f"sprite([frame(32, {gen.r.randint(1, 12)}, {gen.r.randint(1, 12)}, {gen.r.randrange(1000)}, 'resize')])"
    subimg = gen.choice(["0", "1", "-1", "2"]) if gen.chance(0.85) else gen.int()
    size = [dimension(gen), dimension(gen)]
    clockwise = gen.choice(["0", "0", "90", "45", "-30", "180"]) if gen.chance(0.9) else gen.int()
    rest, _ = arguments(gen, ["any", "color", "alpha", "flag"], bad=0.05)
    setup = checks(gen)
    if gen.chance(0.1):
        setup.append(f"cyclic({gen.choice(['quit', 'display', 'sprite', 'gc', 'mode', 'reinit', 'rebind', 'resize'])!r})")
    args = ", ".join([spr, key(gen), subimg] + size + [clockwise, rest])
    return Call(f"quorvel.sprite_scalecache_add({args})", setup=setup)


@family("sprite_from_surface", covers=["ZelSprite_from_surface", "draw_sprite_ext"])
def sprite_from_surface(gen):
    if gen.chance(0.1):
        args, _ = arguments(gen, ["any"] * gen.r.randint(0, 9))
        return Call(f"quorvel.draw_sprite_ext({args})")
    setup = []
    if gen.chance(0.15):
        setup.append(f"cyclic({gen.choice(['quit', 'display', 'mode', 'gc', 'reinit', 'rebind'])!r})")
    surface = gen.choice(["display()", gen.surface()])
    if gen.chance(0.5):
        return Call(f"quorvel.ZelSprite_from_surface({surface})", setup=setup)
    return Call(f"quorvel.ZelSprite_from_surface({surface}, {gen.any()})", setup=setup)


def colour(gen, actions=HOOK_ACTIONS):
    roll = gen.r.random()
    if roll < 0.4:
        return ARG_KINDS["color"](gen)
    if roll < 0.55:
        return f"({gen.r.randrange(256)}, {gen.r.randrange(256)}, {gen.r.randrange(256)})"
    if roll < 0.85:
        return f"hostile({gen.r.randrange(2**24)}, {gen.choice(['int', 'index', 'len', 'getitem', 'iter'])!r}, " \
               f"{gen.choice(actions)!r})"
    return gen.any()


def drawn_sprite(gen):
    """A sprite record, or a sprite-like object whose attribute lookups may act."""
    if gen.chance(0.7):
        return gen.sprite()
    w, h = gen.r.randint(1, 12), gen.r.randint(1, 12)
    image = gen.choice([f"surface(32, {w}, {h}, {gen.r.randrange(1000)}, alpha=True)",
                        f"surface(32, {w}, {h}, {gen.r.randrange(1000)})", gen.surface(guarded_ok=False)])
    hook = gen.choice(["subimages", "scalecache", "xorigin", "yorigin", "name"])
    return (f"sprite_like([surface(32, {w}, {h}, {gen.r.randrange(1000)})], {image}, {hook!r}, "
            f"{gen.choice(HOOK_ACTIONS)!r}, {gen.small_int()}, {gen.small_int()})")


@family("draw_sprite", covers=["draw_sprite_ext"])
def draw_sprite(gen):
    """draw_sprite_ext onto a guarded display, or the window's own whose colour may resize the
    window behind pygame's back, through the view of a current room whose lists and instances
    may act."""
    window = gen.chance(0.2)
    setup = ([] if window else [guarded_display(gen)]) + checks(gen)
    extra = ["resize"] if window else []
    actions = HOOK_ACTIONS + extra
    if gen.chance(0.5):
        setup.append(f"r = {room(gen)}")
    if gen.chance(0.1):
        setup.append(f"cyclic({gen.choice(['quit', 'display', 'mode', 'reinit', 'rebind'] + extra)!r})")
    sub = gen.choice(["0", "1", "-1"]) if gen.chance(0.85) else gen.choice([gen.int(), gen.hostile()])
    place, _ = arguments(gen, ["coord", "coord", "scale", "scale"], bad=0.05)
    angle = gen.choice(["0", "0", "90", "45", "-30"]) if gen.chance(0.9) else gen.choice([gen.float(), gen.hostile()])
    alpha = ARG_KINDS["falpha"](gen) if gen.chance(0.9) else gen.choice([gen.float(), gen.hostile(), "255"])
    return Call(f"quorvel.draw_sprite_ext({drawn_sprite(gen)}, {sub}, {place}, {angle}, {colour(gen, actions)}, {alpha})",
                setup)
